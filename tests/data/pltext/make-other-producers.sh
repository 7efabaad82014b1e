#!/bin/sh
# Makes the trade lists of Gnumeric and of python's csv module (README.md). Needs ssconvert
# (Gnumeric 1.12) and python3; the files are committed, so the tests need neither.
set -e
cd "$(dirname "$0")"
# Gnumeric, "save as shown" (format=preserve): negative numbers with U+2212.
LC_ALL=C.UTF-8 ssconvert -O 'format=preserve separator=,' trades.gnumeric gnumeric-C-comma-shown.txt
LC_ALL=C.UTF-8 ssconvert -O 'format=preserve separator=, eol=mac' trades.gnumeric gnumeric-C-comma-shown-cr.txt
LC_ALL=de_DE.UTF-8 ssconvert -O 'format=preserve separator=; quoting-mode=never' trades.gnumeric \
    gnumeric-de_DE-semicolon-shown-unquoted.txt
# python's csv module: each trade with its quantity and symbol, as a script exports them.
python3 - <<'PY'
import csv
with open("python-csv-quantity.csv", "w", newline="") as f:
    csv.writer(f).writerows([[250, 2, "ES"], [-30, 1, "ES"], [1312.5, 3, "ES"], [-125.5, 1, "ES"]])
PY
