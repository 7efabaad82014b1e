#!/usr/bin/python3
"""Writes the xlwt report workbooks of this folder: formulas, which xlwt saves without computed
results (their result field is zero and the workbook asks to be recalculated when opened), and
texts with formatting runs.

Run from this folder:  /usr/bin/python3 make_xlwt.py   (needs Debian's python3-xlwt)
"""
import datetime
import os

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
DATE = xlwt.easyxf(num_format_str="mm/dd/yyyy")
BOLD = xlwt.Font()
BOLD.bold = True


def settings(wb, e10):
    ws = wb.add_sheet("Settings")
    ws.write(0, 0, "System Report Settings")
    ws.write(9, 4, e10)


def main():
    # Layout 2 whose results are formulas: without results saved, a reader that takes the saved
    # result reads zeros.
    wb = xlwt.Workbook()
    settings(wb, "@NQH05")
    ws = wb.add_sheet("Trades")
    for c, text in enumerate(["Date", "Time", "Type", "Price", "Signal", "Result"]):
        ws.write(0, c, text)
    day = datetime.date(2005, 1, 3)
    for i, formula in enumerate(["100+25", "-62.5", "D4*10"]):
        ws.write(1 + 2 * i, 0, day, DATE)
        ws.write(1 + 2 * i, 2, "Buy")
        ws.write(1 + 2 * i, 3, 85.5 + i)
        ws.write(1 + 2 * i, 4, "LE")
        ws.write(2 + 2 * i, 0, day + datetime.timedelta(days=1), DATE)
        ws.write(2 + 2 * i, 2, "LExit")
        ws.write(2 + 2 * i, 4, "LX")
        ws.write(2 + 2 * i, 5, xlwt.Formula(formula))
        day += datetime.timedelta(days=2)
    wb.save(os.path.join(HERE, "xlwt_layout2_formulas.xls"))

    # Layout 1 with texts of formatting runs (the signal names) and plain numbers: 100, -50 a
    # contract.
    wb = xlwt.Workbook()
    settings(wb, "ES")
    ws = wb.add_sheet("Trades")
    for c, text in enumerate(["#", "Type", "Date", "Price", "Cnts", "Signal", "Entry Eff", "Profit"]):
        ws.write(0, c, text)
    for i, (contracts, result) in enumerate([(2, 200.0), (1, -50.0)]):
        ws.write(1 + 2 * i, 0, i + 1)
        ws.write(1 + 2 * i, 1, "Buy")
        ws.write(1 + 2 * i, 2, datetime.date(2004, 6, 1 + 2 * i), DATE)
        ws.write(1 + 2 * i, 3, 1100.25)
        ws.write(1 + 2 * i, 4, contracts)
        ws.write_rich_text(1 + 2 * i, 5, [("Long", BOLD), " Entry"])
        ws.write(2 + 2 * i, 1, "LExit")
        ws.write_rich_text(2 + 2 * i, 5, ["Long ", ("Exit", BOLD)])
        ws.write(2 + 2 * i, 7, result)
    wb.save(os.path.join(HERE, "xlwt_layout1_runs.xls"))


if __name__ == "__main__":
    main()
