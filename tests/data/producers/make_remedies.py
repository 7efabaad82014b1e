#!/usr/bin/python3
"""Carries out the remedies a refusal could name on every refused report of this folder, and
measures which of them give the trades and the symbol the sheet shows. The outputs of the remedies
that work on every fixture, and of Gnumeric's plain save of JExcelApi's files, are kept in
remedies/ as remedy_<remedy>_<fixture>.xls; README-remedies.md gives the table and the steps as a
user takes them.

Run from anywhere:  /usr/bin/python3 tests/data/producers/make_remedies.py [--keep-all DIR]
(needs python3-xlrd, Gnumeric's ssconvert, LibreOffice Calc 7.4 and python3-uno; about a minute).
With --keep-all every output goes to DIR as well, the failing ones too.

The remedies:
  gnmrecalc   Gnumeric: ssconvert --recalc in.xls out.xls (open, recalculate, save as Excel 97-2003)
  gnm         Gnumeric: ssconvert in.xls out.xls (open, save as Excel 97-2003)
  ods         LibreOffice: save as OpenDocument (.ods), open that file, save as Excel 97-2003
              (soffice --convert-to ods, then soffice --convert-to xls of the .ods)
  values      LibreOffice: Data > Calculate > Formula to Value on every sheet, save as Excel 97-2003
              (through UNO: the same dispatch command, .uno:ConvertFormulaToValue, on all cells)
  hardvalues  LibreOffice: Data > Calculate > Recalculate Hard, then Formula to Value, then save
  hardrecalc  LibreOffice: Data > Calculate > Recalculate Hard, then save as Excel 97-2003
              (through UNO: XCalculatable.calculateAll, which runs what the menu item runs)
  resave      LibreOffice: save as Excel 97-2003 again (the remedy JExcelApi's refusal names)

"The sheet shows": Gnumeric's computation of the refused file (ssconvert --recalc), read with xlrd.
A remedy works on a file when its output holds, in every cell that is a formula in the refused
file, the value the sheet shows there (a text as that text, not 0), and the import's rules
(tests/data/engines.py, report_reading) read from it the symbol and the trades they read from the
sheet. Numbers are the same when they differ by no more than 1E-13 of their size: Gnumeric
computes in long double, LibreOffice in double (16.13-6.46 is 9.67 in one, 9.669999999999998 in the
other).
"""
import argparse
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import biff_records  # noqa: E402
import engines  # noqa: E402

# The refused reports: JExcelApi's (it computes no formula), LibreOffice's saves of JExcelApi's
# files and of a report it opened. (file, RINA report)
FIXTURES = [
    ("jxl_layout2_formulas.xls", False),
    ("jxl_rina5_zero_costs.xls", True),
    ("jxl_layout2_template_copy.xls", False),
    ("lo_jxl_layout2_formulas.xls", False),
    ("lo_jxl_rina5_zero_costs.xls", True),
    ("lo_jxl_layout2_template_copy.xls", False),
    ("lo_resaved_lo_layout2.xls", False),
    ("lo_rina4_open_na.xls", True),
    ("lo_layout1_open_marker.xls", False),
    ("lo_settings_ref_symbol.xls", False),
    ("lo_settings_if_symbol.xls", False),
    ("lo_layout2_template.xls", False),
    ("lo_concat_symbol.xls", False),
    ("lo_if_true_symbol.xls", False),
    ("lo_choose_symbol.xls", False),
    ("lo_breakeven_if_offset.xls", False),
]
REMEDIES = ["gnmrecalc", "gnm", "ods", "values", "hardvalues", "hardrecalc", "resave"]
# The remedies whose outputs are kept: those that work on every fixture.
KEPT = ["gnmrecalc", "hardvalues"]
PIPE = "kova_remedies_%d" % os.getpid()


class Calc:
    """A headless LibreOffice Calc driven over UNO (a pipe of its own, a profile of its own)."""

    def __init__(self, folder):
        import uno  # python3-uno
        self.uno = uno
        self.process = subprocess.Popen(
            ["soffice", "-env:UserInstallation=file://" + os.path.join(folder, "uno-profile"), "--headless",
             "--invisible", "--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % PIPE],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C.UTF-8"))
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(120):
            try:
                self.ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % PIPE)
                break
            except Exception:  # noqa: BLE001 (not listening yet)
                time.sleep(0.5)
        else:
            raise RuntimeError("LibreOffice did not answer on its pipe")
        smgr = self.ctx.ServiceManager
        self.desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)
        self.dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", self.ctx)

    def prop(self, name, value):
        p = self.uno.createUnoStruct("com.sun.star.beans.PropertyValue")
        p.Name, p.Value = name, value
        return p

    def remedy(self, source, target, hard_recalc, to_values):
        doc = self.desktop.loadComponentFromURL(self.uno.systemPathToFileUrl(source), "_blank", 0,
                                                (self.prop("Hidden", True),))
        try:
            controller = doc.getCurrentController()
            frame = controller.getFrame()
            if hard_recalc:
                # What Data > Calculate > Recalculate Hard runs: both end in the document shell's
                # DoHardRecalc (the menu's FID_HARD_RECALC request and XCalculatable.calculateAll).
                doc.calculateAll()
            if to_values:
                for i in range(doc.Sheets.Count):
                    controller.setActiveSheet(doc.Sheets.getByIndex(i))
                    self.dispatcher.executeDispatch(frame, ".uno:SelectAll", "", 0, ())
                    self.dispatcher.executeDispatch(frame, ".uno:ConvertFormulaToValue", "", 0, ())
                left = sum(doc.Sheets.getByIndex(i).queryContentCells(16).getCells().createEnumeration()
                           .hasMoreElements() for i in range(doc.Sheets.Count))  # 16: FORMULA
                if left:
                    raise RuntimeError("Formula to Value left formulas in %s" % source)
            doc.storeToURL(self.uno.systemPathToFileUrl(target), (self.prop("FilterName", "MS Excel 97"),))
        finally:
            doc.close(True)

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:  # noqa: BLE001 (the bridge goes down with the office)
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()


def cell_values(path):
    """{(sheet, row, col): (kind, value)} of every cell of the file, as xlrd reads it."""
    import xlrd
    book = xlrd.open_workbook(path, logfile=open(os.devnull, "w"), ragged_rows=True)
    return {(s.name, r, c): engines.cell_value(s.cell(r, c)) for s in book.sheets()
            for r in range(s.nrows) for c in range(s.row_len(r))}


def close(a, b):
    return abs(a - b) <= 1e-13 * max(abs(a), abs(b))


def same_reading(a, b):
    if a[0] != b[0] or a[0] == "refused":
        return a == b
    return a[1] == b[1] and len(a[2]) == len(b[2]) and all(close(x, y) for x, y in zip(a[2], b[2]))


@contextlib.contextmanager
def calc_session(prefix):
    """(a work folder, a Calc whose profile is in it); the Calc closed and the folder removed after."""
    work = tempfile.mkdtemp(prefix=prefix)
    calc = None
    try:
        calc = Calc(work)
        yield work, calc
    finally:
        if calc:
            calc.close()
        shutil.rmtree(work, ignore_errors=True)


def carry_out(remedy, source, output, calc, office=None, work=None):
    """The remedy (one of REMEDIES) carried out on source, its output saved as output; calc a Calc
    for the remedies through UNO, office and work (a folder) for those through soffice."""
    if remedy == "gnmrecalc":
        engines.ssconvert(source, output)
    elif remedy == "gnm":
        engines.ssconvert(source, output, recalc=False)
    elif remedy == "ods":
        ods = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + ".ods")
        office.convert(source, ods, "ods")
        office.convert(ods, output)
    elif remedy == "resave":
        office.convert(source, output)
    else:
        calc.remedy(source, output, hard_recalc=remedy in ("hardvalues", "hardrecalc"),
                    to_values=remedy in ("values", "hardvalues"))


def carry_out_kept(calc, source, rina, work, keep_dir=os.path.join(HERE, "remedies")):
    """The remedies of KEPT carried out on the refused report source, their outputs kept in keep_dir
    as remedy_<remedy>_<report>.xls; prints what the import's rules read from the sheet (Gnumeric's
    computation of source) and from each output. The remedies that do not work on it (judge)."""
    stem = os.path.splitext(os.path.basename(source))[0]
    sheet = os.path.join(work, "sheet_%s.xls" % stem)
    engines.ssconvert(source, sheet)
    print(stem)
    print("  %-34s %s" % ("the sheet (Gnumeric --recalc):", describe(engines.report_reading(sheet, rina))))
    failed = []
    for remedy in KEPT:
        output = os.path.join(keep_dir, "remedy_%s_%s.xls" % (remedy, stem))
        carry_out(remedy, source, output, calc)
        texts, kept, wrong, reading, works = judge(source, rina, sheet, output)
        print("  %-34s %s  texts %d/%d%s" % (remedy + ":", describe(reading), kept, texts,
                                             "" if works else "  FAILS: " + "; ".join(wrong[:3])))
        if not works:
            failed.append("%s %s" % (remedy, stem))
    return failed


def judge(fixture, rina, sheet, output):
    """(texts the sheet shows in the fixture's formula cells, how many of them the output holds,
    the cells that differ, the output's reading, whether it works)."""
    try:
        shown = cell_values(sheet)
        held = cell_values(output)
    except Exception as e:  # noqa: BLE001 (xlrd's refusal is the finding)
        return 0, 0, ["xlrd refuses the output: %s" % e], ("refused", "xlrd"), False
    texts = kept = 0
    wrong = []
    for name, cells in biff_records.formula_cells(fixture).items():
        for row, col in cells:
            want = shown.get((name, row, col), ("empty", ""))
            got = held.get((name, row, col), ("empty", ""))
            if want[0] == "text":
                texts += 1
                kept += got == want
            if got != want and not (want[0] == got[0] == "number" and close(float(want[1]), float(got[1]))):
                wrong.append("%s!%s %s %s, holds %s %s" % (name, engines.a1(row, col), want[0], want[1] or '""',
                                                           got[0], got[1] or '""'))
    reading = engines.report_reading(output, rina)
    works = not wrong and same_reading(reading, engines.report_reading(sheet, rina))
    return texts, kept, wrong, reading, works


def describe(reading):
    if reading[0] == "read":
        return "%s%s" % ("%s; " % reading[1] if reading[1] else "", ", ".join("%g" % t for t in reading[2]))
    return "refused (%s)" % reading[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--keep-all", metavar="DIR")
    args = parser.parse_args()
    keep_dir = os.path.join(HERE, "remedies")
    os.makedirs(keep_dir, exist_ok=True)
    # This script's outputs only: the folder holds those of make_refused.py and
    # make_late_uncalced.py too.
    for fixture, _ in FIXTURES:
        for remedy in REMEDIES:
            old = os.path.join(keep_dir, "remedy_%s_%s" % (remedy, fixture))
            if os.path.exists(old):
                os.remove(old)
    results = []
    with calc_session("remedies-") as (work, calc):
        office = engines.Office(work)
        for fixture, rina in FIXTURES:
            source = os.path.join(HERE, fixture)
            stem = os.path.splitext(fixture)[0]
            sheet = os.path.join(work, "sheet_" + fixture)
            engines.ssconvert(source, sheet)
            for remedy in REMEDIES:
                output = os.path.join(work, "remedy_%s_%s.xls" % (remedy, stem))
                carry_out(remedy, source, output, calc, office, work)
                texts, kept, wrong, reading, works = judge(source, rina, sheet, output)
                results.append((fixture, remedy, texts, kept, wrong, reading, works,
                                engines.report_reading(sheet, rina)))
                if args.keep_all:
                    shutil.copy(output, args.keep_all)
                if works and (remedy in KEPT or (remedy == "gnm" and fixture.startswith("jxl_"))):
                    shutil.copy(output, keep_dir)
    for fixture, remedy, texts, kept, wrong, reading, works, shown in results:
        print("%-36s %-10s texts %d/%d  %-5s  %s%s" % (fixture, remedy, kept, texts, "works" if works else "FAILS",
                                                   describe(reading), "" if works else "  (the sheet: %s; %s)" % (
                                                       describe(shown), "; ".join(wrong[:3]))))


if __name__ == "__main__":
    main()
