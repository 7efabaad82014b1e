#!/usr/bin/python3
"""Reports that the import refuses because a cell it reads is a formula without a result that KOVA
can compute, one for each reason a formula holds none, and the two remedies that work (README-
remedies.md) carried out on each of them:

  xlwt_settings_vlookup_symbol  xlwt (saves no result): the symbol Settings E10
                                =VLOOKUP(1,F1:G2,2,FALSE), outside what KOVA computes
  lo_settings_vlookup_symbol    LibreOffice's save of it: E10 holds a number that may be a lost text
  xlwt_settings_text_symbol     xlwt: E10 ="@CLZ"&TEXT(5,"00"), a text whose TEXT KOVA does not compute
  lo_settings_text_symbol       LibreOffice's save of it: E10's text stored as 0
  xlwt_layout2_vlookup_costs    xlwt: layout 2's results =G3-H3, the costs in H looked up,
                                =VLOOKUP("CL",$K$1:$L$2,2,FALSE)
  jxl_layout2_vlookup_costs     JExcelApi (computes no formula): the same report

and, read without a refusal, the same report with its trades plain numbers and a summary sheet whose
one formula, =MAX(Trades!F3:F7), is outside what KOVA computes: xlwt_layout2_summary_max,
lo_layout2_summary_max (LibreOffice's save) and jxl_layout2_summary_max (JExcelApi).

The symbol is CLZ (the text "@CLZ05"), the trades 125, -62.5, 865. The remedies' outputs are
remedies/remedy_gnmrecalc_<report>.xls (Gnumeric: Edit > Recalculate, save) and
remedies/remedy_hardvalues_<report>.xls (LibreOffice: Recalculate Hard, Formula to Value, save).

Run from anywhere:  /usr/bin/python3 tests/data/producers/make_refused.py
(needs python3-xlwt, python3-xlrd, python3-uno, Gnumeric's ssconvert, LibreOffice Calc 7.4, and
for the JExcelApi report a JDK and Debian's libjexcelapi-java 2.6.12). It prints what the import's
rules (tests/data/engines.py) read from each report's sheet (Gnumeric's computation), from the
report itself and from each remedy's output, and fails unless each remedy works on it
(make_remedies.judge: the sheet's value in every formula cell, and the sheet's reading).
"""
import os
import subprocess
import sys

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import engines  # noqa: E402
import make_lo_opened  # noqa: E402
import make_remedies  # noqa: E402

LOOKUP = [("F1", 1.0, "G1", "@CLZ05"), ("F2", 2.0, "G2", "@ESH05")]
COSTS = [("ES", 12.5), ("CL", 6.5)]

JAVA = r"""
import java.io.File;
import jxl.Workbook;
import jxl.write.Formula;
import jxl.write.Label;
import jxl.write.Number;
import jxl.write.WritableSheet;
import jxl.write.WritableWorkbook;

public class MakeJxlRefused {
    // Layout 2, the symbol CLZ; the costs a formula of a look-up (=VLOOKUP(...)) when `lookup`,
    // else plain numbers beside a summary sheet whose one formula is =MAX(Trades!F3:F7).
    static void report(String path, boolean lookup) throws Exception {
        WritableWorkbook wb = Workbook.createWorkbook(new File(path));
        WritableSheet settings = wb.createSheet("Settings", 0);
        settings.addCell(new Label(0, 0, "System Report Settings"));
        settings.addCell(new Label(4, 9, "@CLZ05"));
        WritableSheet trades = wb.createSheet("Trades", 1);
        String[] head = {"Date", "Time", "Type", "Price", "Signal", "Result", "Gross", "Costs"};
        for (int c = 0; c < head.length; ++c) trades.addCell(new Label(c, 0, head[c]));
        double[] gross = {131.5, -56.0, 871.5};
        for (int i = 0; i < 3; ++i) {
            int entry = 1 + 2 * i, exit = 2 + 2 * i;
            trades.addCell(new Label(0, entry, "2005-01-0" + (3 + 2 * i)));
            trades.addCell(new Number(1, entry, 930));
            trades.addCell(new Label(2, entry, "Buy"));
            trades.addCell(new Number(3, entry, 1180.25 + i));
            trades.addCell(new Label(4, entry, "LE"));
            trades.addCell(new Label(0, exit, "2005-01-0" + (4 + 2 * i)));
            trades.addCell(new Number(1, exit, 1600));
            trades.addCell(new Label(2, exit, "LExit"));
            trades.addCell(new Number(3, exit, 1182.5 + i));
            trades.addCell(new Label(4, exit, "LX"));
            if (lookup) {
                trades.addCell(new Formula(5, exit, "G" + (exit + 1) + "-H" + (exit + 1)));
                trades.addCell(new Formula(7, exit, "VLOOKUP(\"CL\",$K$1:$L$2,2,FALSE)"));
            } else {
                trades.addCell(new Number(5, exit, gross[i] - 6.5));
                trades.addCell(new Number(7, exit, 6.5));
            }
            trades.addCell(new Number(6, exit, gross[i]));
        }
        if (lookup) {
            trades.addCell(new Label(10, 0, "ES"));
            trades.addCell(new Number(11, 0, 12.5));
            trades.addCell(new Label(10, 1, "CL"));
            trades.addCell(new Number(11, 1, 6.5));
        } else {
            WritableSheet summary = wb.createSheet("Summary", 2);
            summary.addCell(new Label(0, 0, "Best trade"));
            summary.addCell(new Formula(1, 0, "MAX(Trades!F3:F7)"));
        }
        wb.write();
        wb.close();
    }

    public static void main(String[] args) throws Exception {
        report(args[0], true);
        report(args[1], false);
    }
}
"""


def settings_symbol(e10):
    def write(path):
        wb = xlwt.Workbook()
        ws = make_lo_opened.settings(wb, e10=e10)
        for name, key, value_name, value in LOOKUP:
            make_lo_opened.cell(ws, int(name[1:]), 6, key)
            make_lo_opened.cell(ws, int(value_name[1:]), 7, value)
        make_lo_opened.layout2(wb, lambda r, i: make_lo_opened.PLAIN[i])
        wb.save(path)
    return write


def vlookup_costs(path):
    wb = xlwt.Workbook()
    make_lo_opened.settings(wb, e10="@CLZ05")

    def table(ws):
        for r, (symbol, costs) in enumerate(COSTS, start=1):
            make_lo_opened.cell(ws, r, 11, symbol)
            make_lo_opened.cell(ws, r, 12, costs)
    make_lo_opened.layout2(wb, lambda r, i: "=G%d-H%d" % (r, r), table,
                           costs='=VLOOKUP("CL",$K$1:$L$2,2,FALSE)')
    wb.save(path)


def summary_max(path):
    wb = xlwt.Workbook()
    make_lo_opened.settings(wb, e10="@CLZ05")
    make_lo_opened.layout2(wb, lambda r, i: make_lo_opened.PLAIN[i])
    ws = wb.add_sheet("Summary")
    ws.write(0, 0, "Best trade")
    ws.write(0, 1, xlwt.Formula("MAX(Trades!F3:F7)"))
    wb.save(path)


def jexcelapi(paths, work):
    source = os.path.join(work, "MakeJxlRefused.java")
    with open(source, "w") as f:
        f.write(JAVA)
    classes = "/usr/share/java/jxl.jar"
    subprocess.run(["javac", "-d", work, "-cp", classes, source], check=True)
    subprocess.run(["java", "-cp", work + ":" + classes, "MakeJxlRefused"] + paths, check=True)


def main():
    path = lambda name: os.path.join(HERE, name)  # noqa: E731
    failed = []
    with make_remedies.calc_session("refused-") as (work, calc):
        office = engines.Office(work)
        settings_symbol("=VLOOKUP(1,F1:G2,2,FALSE)")(path("xlwt_settings_vlookup_symbol.xls"))
        settings_symbol('="@CLZ"&TEXT(5,"00")')(path("xlwt_settings_text_symbol.xls"))
        vlookup_costs(path("xlwt_layout2_vlookup_costs.xls"))
        summary_max(path("xlwt_layout2_summary_max.xls"))
        jexcelapi([path("jxl_layout2_vlookup_costs.xls"), path("jxl_layout2_summary_max.xls")], work)
        for name in ("settings_vlookup_symbol", "settings_text_symbol", "layout2_summary_max"):
            office.convert(path("xlwt_%s.xls" % name), path("lo_%s.xls" % name))
        # A formula outside what KOVA computes in a cell the import does not read: no refusal.
        for report in ("xlwt_layout2_summary_max", "lo_layout2_summary_max", "jxl_layout2_summary_max"):
            print(report)
            print("  " + make_lo_opened.show("the report:", engines.report_reading(path(report + ".xls"), False)))
        reports = ["xlwt_settings_vlookup_symbol", "lo_settings_vlookup_symbol", "xlwt_settings_text_symbol",
                   "lo_settings_text_symbol", "xlwt_layout2_vlookup_costs", "jxl_layout2_vlookup_costs"]
        for report in reports:
            failed += make_remedies.carry_out_kept(calc, path(report + ".xls"), False, work)
    if failed:
        sys.exit("the remedies failed: " + ", ".join(failed))

if __name__ == "__main__":
    main()
