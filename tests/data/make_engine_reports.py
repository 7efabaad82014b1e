#!/usr/bin/python3
"""Writes system reports whose cells are formulas, saved as .xls by real spreadsheet engines.

Run from this folder:  /usr/bin/python3 make_engine_reports.py [--out DIR] [--all]
(needs LibreOffice's soffice and Gnumeric's ssconvert; scripts/setup does not install them, and the
tests read only the files this script wrote and that are committed beside it). Without --all it
writes the committed files; with --all every report in every save, Gnumeric's dual-stream save
(Excel 97-2003 and 5.0/95 in one file: gnmdsf_<name>.xls) besides, for a wider check by hand.

Each report is written once as an OpenDocument spreadsheet (.ods) whose result, contract, cost,
symbol and header cells are formulas without stored results, and then saved by
  - LibreOffice Calc as Excel 97-2003 (BIFF8):    lo_<name>.xls
  - Gnumeric as Excel 97-2003 (BIFF8):            gnm_<name>.xls
  - Gnumeric as Excel 5.0/95 (BIFF7):             gnm95_<name>.xls
so that the results in the files are those the engines computed. LibreOffice writes formulas
copied down a column as shared formulas; both write string results of more than 8,221 characters
as a STRING record with CONTINUE records (Gnumeric without the option byte the format gives each
continued part in BIFF8). Besides the cells the import reads, the trade lists hold booleans,
error values and empty texts as formula results in columns the import does not read.

The reports and what they hold (the trades are result / contracts in layout 1, the result less the
costs of both rows in layout 5):

| name          | layout | symbol | trades                                      |
|---------------|--------|--------|---------------------------------------------|
| layout1       | 1      | ESM    | 250, -137.5, 87.5, -12.5, 250, -0.25        |
| layout2       | 2      | CL     | 125, -62.5, 250.25, 0, -10                  |
| layout3       | 3      | JY     | -40, 80, 15.5, -0.75                        |
| layout4       | 4      | (RINA) | 500, -250, 1000.25, -75.5                   |
| layout5       | 5      | (RINA) | 985, -205, 50.25, -2.5                      |
| err_div0      | 2      | CL     | the second result is #DIV/0!: refused       |
| err_na_symbol | 1      | -      | the Settings cell E10 is #N/A: refused      |
| err_boolean   | 4      | (RINA) | the second result is TRUE: refused          |
| many          | 2      | CL     | 400 trades: ((i * 37) % 201 - 100) * 1.25   |
|               |        |        | for i from 0, a text with non-ASCII letters |
|               |        |        | in a column not read                        |

Committed: the five layouts in each of the three saves, gnmdsf_layout5, lo_err_div0,
gnm_err_na_symbol and gnm95_err_boolean.
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import zipfile
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))


class F(str):
    """An OpenFormula expression (without "of:="), e.g. F("ROUND([.D3]-[.D2];2)")."""


def col_name(col):
    """1-based column number to letters."""
    name = ""
    while col:
        col, rem = divmod(col - 1, 26)
        name = chr(ord("A") + rem) + name
    return name


def ref(row, col):
    """An OpenFormula reference to a cell of the same sheet, 1-based."""
    return "[.%s%d]" % (col_name(col), row)


class Sheet:
    def __init__(self, name):
        self.name = name
        self.cells = {}  # (row, col), 1-based -> value

    def put(self, row, col, value):
        if value is not None:
            self.cells[(row, col)] = value

    def put_row(self, row, col, values):
        for i, v in enumerate(values):
            self.put(row, col + i, v)

    def xml(self):
        out = ['<table:table table:name=%s>' % quoteattr(self.name)]
        last_row = max((r for r, _ in self.cells), default=0)
        for r in range(1, last_row + 1):
            cols = sorted(c for rr, c in self.cells if rr == r)
            out.append("<table:table-row>")
            at = 1
            for c in cols:
                if c > at:
                    out.append('<table:table-cell table:number-columns-repeated="%d"/>' % (c - at))
                out.append(cell_xml(self.cells[(r, c)]))
                at = c + 1
            out.append("</table:table-row>")
        out.append("</table:table>")
        return "".join(out)


def cell_xml(value):
    if isinstance(value, F):
        return "<table:table-cell table:formula=%s/>" % quoteattr("of:=" + value)
    if isinstance(value, (int, float)):
        return '<table:table-cell office:value-type="float" office:value="%r"/>' % float(value)
    return ('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
            % escape(value))


CONTENT = ('<?xml version="1.0" encoding="UTF-8"?>'
           '<office:document-content'
           ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
           ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
           ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
           ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">'
           '<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>'
           '</office:document-content>')
MANIFEST = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"'
            ' manifest:version="1.2">'
            '<manifest:file-entry manifest:full-path="/"'
            ' manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            '</manifest:manifest>')


def write_ods(path, sheets):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                   compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", MANIFEST, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("content.xml", CONTENT % "".join(s.xml() for s in sheets),
                   compress_type=zipfile.ZIP_DEFLATED)


def settings(e10=None, b3=None):
    ws = Sheet("Settings")
    ws.put(1, 1, "System Report Settings")
    ws.put_row(2, 1, ["Strategy", "Channel Breakout"])
    ws.put(3, 2, b3)
    if e10 is not None:
        ws.put(10, 4, "Symbol")
        ws.put(10, 5, e10)
    return ws


# A text of 8,300 characters: more than one STRING record holds, so its end is in a CONTINUE.
LONG_TAIL = 'REPT(" ";8300)'


def layout1(e10, trades):
    """Trades of two rows: contracts (a formula) in column 5 of the entry row, the result in
    column 8 of the exit row as a formula of the prices, the point value and the contracts.
    Columns 9-12: a boolean, an error, an empty text and a running total copied down."""
    ws = Sheet("Trades")
    ws.put_row(1, 1, ["#", "Type", "Date", "Price", "Cnts", "Signal", "Entry Eff", "Profit", "Win",
                      "Ratio", "Note", "Cum Profit", "$/pt"])
    r = 2
    for i, (contracts, result) in enumerate(trades):
        entry = 1100.25 + i
        exit_ = entry + result / (50.0 * contracts)
        ws.put_row(r, 1, [F("%d+0" % (i + 1)) if i == 0 else F("%s+1" % ref(r - 2, 1)), "Buy",
                          "2004-01-%02d" % (5 + i), entry, F("INT(%d.4)" % contracts), "LE", "55%"])
        ws.put(r, 11, F('""'))
        ws.put_row(r + 1, 2, ["LExit", "2004-01-%02d" % (6 + i), round(exit_, 6), None, "LX", "40%",
                              F("ROUND((%s-%s)*%s*%s;2)" % (ref(r + 1, 4), ref(r, 4), ref(r + 1, 13),
                                                            ref(r, 5))),
                              F("%s>0" % ref(r + 1, 8)),
                              F("%s/(%s-%s)" % (ref(r + 1, 8), ref(r, 5), ref(r, 5)))])
        ws.put(r + 1, 13, 50)
        r += 2
    for row in range(2, r):
        ws.put(row, 12, F("N(%s)" % ref(row, 8)) if row == 2 else
               F("%s+N(%s)" % (ref(row - 1, 12), ref(row, 8))))
    # An open trade: its result cell holds the end marker as a formula's text.
    ws.put_row(r, 1, [len(trades) + 1, "Buy", "2004-02-20", 1200.0, 1, "LE"])
    ws.put(r + 1, 8, F('"-"&"-"'))
    return [settings(e10=e10, b3="Other"), ws]


def layout2(b3, results, bad=None, note=None):
    """The list from B3 on: header, then trades of two rows; the result column is one formula
    copied down every row (an empty text on entry rows). `bad` replaces one trade's result."""
    ws = Sheet("trades")
    top, left = 3, 2
    ws.put_row(top, left, ["Date", "Time", "Type", "Price", "Signal", "Result"])
    r = top + 1
    for i, result in enumerate(results):
        entry = 85.5 + i
        ws.put_row(r, left, ["2004-02-%02d" % (2 + 2 * i), 930, "Sell", entry, "SE"])
        ws.put_row(r + 1, left, ["2004-02-%02d" % (3 + 2 * i), 1600, "SExit",
                                 round(entry - result / 100.0, 6), "SX"])
        r += 2
    for row in range(top + 1, r):
        formula = F('IF(%s="SExit";ROUND((%s-%s)*100;2);"")' % (ref(row, left + 2), ref(row - 1, left + 3),
                                                                ref(row, left + 3)))
        ws.put(row, left + 5, formula)
    if bad is not None:
        index, formula = bad
        ws.put(top + 2 + 2 * index, left + 5, F(formula))
    ws.put_row(r, left, ["2004-03-01", 930, "Sell", 90.0, "SE"])
    ws.put(r + 1, left + 5, "--")
    if note is not None:
        ws.put(top + 1, left + 6, F(note))
    return [settings(b3=b3), ws]


def layout3(e10, results):
    """The two-line header "Contracts", line break, "Profit" is a formula's text; the result in
    column 5 of each exit row is the difference of the equity column 7."""
    ws = Sheet("Trades")
    ws.put_row(1, 1, ["Date", "Time", "Type", "Price", F('"Contracts"&CHAR(10)&"Profit"'), "Result",
                      "Equity"])
    equity = 10000.0
    r = 2
    for i, result in enumerate(results):
        ws.put_row(r, 1, ["2004-02-%02d" % (2 + 2 * i), 930, "Sell", 85.5 + i, 1])
        equity += result
        ws.put_row(r + 1, 1, ["2004-02-%02d" % (3 + 2 * i), 1600, "SExit", 84.0 + i,
                              F("ROUND(%s-%s;2)" % (ref(r + 1, 7), "10000" if i == 0 else ref(r - 1, 7)))])
        ws.put(r + 1, 7, equity)
        r += 2
    return [settings(e10=e10), ws]


def layout45(header, trades, bad=None):
    """Title rows, the header in row 3 column 6, a number of shares in row 4 (so the trades'
    results are rows 5, 7, ...); each trade's result is a formula of the prices and the shares.
    trades: (result, costs) with costs (entry comm, entry slip, exit comm, exit slip), each a
    number, None (empty) or a formula. An open trade at the end holds "N/A" as a formula's text."""
    ws = Sheet("Trades List")
    ws.put(1, 1, "Trades List")
    ws.put(2, 1, F('"Strategy: "&"Channel Breakout"'))
    ws.put_row(3, 1, ["#", "Type", "Date", "Time", "Price", header, None, None, None, None, None, "Comm",
                      "Slip"])
    r = 4
    for i, (result, costs) in enumerate(trades):
        entry = 10.5 + i
        ws.put_row(r, 1, [i + 1, "Buy", "2005-03-%02d" % (1 + 2 * i), 1000, entry, 100])
        ws.put_row(r + 1, 2, ["Sell", "2005-03-%02d" % (2 + 2 * i), 1600, round(entry + result / 100.0, 6),
                              F("ROUND((%s-%s)*%s;2)" % (ref(r + 1, 5), ref(r, 5), ref(r, 6)))])
        for k, cost in enumerate(costs):
            ws.put(r + k // 2, 12 + k % 2, F(cost % {"r": r}) if isinstance(cost, str) else cost)
        r += 2
    if bad is not None:
        index, formula = bad
        ws.put(5 + 2 * index, 6, F(formula))
    ws.put_row(r, 1, [len(trades) + 1, "Buy", "2005-04-01", 1000, 20.0, 100])
    ws.put(r + 1, 6, F('UPPER("n/a")'))
    return [ws]


LAYOUT1_TRADES = [(2, 500.0), (1, -137.5), (3, 262.5), (1, -12.5), (5, 1250.0), (2, -0.5)]
LAYOUT2_RESULTS = [125.0, -62.5, 250.25, 0.0, -10.0]
LAYOUT4_TRADES = [(500.0, ()), (-250.0, ()), (1000.25, ()), (-75.5, ())]
# Costs: formulas of the shares and of each other (%(r)d is the trade's entry row), constants and
# empty cells (no cost).
LAYOUT5_TRADES = [
    (1000.0, ("ROUND([.F%(r)d]*0.05;2)", "[.L%(r)d]/2", "[.L%(r)d]", "[.M%(r)d]")),
    (-200.0, (2.5, None, "[.L%(r)d]", None)),
    (50.25, (None, None, None, None)),
    (0.0, (1.25, None, 1.25, None)),
]

REPORTS = {
    "layout1": layout1(F('"@ES"&"M04"&' + LONG_TAIL), LAYOUT1_TRADES),
    "layout2": layout2(F('"CL"&"-Crude"'), LAYOUT2_RESULTS),
    "layout3": layout3(F('LEFT("JYM04";2)'), [-40.0, 80.0, 15.5, -0.75]),
    "layout4": layout45("Shares/Cntrcts - Profit/Loss", LAYOUT4_TRADES),
    "layout5": layout45("Shares/Ctrts - Profit/Loss", LAYOUT5_TRADES),
    "err_div0": layout2(F('"CL"&"-Crude"'), LAYOUT2_RESULTS, bad=(1, "1/0")),
    "err_na_symbol": layout1(F("NA()"), LAYOUT1_TRADES[:2]),
    "err_boolean": layout45("Shares/Cntrcts - Profit/Loss", LAYOUT4_TRADES, bad=(1, "1>0")),
    "many": layout2(F('"CL"&"-Crude"'), [((i * 37) % 201 - 100) * 1.25 for i in range(400)],
                    note='"Gewinn in \u20ac, \u00fcber "&"\u00c9t\u00e9"'),
}
COMMITTED = ["%s_%s" % (e, n) for n in ("layout1", "layout2", "layout3", "layout4", "layout5")
             for e in ("lo", "gnm", "gnm95")] + ["gnmdsf_layout5", "lo_err_div0", "gnm_err_na_symbol",
                                                  "gnm95_err_boolean"]
SAVES = [("gnm", "excel_biff8"), ("gnm95", "excel_biff7"), ("gnmdsf", "excel_dsf")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=HERE)
    parser.add_argument("--all", action="store_true", help="every report in every save")
    args = parser.parse_args()
    wanted = None if args.all else set(COMMITTED)
    names = [n for n in REPORTS if wanted is None or any(w.endswith("_" + n) for w in wanted)]
    work = tempfile.mkdtemp(prefix="engine-reports-")

    def keep(output):
        return wanted is None or output in wanted

    try:
        for name in names:
            write_ods(os.path.join(work, name + ".ods"), REPORTS[name])
        # LibreOffice, with a profile of its own so that a running office is not disturbed.
        lo_out = os.path.join(work, "lo")
        subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                        "--headless", "--convert-to", "xls:MS Excel 97", "--outdir", lo_out] +
                       [os.path.join(work, n + ".ods") for n in names],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for name in names:
            if keep("lo_" + name):
                shutil.copy(os.path.join(lo_out, name + ".xls"), os.path.join(args.out, "lo_%s.xls" % name))
            for prefix, export in SAVES:
                if not keep("%s_%s" % (prefix, name)):
                    continue
                subprocess.run(["ssconvert", "--recalc", "--export-type=Gnumeric_Excel:" + export,
                                os.path.join(work, name + ".ods"),
                                os.path.join(args.out, "%s_%s.xls" % (prefix, name))],
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
