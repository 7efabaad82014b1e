#!/bin/sh
# Makes python csv lists of a value, a quantity and a symbol (README.md). Needs python3. The files
# are committed, so the tests need none of this.
set -e
cd "$(dirname "$0")"
python3 - <<'PY'
import csv

# python's csv module: a value, a quantity and a symbol. "-30,100,ES" is -30 and 100, as every line
# has the three fields that "-125.5,100,NQ" shows; without such a line nothing shows it.
for name, rows in [("python-csv-quantity-hundreds.csv", [[-30, 100, "ES"], [250, 200, "ES"], [-125.5, 100, "NQ"],
                                                         [75, 300, "ES"]]),
                   ("python-csv-quantity-hundreds-whole.csv", [[-30, 100, "ES"], [250, 200, "ES"],
                                                               [75, 300, "ES"]]),
                   # A note holding a comma, which the module quotes.
                   ("python-csv-quantity-note.csv", [[-30, 100, "ES", "stopped, early"], [250, 200, "ES", "target"],
                                                     [-125.5, 100, "NQ", "closed"]])]:
    with open(name, "w", newline="") as f:
        csv.writer(f).writerows(rows)
PY
