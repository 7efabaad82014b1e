#!/usr/bin/python3
"""Writes system reports with number formats, text numbers, error values and empty rows, and has
real spreadsheet engines save them again as .xls.

Run from this folder:  /usr/bin/python3 make_resaved_reports.py [--out DIR] [--all]
(needs Debian's python3-xlwt, LibreOffice's soffice and Gnumeric's ssconvert; scripts/setup does
not install the engines, and the tests read only the files this script wrote and that are
committed beside it). Without --all it writes the committed files; with --all every report in
every save, for a wider check by hand.

Each report is written by xlwt (Excel 97-2003) and then saved by
  - LibreOffice Calc as Excel 97-2003, under the en_US locale:   lo_<name>.xls
  - LibreOffice Calc as Excel 97-2003, under the de_DE locale:   lode_<name>.xls
  - Gnumeric as Excel 97-2003:                                   gnm_<name>.xls
  - Gnumeric as Excel 5.0/95:                                    gnm95_<name>.xls
so that the records in the files are those the engines write. (LibreOffice 7.4 writes no Excel
5.0/95 files.) Gnumeric keeps the code page of the Excel 97-2003 file it read (1200, UTF-16) in
its Excel 5.0/95 save and writes its texts so; FreeXL reads no such file, and the import says that
it is an Excel 5.0/95 workbook it cannot read. gnm95_resaved_layout2.xls is ts_layout2.xls saved
so.

The reports (layout 2, symbol CL, from B4 of the sheet "Trades", results in column G; or layout
4 or 5 on "Trades List"):

| name          | what the results are                                | outcome                     |
|---------------|-----------------------------------------------------|-----------------------------|
| fmt_numbers   | numbers in 18 formats: thousands, currencies, [Red] | the numbers                 |
|               | and [Blue], percent, fraction, scientific, units    |                             |
| text_numbers  | texts automation reads as numbers: "1,250.00",      | the numbers                 |
|               | " -62.50 ", "+10", "(125.50)", "$1,312.50", "1e3"   |                             |
| text_badNN    | a text that is no number ("250,00", "1.312,50",     | refused, naming cell G8     |
|               | "2004-01-05", "125.50-", "50%", ...), an empty text |                             |
| err_constN    | an error value (#NULL! ... #N/A)                    | refused, naming cell G8     |
| bool_result   | the boolean TRUE                                    | refused, naming cell G8     |
| empty_pair    | the second trade's two rows empty                   | refused, naming cell G8     |
| many_sst      | layout 4, 3,000 trades, a text of its own on each   | the 3,000 numbers           |
|               | row (the shared strings run over CONTINUE records)  |                             |
| costs_text    | layout 5, costs as numbers, texts and empty cells   | results less the costs      |
| costs_bad     | layout 5, a cost "2,50"                             | refused, naming cell L6     |
| costs_err     | layout 5, a cost #N/A                               | refused, naming cell L6     |

Committed: lo_fmt_numbers, lode_fmt_numbers, gnm_text_numbers, gnm_text_bad00 and
gnm95_resaved_layout2.
"""
import argparse
import os
import shutil
import subprocess
import tempfile

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
ERROR_CODES = {"#NULL!": 0, "#DIV/0!": 7, "#VALUE!": 15, "#REF!": 23, "#NAME?": 29, "#NUM!": 36, "#N/A": 42}


def put(sheet, row, col, value, kind, fmt=None):
    style = xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style
    if kind == "num":
        sheet.write(row, col, value, style)
    elif kind == "text":
        sheet.write(row, col, value)
    elif kind == "error":
        sheet.row(row).set_cell_error(col, ERROR_CODES[value])
    elif kind == "bool":
        sheet.row(row).set_cell_boolean(col, value)


def layout2(path, results):
    """results: (value, kind, format); the kind "skip" leaves a trade's two rows empty."""
    wb = xlwt.Workbook()
    s = wb.add_sheet("Settings")
    s.write(0, 0, "System Report Settings")
    s.write(2, 1, "CL")
    t = wb.add_sheet("Trades")
    top, left = 3, 1
    t.write(top, left, "Date")
    t.write(top, left + 4, "Signal")
    t.write(top, left + 5, "Result")
    r = top + 1
    for i, (value, kind, fmt) in enumerate(results):
        if kind != "skip":
            t.write(r, left, "2004-02-%02d" % (i + 1))
            t.write(r, left + 4, "SE")
            t.write(r + 1, left, "2004-02-%02d" % (i + 2))
            t.write(r + 1, left + 4, "SX")
            put(t, r + 1, left + 5, value, kind, fmt)
        r += 2
    t.write(r, left, "2004-03-01")
    t.write(r + 1, left + 5, "--")
    wb.save(path)


def layout45(path, results, costs=None, header="Shares/Cntrcts - Profit/Loss"):
    """results: numbers; costs: per trade (entry comm, entry slip, exit comm, exit slip), each
    (value, kind) or None (empty)."""
    wb = xlwt.Workbook()
    t = wb.add_sheet("Trades List")
    t.write(0, 0, "Trades List")
    t.write(2, 0, "#")
    t.write(2, 5, header)
    t.write(2, 11, "Comm")
    t.write(2, 12, "Slip")
    r = 3
    for i, value in enumerate(results):
        t.write(r, 0, i + 1)
        t.write(r, 1, "Buy %d \u00e9t\u00e9 %s" % (i, "x" * (i % 40)))
        t.write(r, 5, 100)
        t.write(r + 1, 1, "Sell %d \u20ac" % i)
        t.write(r + 1, 5, value)
        for k, cost in enumerate(costs[i] if costs else ()):
            if cost is not None:
                put(t, r + k // 2, 11 + k % 2, cost[0], cost[1])
        r += 2
    t.write(r, 0, len(results) + 1)
    t.write(r + 1, 5, "n/a")
    wb.save(path)


FORMATS = [
    (1250.0, "#,##0.00;[Red]-#,##0.00"), (-62.5, '"$"#,##0.00_);[Red]("$"#,##0.00)'),
    (250.25, "#,##0.00 [$\u20ac-407]"), (-10.0, '#,##0.00" USD"'), (0.125, "0.00%"), (1312.5, "# ?/?"),
    (-20.79, "0.00E+00"), (123456789.12, "#,##0"), (33.33, "[Blue]0.00;[Red]-0.00"), (-0.25, "0.00;(0.00)"),
    (1e-9, "General"), (2147483648.0, "General"), (-1234567.891, "#,##0.000"), (0.1, "0.0"),
    (7.0, '0" days"'), (-3.5, '0.00" pts";-0.00" pts"'),
    (99.99, '_($* #,##0.00_);_($* (#,##0.00);_($* "-"??_);_(@_)'), (-45.0, "[>=100]#,##0;[Red]-#,##0"),
]
TEXT_NUMBERS = ["1,250.00", " -62.50 ", "+10", "(125.50)", "$1,312.50", "1e3", "12,345,678.5", "-0.75"]
BAD_TEXTS = ["250,00", "1.312,50", "1\u00a0312,50", "1 312,50", "2004-01-05", "125.50-", "-", "50%", "1,25",
             "12,5000", "1'312.50", "1.312.500", "0x10", "--5", "1,312.50-", "\u2212125.5", "12.5 EUR", ""]


def reports():
    """name -> a function writing the report to a path."""
    out = {
        "fmt_numbers": lambda p: layout2(p, [(v, "num", f) for v, f in FORMATS]),
        "text_numbers": lambda p: layout2(p, [(t, "text", None) for t in TEXT_NUMBERS]),
        "bool_result": lambda p: layout2(p, [(100.0, "num", None), (True, "bool", None)]),
        "empty_pair": lambda p: layout2(p, [(100.0, "num", None), (None, "skip", None), (-50.0, "num", None)]),
        "many_sst": lambda p: layout45(p, [((i * 7919) % 20001 - 10000) / 100.0 for i in range(3000)]),
        "costs_text": lambda p: layout45(
            p, [1000.0, -200.0, 50.25],
            [((2.5, "num"), (1.25, "num"), None, None), (("2.50", "text"), None, None, ("0.5", "text")), ()],
            "Shares/Ctrts - Profit/Loss"),
        "costs_bad": lambda p: layout45(p, [1000.0, -200.0], [((2.5, "num"),), (("2,50", "text"),)],
                                        "Shares/Ctrts - Profit/Loss"),
        "costs_err": lambda p: layout45(p, [1000.0, -200.0], [((2.5, "num"),), (("#N/A", "error"),)],
                                        "Shares/Ctrts - Profit/Loss"),
    }
    for i, text in enumerate(BAD_TEXTS):
        out["text_bad%02d" % i] = lambda p, t=text: layout2(p, [(100.0, "num", None), (t, "text", None),
                                                               (5.0, "num", None)])
    for i, error in enumerate(ERROR_CODES):
        out["err_const%d" % i] = lambda p, e=error: layout2(p, [(100.0, "num", None), (e, "error", None)])
    return out


COMMITTED = ["lo_fmt_numbers", "lode_fmt_numbers", "gnm_text_numbers", "gnm_text_bad00", "gnm95_resaved_layout2"]
SAVES = {"lo": "en_US", "lode": "de_DE", "gnm": "excel_biff8", "gnm95": "excel_biff7"}


def save(engine, source, target, work):
    if engine in ("lo", "lode"):
        locale = SAVES[engine]
        outdir = os.path.join(work, engine)
        os.makedirs(outdir, exist_ok=True)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile-" + locale),
                        "--headless", "--convert-to", "xls:MS Excel 97", "--outdir", outdir, source],
                       check=True, env=dict(os.environ, LC_ALL=locale + ".UTF-8"), stdout=subprocess.DEVNULL)
        shutil.move(os.path.join(outdir, os.path.basename(source)), target)
    else:
        subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:" + SAVES[engine], source, target],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=HERE)
    parser.add_argument("--all", action="store_true", help="every report in every save")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="resaved-reports-")
    try:
        for name, write in reports().items():
            source = os.path.join(work, name + ".xls")
            write(source)
            for engine in SAVES:
                output = "%s_%s" % (engine, name)
                if args.all or output in COMMITTED:
                    save(engine, source, os.path.join(args.out, output + ".xls"), work)
        if args.all or "gnm95_resaved_layout2" in COMMITTED:
            save("gnm95", os.path.join(HERE, "ts_layout2.xls"), os.path.join(args.out, "gnm95_resaved_layout2.xls"),
                 work)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
