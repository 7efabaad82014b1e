#!/usr/bin/python3
"""LibreOffice's save of reports it opened: reports whose cells the import reads are formulas that
give a text (an end marker, the symbol) or a true 0, written by xlwt (which stores no result), and
LibreOffice's save of each, as a trader who opens the report in LibreOffice Calc and saves it again
gets it. LibreOffice stores the text result of a formula from an .xls file it opened as the number 0.
One source, whose symbol is a CHOOSE (xlwt's CHOOSE fails under Python 3), is an OpenDocument
spreadsheet: LibreOffice's first save of it (lo1_*) keeps the text, its save of that .xls (lo_*)
does not.

Run from anywhere:  /usr/bin/python3 tests/data/producers/make_lo_opened.py
(needs Debian's python3-xlwt and python3-xlrd, the headless LibreOffice Calc 7.4 and Gnumeric's
ssconvert). It writes sources/xlwt_<name>.xls and lo_<name>.xls here (the sources in a folder of
their own, which the differential test against xlrd does not walk: xlrd reads the empty texts that
xlwt stores in place of every result), prints what the import reads from the
cells of each save and of Gnumeric's computation of the source (the values the sheet shows), and
checks with a record dump that LibreOffice wrote the template's result column as a shared formula.
README-lo-opened.md lists the files.
"""
import datetime
import os
import shutil
import sys
import tempfile
from xml.sax.saxutils import escape, quoteattr

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import biff_records  # noqa: E402
import engines  # noqa: E402

DATE = xlwt.easyxf(num_format_str="mm/dd/yyyy")


def settings(wb, e10=None, b3=None):
    """The Settings sheet; a value starting with "=" is a formula."""
    ws = wb.add_sheet("Settings")
    ws.write(0, 0, "System Report Settings")
    ws.write(1, 0, "Strategy")
    ws.write(1, 1, "Channel Breakout")
    for row, col, value in ((9, 4, e10), (2, 1, b3)):
        if value is not None:
            ws.write(row, col, xlwt.Formula(value[1:]) if value.startswith("=") else value)
    return ws


def cell(ws, row, col, value):
    """row and col 1-based; a text starting with "=" is a formula, a date gets a date format."""
    if value is None:
        return
    if isinstance(value, datetime.date):
        ws.write(row - 1, col - 1, value, DATE)
    elif isinstance(value, str) and value.startswith("="):
        ws.write(row - 1, col - 1, xlwt.Formula(value[1:]))
    else:
        ws.write(row - 1, col - 1, value)


GROSS = [131.5, -56.0, 871.5]  # less the costs of 6.5: 125, -62.5, 865


def layout2(wb, results, rows=None, gross_results=GROSS, costs=6.5):
    """Layout 2 ("Signal" in E1) from A1: three trades, the result of each in F of its exit row
    (rows 3, 5, 7); `results(row, i)` gives F of the exit row (i the trade), G holds the gross
    result and H the costs. `rows(ws)` may write more."""
    ws = wb.add_sheet("Trades")
    for c, text in enumerate(["Date", "Time", "Type", "Price", "Signal", "Result", "Gross", "Costs"]):
        ws.write(0, c, text)
    day = datetime.date(2005, 1, 3)
    for i, gross in enumerate(gross_results):
        entry, exit_ = 2 + 2 * i, 3 + 2 * i
        for c, v in enumerate([day, 930, "Buy", 1180.25 + i, "LE"]):
            cell(ws, entry, c + 1, v)
        for c, v in enumerate([day + datetime.timedelta(days=1), 1600, "LExit", 1182.5 + i, "LX",
                               results(exit_, i), gross, costs]):
            cell(ws, exit_, c + 1, v)
        day += datetime.timedelta(days=2)
    if rows:
        rows(ws)
    return ws


PLAIN = [125.0, -62.5, 865.0]


def sources():
    """{name: (writer, the import's reading: "ts" or "rina")}; writer(path) writes the source."""
    made = {}

    def source(name, rina=False):
        def register(fn):
            made[name] = (fn, rina)
            return fn
        return register

    @source("rina4_open_na", rina=True)
    def _(path):
        # RINA layout 4: four trades, then an open position whose result is =IF(E12>0,"n/a",0):
        # "n/a" ends the list (the sheet shows 500, -250, 1000.25, -75.5).
        wb = xlwt.Workbook()
        ws = wb.add_sheet("Trades List")
        cell(ws, 1, 1, "Trades List")
        cell(ws, 2, 1, "Strategy: Channel Breakout")
        for c, v in enumerate(["#", "Type", "Date", "Time", "Price", "Shares/Cntrcts - Profit/Loss"]):
            cell(ws, 3, c + 1, v)
        cell(ws, 3, 12, "Comm")
        cell(ws, 3, 13, "Slip")
        for i, result in enumerate([500.0, -250.0, 1000.25, -75.5]):
            entry, exit_ = 4 + 2 * i, 5 + 2 * i
            for c, v in enumerate([i + 1, "Buy", datetime.date(2005, 3, 1 + 2 * i), 1000, 10.5 + i, 100]):
                cell(ws, entry, c + 1, v)
            for c, v in enumerate(["Sell", datetime.date(2005, 3, 2 + 2 * i), 1600, 10.5 + i + result / 100, result]):
                cell(ws, exit_, c + 2, v)
            for r in (entry, exit_):
                cell(ws, r, 12, 0.0)
                cell(ws, r, 13, 0.0)
        for c, v in enumerate([5, "Buy", datetime.date(2005, 4, 1), 1000, 20.0, 100]):
            cell(ws, 12, c + 1, v)
        cell(ws, 13, 6, '=IF(E12>0,"n/a",0)')
        wb.save(path)

    @source("layout1_open_marker")
    def _(path):
        # Layout 1: eight trades, then an open position whose result is =IF(D19>0,"--",0): "--"
        # ends the list. Trades are result / contracts.
        wb = xlwt.Workbook()
        settings(wb, e10="@ESM04")
        ws = wb.add_sheet("Trades")
        for c, v in enumerate(["#", "Type", "Date", "Price", "Cnts", "Signal", "Entry Eff", "Profit"]):
            cell(ws, 1, c + 1, v)
        day = datetime.date(2004, 1, 5)
        for i, (contracts, result) in enumerate([(1, 250.0), (2, -125.0), (1, 87.5), (4, 1000.0),
                                                 (1, -12.5), (2, 50.0), (3, -75.0), (1, 0.25)]):
            entry, exit_ = 2 + 2 * i, 3 + 2 * i
            for c, v in enumerate([i + 1, "Buy", day, 1100.25 + i, contracts, "LE", "55%"]):
                cell(ws, entry, c + 1, v)
            for c, v in enumerate(["LExit", day + datetime.timedelta(days=3), 1105.5 + i, None, "LX", "40%", result]):
                cell(ws, exit_, c + 2, v)
            day += datetime.timedelta(days=7)
        for c, v in enumerate([9, "Buy", day, 1120.0, 1, "LE", "55%"]):
            cell(ws, 18, c + 1, v)
        cell(ws, 19, 2, "Open")
        cell(ws, 19, 4, 1121.5)
        cell(ws, 19, 8, '=IF(D19>0,"--",0)')
        wb.save(path)

    # The symbol as a formula of a text, the trades plain numbers (125, -62.5, 865): E10 =B3 with B3
    # the text "@CLZ05", E10 =IF(F1="","@CLZ05",F1) with F1 empty (symbol CLZ); B3, E10 empty, a
    # formula of the text "CL-Crude" (symbol CL).
    for name, e10, b3 in [("settings_ref_symbol", "=B3", "@CLZ05"),
                          ("settings_if_symbol", '=IF(F1="","@CLZ05",F1)', None),
                          ("concat_symbol", None, '=("CL"&"-Crude")'),
                          ("if_true_symbol", None, '=IF(TRUE,"CL-Crude","ES")')]:
        @source(name)
        def _(path, e10=e10, b3=b3):
            wb = xlwt.Workbook()
            settings(wb, e10=e10, b3=b3)
            layout2(wb, lambda r, i: PLAIN[i])
            wb.save(path)

    @source("layout2_template")
    def _(path):
        # A template whose result column is one formula copied down F2:F11,
        # =IF(C2="LExit",G2-H2,""): 125, -62.5, 865 and an empty text in F9 and F11, where the
        # template has no trade yet. The sheet shows the empty text in a trade's place: the import
        # refuses it, naming F9. LibreOffice's save holds 0 there (and a shared formula).
        wb = xlwt.Workbook()
        settings(wb, e10="@ESH05")

        def more(ws):
            for r in range(8, 12):
                cell(ws, r, 6, '=IF(C%d="LExit",G%d-H%d,"")' % (r, r, r))
        ws = layout2(wb, lambda r, i: '=IF(C%d="LExit",G%d-H%d,"")' % (r, r, r), more)
        for r in (2, 4, 6):
            cell(ws, r, 6, '=IF(C%d="LExit",G%d-H%d,"")' % (r, r, r))
        wb.save(path)

    @source("breakeven_if_offset")
    def _(path):
        # Trades under IF and OFFSET with true zeros: G3-H3 = 125, IF(G5=H5,0,G5-H5) = 0 (a
        # breakeven: gross = costs), OFFSET(G7,0,0)-H7 = 0, and in a fourth trade
        # IF(G9>H9,G9-H9,"n/a") = 865, whose text branch is not taken.
        wb = xlwt.Workbook()
        settings(wb, e10="@ESH05")
        formulas = {3: "=G3-H3", 5: "=IF(G5=H5,0,G5-H5)", 7: "=OFFSET(G7,0,0)-H7"}

        def more(ws):
            for c, v in enumerate([datetime.date(2005, 1, 9), 930, "Buy", 1190.0, "LE"]):
                cell(ws, 8, c + 1, v)
            for c, v in enumerate([datetime.date(2005, 1, 10), 1600, "LExit", 1192.0, "LX",
                                   '=IF(G9>H9,G9-H9,"n/a")', 871.5, 6.5]):
                cell(ws, 9, c + 1, v)
        layout2(wb, lambda r, i: formulas[r], more, gross_results=[131.5, 6.5, 6.5])
        wb.save(path)
    return made


def choose_symbol_ods(path):
    """The OpenDocument source of choose_symbol: B3 =CHOOSE(1;"CL-Crude";"ES"), layout 2."""
    def c(v):
        if v is None:
            return "<table:table-cell/>"
        if isinstance(v, str) and v.startswith("of:="):
            return "<table:table-cell table:formula=%s/>" % quoteattr(v)
        if isinstance(v, (int, float)):
            return '<table:table-cell office:value-type="float" office:value="%r"/>' % float(v)
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(v)

    def table(name, rows):
        return "<table:table table:name=%s>%s</table:table>" % (quoteattr(name), "".join(
            "<table:table-row>%s</table:table-row>" % "".join(c(v) for v in row) for row in rows))

    settings_rows = [["System Report Settings"], ["Strategy", "Channel Breakout"],
                     [None, 'of:=CHOOSE(1;"CL-Crude";"ES")']]
    trades = [["Date", "Time", "Type", "Price", "Signal", "Result", "Gross", "Costs"]]
    for i, (result, gross) in enumerate(zip(PLAIN, GROSS)):
        trades.append(["2005-01-%02d" % (3 + 2 * i), 930, "Buy", 1180.25 + i, "LE"])
        trades.append(["2005-01-%02d" % (4 + 2 * i), 1600, "LExit", 1182.5 + i, "LX", result, gross, 6.5])
    engines.write_ods(path, [table("Settings", settings_rows), table("Trades", trades)])


def show(label, reading):
    if reading[0] == "read":
        return "%-34s symbol %-4r trades %s" % (label, reading[1], " ".join("%g" % t for t in reading[2]))
    return "%-34s refused: %s" % (label, reading[1])


def cells_read(sheet_file, saved_file, rina):
    """The cells the import reads, as "Sheet!A1 value" with the save's value where it differs."""
    sheet_cells, saved_cells = [], []
    engines.report_reading(sheet_file, rina, sheet_cells)
    engines.report_reading(saved_file, rina, saved_cells)
    saved = {(s, n): v for s, n, v in saved_cells}
    out = []
    for s, n, v in sheet_cells:
        other = saved.get((s, n), v)
        out.append("%s!%s %s%s" % (s, n, v, "" if other == v else " (save: %s)" % other))
    return out


def main():
    work = tempfile.mkdtemp(prefix="lo-opened-")
    office = engines.Office(work)
    path = lambda name: os.path.join(HERE, name)  # noqa: E731
    try:
        for name, (write, rina) in sources().items():
            source = path("sources/xlwt_%s.xls" % name)
            write(source)
            office.convert(source, path("lo_%s.xls" % name))
            sheet = os.path.join(work, "gnm_%s.xls" % name)
            engines.ssconvert(source, sheet)
            print(name)
            print("  " + show("the sheet (Gnumeric --recalc):", engines.report_reading(sheet, rina)))
            print("  " + show("LibreOffice's save:", engines.report_reading(path("lo_%s.xls" % name), rina)))
            print("  cells read: " + ", ".join(cells_read(sheet, path("lo_%s.xls" % name), rina)))
        ods = os.path.join(work, "choose_symbol.ods")
        choose_symbol_ods(ods)
        office.convert(ods, path("lo1_choose_symbol.xls"))
        office.convert(path("lo1_choose_symbol.xls"), path("lo_choose_symbol.xls"))
        sheet = os.path.join(work, "gnm_choose_symbol.xls")
        engines.ssconvert(ods, sheet)
        print("choose_symbol")
        print("  " + show("the sheet (Gnumeric --recalc):", engines.report_reading(sheet, False)))
        print("  " + show("LibreOffice's first save (lo1_):", engines.report_reading(path("lo1_choose_symbol.xls"), False)))
        print("  " + show("LibreOffice's save of it (lo_):", engines.report_reading(path("lo_choose_symbol.xls"), False)))
        print("  cells read: " + ", ".join(cells_read(sheet, path("lo_choose_symbol.xls"), False)))
        summary = biff_records.formula_summary(path("lo_layout2_template.xls"))
        print("lo_layout2_template.xls: %d SHRFMLA, %d formulas of one tExp"
              % (summary.get("SHRFMLA", 0), summary.get("FORMULA of one tExp", 0)))
        assert summary.get("SHRFMLA", 0) >= 1, "LibreOffice wrote no shared formula"
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
