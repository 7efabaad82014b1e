// Writes the Apache POI (HSSF) report workbooks of this folder: formulas with computed results
// (evaluateAll) and without (POI saves a zero and asks for recalculation), a text result of a
// formula, a RINA list of fractional lots, and a workbook encrypted with the password "kova".
//
// Run from this folder (Debian's libapache-poi-java 4.0.1):
//   CP=/usr/share/java/poi.jar:/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar
//   javac -d /tmp/makepoi -cp $CP MakePoi.java && java -cp /tmp/makepoi:$CP MakePoi
import java.io.FileOutputStream;
import java.io.IOException;
import java.util.Calendar;
import java.util.GregorianCalendar;

import org.apache.poi.hssf.record.crypto.Biff8EncryptionKey;
import org.apache.poi.hssf.usermodel.HSSFCellStyle;
import org.apache.poi.hssf.usermodel.HSSFRow;
import org.apache.poi.hssf.usermodel.HSSFSheet;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;

public class MakePoi {
    private static HSSFCellStyle dateStyle;

    private static HSSFRow row(HSSFSheet sheet, int r) {
        HSSFRow row = sheet.getRow(r);
        return row != null ? row : sheet.createRow(r);
    }

    // Writes a value at (r, c), 0-based: a Double or Integer as a number, a String starting with
    // "=" as a formula, a Calendar as a date, anything else as a text.
    private static void put(HSSFSheet sheet, int r, int c, Object value) {
        if (value == null) return;
        if (value instanceof Number) {
            row(sheet, r).createCell(c).setCellValue(((Number) value).doubleValue());
        } else if (value instanceof Calendar) {
            row(sheet, r).createCell(c).setCellValue((Calendar) value);
            row(sheet, r).getCell(c).setCellStyle(dateStyle);
        } else if (value.toString().startsWith("=")) {
            row(sheet, r).createCell(c).setCellFormula(value.toString().substring(1));
        } else {
            row(sheet, r).createCell(c).setCellValue(value.toString());
        }
    }

    private static void putRow(HSSFSheet sheet, int r, Object... values) {
        for (int c = 0; c < values.length; ++c)
            put(sheet, r, c, values[c]);
    }

    private static HSSFWorkbook book() {
        HSSFWorkbook wb = new HSSFWorkbook();
        dateStyle = wb.createCellStyle();
        dateStyle.setDataFormat(wb.createDataFormat().getFormat("mm/dd/yyyy"));
        return wb;
    }

    private static void settings(HSSFWorkbook wb, String e10) {
        HSSFSheet sheet = wb.createSheet("Settings");
        put(sheet, 0, 0, "System Report Settings");
        put(sheet, 9, 4, e10);
    }

    private static Calendar day(int year, int month, int day) {
        return new GregorianCalendar(year, month - 1, day);
    }

    // Layout 1 whose results are formulas over the prices (as a platform's export may hold
    // them): (1105.5 - 1100.25) * 100 * 3 = 1575, (1100 - 1110) * 50 = -500, and a "--" made by a
    // formula ends the list.
    private static void layout1(HSSFWorkbook wb) {
        settings(wb, "@ESM04");
        HSSFSheet sheet = wb.createSheet("Trades");
        putRow(sheet, 0, "#", "Type", "Date", "Price", "Cnts", "Signal", "Entry Eff", "Profit");
        putRow(sheet, 1, 1, "Buy", day(2004, 1, 5), 1100.25, 3, "LE", "55%", null);
        putRow(sheet, 2, null, "LExit", day(2004, 1, 8), 1105.5, null, "LX", "40%", "=(D3-D2)*100*E2");
        putRow(sheet, 3, 2, "Buy", day(2004, 1, 12), 1110, 1, "LE", "55%", null);
        putRow(sheet, 4, null, "LExit", day(2004, 1, 15), 1100, null, "LX", "40%", "=(D5-D4)*50*E4");
        putRow(sheet, 5, null, "Open", null, null, 1, "LE", null, null);
        putRow(sheet, 6, null, null, null, null, null, null, null, "=REPT(\"-\",2)");
        putRow(sheet, 7, null, null, null, null, null, null, null, "=SUM(H2:H5)");
    }

    // RINA layout 4 (shares in the entry rows): the first trade of 0.5 lots.
    private static void rina4(HSSFWorkbook wb, boolean formulas) {
        HSSFSheet sheet = wb.createSheet("Trades List");
        putRow(sheet, 0, "Trades List");
        putRow(sheet, 1, "Strategy: Channel Breakout");
        putRow(sheet, 2, "#", "Type", "Date", "Time", "Price", "Shares/Cntrcts - Profit/Loss", null, null, null,
               null, null, "Comm", "Slip");
        Object[][] trades = {{0.5, formulas ? "=(E5-E4)*100" : 37.5}, {1.5, formulas ? "=(E7-E6)*100" : -75.0}};
        for (int i = 0; i < trades.length; ++i) {
            putRow(sheet, 3 + 2 * i, i + 1, "Buy", day(2005, 3, 1 + 2 * i), 1000, 10.5 + i, trades[i][0], null, null,
                   null, null, null, 0, 0);
            putRow(sheet, 4 + 2 * i, null, "Sell", day(2005, 3, 2 + 2 * i), 1600, 10.875 + 0.25 * i, trades[i][1],
                   null, null, null, null, null, 0, 0);
        }
    }

    private static void save(HSSFWorkbook wb, String name) throws IOException {
        try (FileOutputStream out = new FileOutputStream(name)) {
            wb.write(out);
        }
        wb.close();
    }

    public static void main(String[] args) throws IOException {
        HSSFWorkbook wb = book();
        layout1(wb);
        wb.getCreationHelper().createFormulaEvaluator().evaluateAll();
        save(wb, "poi_layout1_evaluated.xls");

        wb = book();
        layout1(wb);
        wb.setForceFormulaRecalculation(true);
        save(wb, "poi_layout1_not_evaluated.xls");

        wb = book();
        rina4(wb, false);
        save(wb, "poi_rina4_half_lot.xls");

        wb = book();
        rina4(wb, true);
        wb.getCreationHelper().createFormulaEvaluator().evaluateAll();
        save(wb, "poi_rina4_formulas_evaluated.xls");

        Biff8EncryptionKey.setCurrentUserPassword("kova");
        wb = book();
        rina4(wb, false);
        save(wb, "poi_encrypted.xls");
        Biff8EncryptionKey.setCurrentUserPassword(null);
    }
}
