#!/bin/sh
# Makes the trade lists that pandas writes with its row index, the same lists saved as the
# refusal of them says, and python csv lists of a value, a quantity and a symbol (README.md).
# Needs python3 with pandas (Debian 12: python3-pandas 1.5.3). The files are committed, so the
# tests need neither.
set -e
cd "$(dirname "$0")"
python3 - <<'PY'
import csv
import pandas as pd

# Ten trades whose profits and losses sum to 12,963.18; read as their row index they would sum to 45.
pl = [250.0, -125.5, 1312.5, 4810.25, -980.0, 3275.68, 2100.0, -450.75, 1271.0, 1500.0]
symbols = ["ES", "ES", "NQ", "ES", "CL", "ES", "NQ", "ES", "CL", "ES"]
frame = pd.DataFrame({"PL": pl})
# DataFrame.to_csv's defaults: the row index (0, 1, ...) first, a header line ",PL".
frame.to_csv("pandas-index.csv")
# The remedy the refusal names, and without its second half (the header line "PL" stays).
frame.to_csv("pandas-index-remedy.csv", index=False, header=False)
frame.to_csv("pandas-index-false.csv", index=False)
# An index from 1 and a symbol, without a header: "1,250.0,ES".
numbered = pd.DataFrame({"PL": pl, "Symbol": symbols}, index=range(1, len(pl) + 1))
numbered.to_csv("pandas-index-from-1-symbol.csv", header=False)
numbered.to_csv("pandas-index-from-1-symbol-remedy.csv", index=False, header=False)
# Whole numbers: "0,250" (which may hold a decimal comma) beside "1,-126" (which only fields make).
whole = pd.DataFrame({"PL": [round(v) for v in pl]})
whole.to_csv("pandas-index-whole.csv")
whole.to_csv("pandas-index-whole-remedy.csv", index=False, header=False)
# A German list with a symbol: semicolons and decimal commas ("0;250,0;ES"), and its remedy, which
# keeps the semicolons.
german = pd.DataFrame({"PL": pl, "Symbol": symbols})
german.to_csv("pandas-index-semicolon-decimal-comma.csv", sep=";", decimal=",")
german.to_csv("pandas-index-semicolon-decimal-comma-remedy.csv", sep=";", decimal=".", index=False, header=False)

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
