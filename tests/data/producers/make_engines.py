#!/usr/bin/python3
"""Writes the report workbooks of this folder that a spreadsheet engine computed: LibreOffice
(lo_*, a headless conversion, which computes every formula when it reads a file) and Gnumeric
(gnm_*, ssconvert --recalc; gnm95_* its Excel 5.0/95 save through its own format), each from a
source that xlwt writes with formulas it cannot compute. The reports hold the cases whose results
are no proof of a computation by their values: a breakeven trade under OFFSET (which both engines
flag "always calculate"), RINA costs of a rate of 0 (=$Q$1*F5), a zero summary total as the only
formula, and notes of IF(...,"x","") that are all empty. Then the remedy for JExcelApi's reports
(MakeJxl.java), which hold results no program computed: their saves by LibreOffice (lo_jxl_*) and
by Gnumeric (gnm_jxl_*, a plain ssconvert: Gnumeric computes on reading the formulas that
JExcelApi flags "calculate on load").

Run from this folder:  /usr/bin/python3 make_engines.py   (needs Debian's python3-xlwt, the
headless LibreOffice Calc, Gnumeric's ssconvert, and MakeJxl.java's files for the last step:
make_engines.py --sources, then MakeJxl.java, then make_engines.py --resave-jxl)
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
DATE = xlwt.easyxf(num_format_str="mm/dd/yyyy")


def settings(wb, e10):
    ws = wb.add_sheet("Settings")
    ws.write(0, 0, "System Report Settings")
    ws.write(9, 4, e10)


def layout2(wb, results, extra=None):
    """Layout 2 ("Signal" in E1): a trade's result in F of its exit row; `results(row, i)` gives
    the cells of the exit row from F on (1-based row), `extra(ws)` adds cells."""
    ws = wb.add_sheet("Trades")
    for c, text in enumerate(["Date", "Time", "Type", "Price", "Signal", "Result", "Gross", "Costs", "Note"]):
        ws.write(0, c, text)
    day = datetime.date(2005, 1, 3)
    for i in range(3):
        entry, exit = 1 + 2 * i, 2 + 2 * i
        ws.write(entry, 0, day, DATE)
        ws.write(entry, 1, 930)
        ws.write(entry, 2, "Buy")
        ws.write(entry, 3, 1180.25 + i)
        ws.write(entry, 4, "LE")
        ws.write(exit, 0, day + datetime.timedelta(days=1), DATE)
        ws.write(exit, 1, 1600)
        ws.write(exit, 2, "LExit")
        ws.write(exit, 3, 1182.5 + i)
        ws.write(exit, 4, "LX")
        for c, value in enumerate(results(exit + 1, i)):
            if value is not None:
                ws.write(exit, 5 + c, value)
        day += datetime.timedelta(days=2)
    if extra:
        extra(ws)
    return ws


def sources(folder):
    """The xlwt sources, by the name their engines' saves take."""
    made = {}

    def save(wb, name):
        path = os.path.join(folder, name + ".xls")
        wb.save(path)
        made[name] = path

    # G - H: 125, -62.5, 865 (LibreOffice's save is JExcelApi's template).
    gross = [131.46, -56.04, 871.46]
    wb = xlwt.Workbook()
    settings(wb, "@ESH05")
    layout2(wb, lambda r, i: [xlwt.Formula("G%d-H%d" % (r, r)), gross[i], 6.46])
    save(wb, "layout2_formulas")

    # OFFSET(G, 0, 0) - H: 125, 0 (breakeven), 865.
    gross = [131.46, 6.46, 871.46]
    wb = xlwt.Workbook()
    settings(wb, "@ESH05")
    layout2(wb, lambda r, i: [xlwt.Formula("OFFSET(G%d,0,0)-H%d" % (r, r)), gross[i], 6.46])
    save(wb, "layout2_offset_breakeven")

    # Plain results, and notes that are all empty texts: 125, 62.5, 865.
    results = [125, 62.5, 865]
    wb = xlwt.Workbook()
    settings(wb, "@ESH05")
    layout2(wb, lambda r, i: [results[i], None, None, xlwt.Formula('IF(F%d<0,"loss","")' % r)])
    save(wb, "layout2_empty_notes")

    # Plain results of 100, -100, 0 and a Summary sheet whose total (the only formula) is 0.
    results = [100, -100, 0]
    wb = xlwt.Workbook()
    settings(wb, "@ESH05")
    layout2(wb, lambda r, i: [results[i]])
    ws = wb.add_sheet("Summary")
    ws.write(0, 0, "Total Net Profit")
    ws.write(0, 1, xlwt.Formula("SUM(Trades!F1:F7)"))
    save(wb, "layout2_zero_summary")

    # RINA layout 5 whose costs are formulas of a rate of 0 in Q1: 1000, -200.
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Trades List")
    ws.write(0, 0, "Trades List")
    ws.write(0, 16, 0.0)
    ws.write(1, 0, "Strategy: Channel Breakout")
    for c, text in enumerate(["#", "Type", "Date", "Time", "Price", "Shares/Ctrts - Profit/Loss"]):
        ws.write(2, c, text)
    ws.write(2, 11, "Comm")
    ws.write(2, 12, "Slip")
    for i, (shares, result) in enumerate([(2, 1000), (1, -200)]):
        entry, exit = 3 + 2 * i, 4 + 2 * i
        ws.write(entry, 0, i + 1)
        ws.write(entry, 1, "Buy")
        ws.write(entry, 2, datetime.date(2005, 3, 1 + 2 * i), DATE)
        ws.write(entry, 3, 1000)
        ws.write(entry, 4, 10.5)
        ws.write(entry, 5, shares)
        ws.write(exit, 1, "Sell")
        ws.write(exit, 2, datetime.date(2005, 3, 2 + 2 * i), DATE)
        ws.write(exit, 3, 1600)
        ws.write(exit, 4, 11.25)
        ws.write(exit, 5, result)
        for r in (entry, exit):
            ws.write(r, 11, xlwt.Formula("$Q$1*F%d" % (r + 1)))
            ws.write(r, 12, xlwt.Formula("$Q$1*F%d" % (r + 1)))
    save(wb, "rina5_zero_costs")
    return made


def libreoffice(source, target, folder):
    out = os.path.join(folder, "lo")
    os.makedirs(out, exist_ok=True)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(folder, "profile"), "--headless",
                    "--convert-to", "xls:MS Excel 97", "--outdir", out, source], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.move(os.path.join(out, os.path.basename(source)), os.path.join(HERE, target))


def gnumeric(source, target, folder, biff="excel_biff8", recalc=True):
    env = dict(os.environ, LC_ALL="C")
    recalc = ["--recalc"] if recalc else []
    if biff == "excel_biff7":
        # Through Gnumeric's own format, so that the save does not keep the source's code page.
        native = os.path.join(folder, os.path.basename(source) + ".gnumeric")
        subprocess.run(["ssconvert", "--recalc", "--export-type=Gnumeric_XmlIO:sax", source, native],
                       check=True, env=env, stderr=subprocess.DEVNULL)
        source = native
    subprocess.run(["ssconvert"] + recalc + ["--export-type=Gnumeric_Excel:" + biff, source,
                    os.path.join(HERE, target)], check=True, env=env, stderr=subprocess.DEVNULL)


def main():
    folder = tempfile.mkdtemp()
    try:
        if "--resave-jxl" in sys.argv:
            for name in ("jxl_layout2_formulas", "jxl_rina5_zero_costs", "jxl_layout2_template_copy"):
                source = os.path.join(HERE, name + ".xls")
                libreoffice(source, "lo_" + name + ".xls", folder)
                gnumeric(source, "gnm_" + name + ".xls", folder, recalc=False)
            return
        for name, source in sources(folder).items():
            libreoffice(source, "lo_" + name + ".xls", folder)
            gnumeric(source, "gnm_" + name + ".xls", folder)
        gnumeric(os.path.join(folder, "layout2_offset_breakeven.xls"), "gnm95_layout2_offset_breakeven.xls", folder,
                 "excel_biff7")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
