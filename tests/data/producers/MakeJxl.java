// Writes the JExcelApi report workbooks of this folder. JExcelApi computes no formula: every
// FORMULA record it writes holds the number 4.0 in place of a result. A workbook it copies from a
// template keeps the template's formulas as records 0x0406 with the template's old results, even
// where the cells they refer to were changed.
//
// Run from this folder (Debian's libjexcelapi-java 2.6.12), after make_libreoffice.sh has written
// lo_layout2_formulas.xls (the template):
//   javac -d /tmp/makejxl -cp /usr/share/java/jxl.jar MakeJxl.java
//   java -cp /tmp/makejxl:/usr/share/java/jxl.jar MakeJxl
import java.io.File;
import jxl.Workbook;
import jxl.write.Formula;
import jxl.write.Label;
import jxl.write.Number;
import jxl.write.WritableSheet;
import jxl.write.WritableWorkbook;

public class MakeJxl {
    private static void put(WritableSheet sheet, int r, int c, Object value) throws Exception {
        if (value == null) return;
        if (value instanceof Double || value instanceof Integer)
            sheet.addCell(new Number(c, r, ((java.lang.Number)value).doubleValue()));
        else if (value.toString().startsWith("="))
            sheet.addCell(new Formula(c, r, value.toString().substring(1)));
        else
            sheet.addCell(new Label(c, r, value.toString()));
    }

    private static void putRow(WritableSheet sheet, int r, Object... values) throws Exception {
        for (int c = 0; c < values.length; ++c)
            put(sheet, r, c, values[c]);
    }

    private static void settings(WritableWorkbook wb, String e10) throws Exception {
        WritableSheet sheet = wb.createSheet("Settings", wb.getNumberOfSheets());
        put(sheet, 0, 0, "System Report Settings");
        put(sheet, 9, 4, e10);
    }

    // Layout 2 whose results are formulas of the gross result and the costs (G - H): 1306.04,
    // -261.5, 0 and 9.67 in the sheet; the symbol a text formula.
    private static void layout2(String name) throws Exception {
        WritableWorkbook wb = Workbook.createWorkbook(new File(name));
        settings(wb, "=CONCATENATE(\"ES\",\"H05\")");
        WritableSheet sheet = wb.createSheet("Trades", 1);
        putRow(sheet, 0, "Date", "Time", "Type", "Price", "Signal", "Result", "Gross", "Costs");
        double[][] trades = {{1312.5, 6.46}, {-255.04, 6.46}, {6.46, 6.46}, {16.13, 6.46}};
        for (int i = 0; i < trades.length; ++i) {
            int entry = 1 + 2 * i, exit = 2 + 2 * i;
            putRow(sheet, entry, "2005-01-0" + (3 + i), 930, "Buy", 1180.25 + i, "LE");
            putRow(sheet, exit, "2005-01-0" + (4 + i), 1600, "LExit", 1182.5 + i, "LX",
                   "=G" + (exit + 1) + "-H" + (exit + 1), trades[i][0], trades[i][1]);
        }
        wb.write();
        wb.close();
    }

    // RINA layout 5 whose commission and slippage columns are formulas of a rate of 0 in Q1
    // (=$Q$1*F5): the sheet shows costs of 0, so the trades 1000 and -200.
    private static void rina5(String name) throws Exception {
        WritableWorkbook wb = Workbook.createWorkbook(new File(name));
        WritableSheet sheet = wb.createSheet("Trades List", 0);
        putRow(sheet, 0, "Trades List");
        putRow(sheet, 1, "Strategy: Channel Breakout");
        putRow(sheet, 2, "#", "Type", "Date", "Time", "Price", "Shares/Ctrts - Profit/Loss");
        putRow(sheet, 2, null, null, null, null, null, null, null, null, null, null, null, "Comm", "Slip");
        put(sheet, 0, 16, 0.0);
        double[][] trades = {{2, 1000}, {1, -200}};
        for (int i = 0; i < trades.length; ++i) {
            int entry = 3 + 2 * i, exit = 4 + 2 * i;
            putRow(sheet, entry, i + 1, "Buy", "2005-03-0" + (1 + 2 * i), 1000, 10.5, trades[i][0]);
            putRow(sheet, exit, null, "Sell", "2005-03-0" + (2 + 2 * i), 1600, 11.25, trades[i][1]);
            for (int r : new int[] {entry, exit}) {
                put(sheet, r, 11, "=$Q$1*F" + (r + 1));
                put(sheet, r, 12, "=$Q$1*F" + (r + 1));
            }
        }
        wb.write();
        wb.close();
    }

    // A copy of a template report (LibreOffice's computed layout 2) whose gross results were
    // changed: JExcelApi writes the template's formulas as records 0x0406 with their old results
    // (125, -62.5, 865), where the sheet shows 1125, -1062.5 and 1865.
    private static void templateCopy(String template, String name) throws Exception {
        Workbook in = Workbook.getWorkbook(new File(template));
        WritableWorkbook wb = Workbook.createWorkbook(new File(name), in);
        WritableSheet sheet = wb.getSheet("Trades");
        for (int r : new int[] {2, 4, 6})
            put(sheet, r, 6, ((Number)sheet.getWritableCell(6, r)).getValue() + 1000 * (r == 4 ? -1 : 1));
        wb.write();
        wb.close();
        in.close();
    }

    public static void main(String[] args) throws Exception {
        layout2("jxl_layout2_formulas.xls");
        rina5("jxl_rina5_zero_costs.xls");
        templateCopy("lo_layout2_formulas.xls", "jxl_layout2_template_copy.xls");
    }
}
