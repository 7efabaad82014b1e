#!/usr/bin/env python3
"""Runs one GoogleTest program whole (or one shard of it) as one CTest test.

    run-gtest-program.py --name NAME --log FILE --timeout SECONDS [--shard INDEX/COUNT]
                         -- [EMULATOR] PROGRAM [ARG ...]

A cross build runs its test programs under an emulator (qemu-user), where starting a program costs
far more than most of its cases: one process per program or shard, not one per case. The run passes
only when the program ran at least one case (a shard past the first may be empty only when the
program has fewer cases than that shard's index), every case it ran passed, none was skipped, none
is disabled, the program printed its closing summary and ended with status 0. GoogleTest's own
sharding (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) gives each case to exactly one shard.

The program's whole output goes to the log file. On a failure this prints, for each case that
failed, was skipped or did not end (a crash, a time-out), that case's own output, then the
program's summary and a closing line that names those cases; a passing run prints one line.
--timeout bounds each case as a test of its own was bounded: the program is stopped when a case
(or the program's start before its first case, or its end after its last) takes longer.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import threading
import time

# A case's start and end lines; a case's own output without a line end may stand before them. Its
# name ends at its parameter's description (", where GetParam() = ...") or its time.
RUN = re.compile(r"\[ RUN      \] (\S+)$")
END = re.compile(r"\[ +(OK|FAILED|SKIPPED) +\] ([^\s,]+)")
RAN = re.compile(r"^\[==========\] (\d+) tests? from \d+ test suites? ran\.")
PASSED = re.compile(r"^\[  PASSED  \] (\d+) tests?\.$")
DISABLED = re.compile(r"^  YOU HAVE (\d+) DISABLED TESTS?$")

# Lines of one case's output shown on a failure (its head and tail beyond that); the log has all.
CASE_LINES = 200


def run(command, env, timeout):
    """The program's status (None when it was stopped) and its output lines, standard error merged
    in. The program is stopped when a case runs longer than timeout seconds, as is the time before
    its first case and after its last."""
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, env=env, start_new_session=True)
    lines = []
    progress = [time.monotonic()]

    def read():
        for raw in proc.stdout:
            line = raw.decode("utf-8", errors="replace").rstrip("\r\n")
            lines.append(line)
            if RUN.search(line) or END.search(line):
                progress[0] = time.monotonic()

    reader = threading.Thread(target=read)
    reader.start()
    stopped = False
    while proc.poll() is None:
        if time.monotonic() - progress[0] > timeout:
            stopped = True
            break
        time.sleep(0.2)
    # The program and whatever it started (a tool run through binfmt_misc) end with it; a process
    # left behind would hold the output open.
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    status = proc.wait()
    reader.join()
    return (None if stopped else status), lines


def describe(status, timeout):
    if status is None:
        return f"was stopped: a case (or its start or end) took longer than {timeout} s"
    if status < 0:
        try:
            return f"ended by signal {signal.Signals(-status).name}"
        except ValueError:
            return f"ended by signal {-status}"
    return f"ended with status {status}"


def case_count(command, env, timeout):
    """The number of cases the program has, every shard together (its --gtest_list_tests)."""
    env = {k: v for k, v in env.items() if k not in ("GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX")}
    status, lines = run(command + ["--gtest_list_tests"], env, timeout)
    if status != 0:
        return None
    # Suites start in the first column, their cases are indented.
    return sum(1 for line in lines if line.startswith("  ") and line.strip())


def shown(lines):
    if len(lines) <= 2 * CASE_LINES:
        return lines
    return (lines[:CASE_LINES] + [f"... ({len(lines) - 2 * CASE_LINES} lines left out: see the log)"]
            + lines[-CASE_LINES:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--name", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--timeout", type=int, required=True)
    parser.add_argument("--shard", default="0/1")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    index, count = (int(n) for n in args.shard.split("/"))
    if not command or not 0 <= index < count:
        parser.error("a program to run and a shard INDEX/COUNT with 0 <= INDEX < COUNT")

    env = dict(os.environ)
    env.pop("GTEST_OUTPUT", None)
    env.pop("GTEST_FILTER", None)
    if count > 1:
        env["GTEST_TOTAL_SHARDS"] = str(count)
        env["GTEST_SHARD_INDEX"] = str(index)
    status, lines = run(command, env, args.timeout)
    os.makedirs(os.path.dirname(os.path.abspath(args.log)), exist_ok=True)
    with open(args.log, "w", encoding="utf-8") as log:
        log.write("".join(line + "\n" for line in lines))

    started = {}  # case -> index of its RUN line
    ended = {}  # case -> (result, index of its end line)
    ran = passed = None
    disabled = 0
    for i, line in enumerate(lines):
        if m := RUN.search(line):
            started[m.group(1)] = i
        elif (m := END.search(line)) and m.group(2) in started and m.group(2) not in ended:
            ended[m.group(2)] = (m.group(1), i)
        elif m := RAN.match(line):
            ran = int(m.group(1))
        elif m := PASSED.match(line):
            passed = int(m.group(1))
        elif m := DISABLED.match(line):
            disabled = int(m.group(1))

    failed = [c for c, (r, _) in ended.items() if r == "FAILED"]
    skipped = [c for c, (r, _) in ended.items() if r == "SKIPPED"]
    unfinished = [c for c in started if c not in ended]
    ok = sum(1 for r, _ in ended.values() if r == "OK")

    problems = []
    if status != 0:
        problems.append(f"the program {describe(status, args.timeout)}")
    if ran is None:
        problems.append("the program printed no summary (it did not run to its end)")
    elif passed != ran or ok != ran or len(started) != ran:
        problems.append(f"{ran} cases ran, {passed or 0} passed")
    if failed:
        problems.append(f"failed: {', '.join(failed)}")
    if skipped:
        problems.append(f"skipped (a skipped case tested nothing): {', '.join(skipped)}")
    if unfinished:
        problems.append(f"did not end: {', '.join(unfinished)}")
    if disabled:
        problems.append(f"disabled cases (a disabled case is not run): {disabled}")
    if ran == 0 and not problems:
        # An empty shard is right only when the program has fewer cases than its index.
        total = case_count(command, env, args.timeout) if index > 0 else None
        if index == 0:
            problems.append("ran no case")
        elif total is None:
            problems.append("ran no case, and listing the program's cases failed")
        elif total > index:
            problems.append(f"ran no case (the program has {total})")

    if not problems:
        print(f"{args.name}: {ran} case{'' if ran == 1 else 's'} passed" if ran else
              f"{args.name}: no case in this shard (the program has fewer cases than shards)")
        return 0

    for case in failed + skipped + unfinished:
        first = started[case]
        last = ended[case][1] if case in ended else len(lines) - 1
        print("\n".join(shown(lines[first:last + 1])))
    summary = next((i for i in range(len(lines)) if RAN.match(lines[i])), None)
    if summary is not None:
        print("\n".join(lines[summary:]))
    elif not started:
        print("\n".join(lines[-2 * CASE_LINES:]))
    print(f"{args.name} FAILED: {'; '.join(problems)}. The whole output: {args.log}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
