#!/usr/bin/env python3
"""Test of cmake/run-gtest-program.py, the runner of whole test programs and their shards.

    runner_test.py RUNNER LOG_FOLDER PROGRAM DISABLED_PROGRAM [EMULATOR ...]

PROGRAM is tests/runner/RunnerCases.cpp built as is, DISABLED_PROGRAM the same with a disabled
case; both run under EMULATOR where given (a cross build). Each row runs the runner once and checks
its status and that its output names what went wrong.
"""

import os
import subprocess
import sys

runner, logs, program, disabled_program, *emulator = sys.argv[1:]
CASES = 9  # RunnerCases.cpp's cases

# (what the cases are asked to do, the program, the shard, the status, texts the output must hold)
ROWS = [
    ("", program, "0/1", 0, ["t: 9 cases passed"]),
    ("fail", program, "0/1", 1, ["failed: RunnerCases.Fails.", "this case fails when asked to"]),
    ("param", program, "0/1", 1, ["failed: Values/RunnerParamCases.FailsForOne/1.",
                                  "where GetParam() = 1"]),
    ("skip", program, "0/1", 1, ["skipped (a skipped case tested nothing): RunnerCases.Skips.",
                                 "this case skips when asked to"]),
    ("crash", program, "0/1", 1, ["ended by signal SIGABRT", "did not end: RunnerCases.Crashes."]),
    ("exit", program, "0/1", 1, ["printed no summary", "did not end: RunnerCases.Exits."]),
    ("hang", program, "0/1", 1, ["was stopped", "did not end: RunnerCases.Hangs."]),
    ("", disabled_program, "0/1", 1, ["disabled cases (a disabled case is not run): 1"]),
    # A shard past the last case is empty, and right; a failure shows in its own shard only.
    ("", program, "9/10", 0, ["no case in this shard"]),
    ("", program, "10/11", 0, ["no case in this shard"]),
    ("fail", program, "1/9", 1, ["failed: RunnerCases.Fails."]),
    ("fail", program, "0/9", 0, ["t: 1 case passed"]),
]

failures = []
for i, (mode, prog, shard, status, texts) in enumerate(ROWS):
    env = dict(os.environ, KOVA_RUNNER_CASE=mode)
    # The hanging case is stopped after 5 s of no progress (the other rows never wait for that).
    done = subprocess.run([sys.executable, runner, "--name", "t", "--log", os.path.join(logs, f"{i}.log"),
                           "--timeout", "5" if mode == "hang" else "300", "--shard", shard, "--",
                           *emulator, prog],
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    missing = [t for t in texts if t not in done.stdout]
    if done.returncode != status or missing:
        failures.append(f"row {i} ({mode or 'all pass'}, shard {shard}): status {done.returncode}, "
                        f"expected {status}; missing {missing}; output:\n{done.stdout}")

# The shards of a program hand each case to exactly one of them.
seen = []
for index in range(CASES):
    log = os.path.join(logs, f"shard-{index}.log")
    done = subprocess.run([sys.executable, runner, "--name", "t", "--log", log, "--timeout", "300",
                           "--shard", f"{index}/{CASES}", "--", *emulator, program],
                          env=dict(os.environ, KOVA_RUNNER_CASE=""), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        failures.append(f"shard {index}/{CASES} failed:\n{done.stdout}")
    with open(log, encoding="utf-8") as f:
        seen += [line.split()[-1] for line in f if line.startswith("[ RUN      ]")]
if len(seen) != CASES or len(set(seen)) != CASES:
    failures.append(f"the {CASES} shards ran {sorted(seen)}")

print("\n\n".join(failures) if failures else f"{len(ROWS)} rows and the shards' split as expected")
sys.exit(1 if failures else 0)
