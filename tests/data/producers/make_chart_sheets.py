#!/usr/bin/python3
"""Gnumeric's saves of reports with a chart sheet (an equity chart on a sheet of its own), as
Excel 97-2003 (BIFF8, gnm_*) and Excel 5.0/95 (BIFF7, gnm95_*), and of a report that also holds an
Excel 4.0 macro sheet.

Run from anywhere:  /usr/bin/python3 tests/data/producers/make_chart_sheets.py
(needs Debian's python3-xlwt, python3-xlrd and python3-olefile, and Gnumeric's ssconvert).

Each report is written by xlwt, converted to Gnumeric's own format (.gnumeric, gzip'd XML), given a
chart sheet there (a sheet of type "object" holding one line chart of the report's equity column),
and saved by Gnumeric. Gnumeric writes a chart sheet's substream as BOF (chart), BOF (chart), the
chart's records and one EOF, and lists the sheet in a BOUNDSHEET of sheet type 0x02.

No program here makes an Excel 4.0 macro sheet (Gnumeric's own format has no such sheet type, and
LibreOffice writes none), but Gnumeric keeps one it read from an .xls file: the macro report's
input is Gnumeric's save of the report with one more worksheet, "Macro1", whose BOUNDSHEET sheet
type (0x00) and BOF substream type (0x0010) are set to a macro sheet's (0x01, 0x0040); Gnumeric
reads it as a macro sheet and writes it as one (gnm_macro_layout1.xls). The patched input is not
kept. (Gnumeric reads every sheet of an Excel 5.0/95 file as a worksheet, so there is no Excel
5.0/95 file with a macro sheet.)
README-chart-sheets.md lists each file's sheets (biff_records.py sheets).
"""
import datetime
import gzip
import os
import shutil
import struct
import sys
import tempfile

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import biff_records  # noqa: E402
import engines  # noqa: E402

DATE = xlwt.easyxf(num_format_str="mm/dd/yyyy")
TRADES = [(2, 500.0), (1, -137.5), (3, 262.5), (1, -12.5), (2, 250.0)]  # (contracts, result)


def layout1(path, macro=False):
    """Layout 1 on "Trades" (symbol @ESM04 in Settings E10), with the equity after each trade in
    column I of its exit row; with macro, a worksheet "Macro1" of a few cells after Settings."""
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Settings")
    ws.write(0, 0, "System Report Settings")
    ws.write(9, 4, "@ESM04")
    if macro:
        m = wb.add_sheet("Macro1")
        m.write(0, 0, "Auto_Open")
        m.write(1, 0, "RETURN")
    ws = wb.add_sheet("Trades")
    for c, text in enumerate(["#", "Type", "Date", "Price", "Cnts", "Signal", "Entry Eff", "Profit", "Equity"]):
        ws.write(0, c, text)
    day, equity = datetime.date(2004, 1, 5), 0.0
    for i, (contracts, result) in enumerate(TRADES):
        equity += result
        for c, v in enumerate([i + 1, "Buy", day, 1100.25 + i, contracts, "LE", "55%"]):
            ws.write(1 + 2 * i, c, v, DATE if isinstance(v, datetime.date) else xlwt.Style.default_style)
        for c, v in enumerate(["LExit", day + datetime.timedelta(days=3), 1105.5 + i, None, "LX", "40%", result,
                               equity]):
            if v is not None:
                ws.write(2 + 2 * i, 1 + c, v, DATE if isinstance(v, datetime.date) else xlwt.Style.default_style)
        day += datetime.timedelta(days=7)
    wb.save(path)
    return "Trades!$I$3:$I$11"


def rina4(path):
    """RINA layout 4 on "Trades List", the equity in column G of each exit row."""
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Trades List")
    ws.write(0, 0, "Trades List")
    ws.write(1, 0, "Strategy: Channel Breakout")
    for c, text in enumerate(["#", "Type", "Date", "Time", "Price", "Shares/Cntrcts - Profit/Loss", "Equity"]):
        ws.write(2, c, text)
    equity = 0.0
    for i, result in enumerate([500.0, -250.0, 1000.25, -75.5]):
        equity += result
        entry, exit_ = 3 + 2 * i, 4 + 2 * i
        for c, v in enumerate([i + 1, "Buy", datetime.date(2005, 3, 1 + 2 * i), 1000, 10.5 + i, 100]):
            ws.write(entry, c, v, DATE if isinstance(v, datetime.date) else xlwt.Style.default_style)
        for c, v in enumerate(["Sell", datetime.date(2005, 3, 2 + 2 * i), 1600, 10.5 + i + result / 100, result,
                               equity]):
            ws.write(exit_, 1 + c, v, DATE if isinstance(v, datetime.date) else xlwt.Style.default_style)
    wb.save(path)
    return "'Trades List'!$G$5:$G$11"


CHART_SHEET = """<gnm:Sheet DisplayFormulas="0" HideZero="0" HideGrid="1" HideColHeader="1" HideRowHeader="1" DisplayOutlines="1" OutlineSymbolsBelow="0" OutlineSymbolsRight="0" Visibility="GNM_SHEET_VISIBILITY_VISIBLE" GridColor="0:0:0">
      <gnm:Name>%(name)s</gnm:Name>
      <gnm:MaxCol>-1</gnm:MaxCol>
      <gnm:MaxRow>-1</gnm:MaxRow>
      <gnm:Zoom>1</gnm:Zoom>
      <gnm:Objects>
        <gnm:SheetObjectGraph ObjectBound="A1:J30" ObjectOffset="0 0 0 0" ObjectAnchorType="16 16 16 16" Direction="17">
          <GogObject type="GogGraph">
            <GogObject role="Chart" type="GogChart">
              <GogObject role="Plot" type="GogLinePlot">
                <GogObject role="Series" type="GogLineSeries">
                  <data>
                    <dimension id="1" type="GnmGODataVector">%(series)s</dimension>
                  </data>
                </GogObject>
              </GogObject>
              <GogObject role="X-Axis" type="GogAxis"/>
              <GogObject role="Y-Axis" type="GogAxis"/>
            </GogObject>
          </GogObject>
        </gnm:SheetObjectGraph>
      </gnm:Objects>
      <gnm:Cells/>
    </gnm:Sheet>
    """


def with_chart_sheet(source, target, name, before, series):
    """The .gnumeric source with a chart sheet `name` of a line chart of `series`, placed before the
    sheet `before`."""
    xml = gzip.open(source).read().decode("utf-8")
    entry = '<gnm:SheetName gnm:Cols="256" gnm:Rows="65536">%s</gnm:SheetName>' % before
    assert entry in xml, entry
    xml = xml.replace(entry, '<gnm:SheetName gnm:SheetType="object" gnm:Cols="256" gnm:Rows="65536">%s'
                             '</gnm:SheetName>\n    %s' % (name, entry))
    at = xml.rindex("<gnm:Sheet ", 0, xml.index("<gnm:Name>%s</gnm:Name>" % before))
    xml = xml[:at] + CHART_SHEET % {"name": name, "series": series} + xml[at:]
    with gzip.open(target, "wb") as f:
        f.write(xml.encode("utf-8"))


def as_macro_sheet(path, name):
    """Sets the sheet's BOUNDSHEET sheet type and its BOF's substream type to a macro sheet's, in
    place (the stream keeps its length)."""
    stream = bytearray(biff_records.workbook_stream(path))
    biff8 = biff_records.bof_version(bytes(stream)) == 0x0600
    for at, rid, data in biff_records.records(bytes(stream)):
        if rid == 0x0085 and biff_records.sheet_name(data, biff8) == name:
            position = struct.unpack_from("<I", data, 0)[0]
            stream[at + 4 + 5] = 0x01
            assert struct.unpack_from("<H", stream, position)[0] == 0x0809
            struct.pack_into("<H", stream, position + 4 + 2, 0x0040)
    biff_records.write_stream_in_place(path, stream)


def main():
    work = tempfile.mkdtemp(prefix="chart-sheets-")
    tmp = lambda name: os.path.join(work, name)  # noqa: E731
    out = lambda name: os.path.join(HERE, name)  # noqa: E731
    made = []
    try:
        # Layout 1: Settings, the chart sheet "Equity", Trades.
        series = layout1(tmp("layout1.xls"))
        engines.ssconvert(tmp("layout1.xls"), tmp("layout1.gnumeric"), "Gnumeric_XmlIO:sax")
        with_chart_sheet(tmp("layout1.gnumeric"), tmp("chart_layout1.gnumeric"), "Equity", "Trades", series)
        for name, export in (("gnm_chart_layout1.xls", "excel_biff8"), ("gnm95_chart_layout1.xls", "excel_biff7")):
            engines.ssconvert(tmp("chart_layout1.gnumeric"), out(name), "Gnumeric_Excel:" + export)
            made.append((name, False))

        # RINA layout 4 on "Trades List", and a chart sheet named "Trades" before it.
        series = rina4(tmp("rina4.xls"))
        engines.ssconvert(tmp("rina4.xls"), tmp("rina4.gnumeric"), "Gnumeric_XmlIO:sax")
        with_chart_sheet(tmp("rina4.gnumeric"), tmp("chart_rina4.gnumeric"), "Trades", "Trades List", series)
        engines.ssconvert(tmp("chart_rina4.gnumeric"), out("gnm_chart_named_trades_rina4.xls"),
                          "Gnumeric_Excel:excel_biff8")
        made.append(("gnm_chart_named_trades_rina4.xls", True))

        # Layout 1 with Settings, the macro sheet "Macro1", the chart sheet "Chart1", Trades.
        series = layout1(tmp("macro.xls"), macro=True)
        engines.ssconvert(tmp("macro.xls"), tmp("macro.gnumeric"), "Gnumeric_XmlIO:sax")
        with_chart_sheet(tmp("macro.gnumeric"), tmp("chart_macro.gnumeric"), "Chart1", "Trades", series)
        # (Excel 97-2003 only: Gnumeric reads the sheets of an Excel 5.0/95 file as worksheets, chart
        # and macro sheets too, so its Excel 5.0/95 save of the patched file has neither.)
        engines.ssconvert(tmp("chart_macro.gnumeric"), tmp("patched.xls"), "Gnumeric_Excel:excel_biff8")
        as_macro_sheet(tmp("patched.xls"), "Macro1")
        engines.ssconvert(tmp("patched.xls"), out("gnm_macro_layout1.xls"), "Gnumeric_Excel:excel_biff8")
        made.append(("gnm_macro_layout1.xls", False))
    finally:
        shutil.rmtree(work)
    import xlrd
    for name, rina in made:
        print(name)
        for sheet, kind, hidden, version, bof_type in biff_records.sheets(out(name)):
            print("  %-12s type 0x%02X  hidden %d  BOF version 0x%04X, type 0x%04X" % (sheet, kind, hidden, version, bof_type))
        try:
            print("  xlrd's sheets:", xlrd.open_workbook(out(name), logfile=open(os.devnull, "w")).sheet_names())
        except Exception as e:  # noqa: BLE001 (what xlrd says is the finding)
            print("  xlrd refuses it:", e)
        print("  the import's reading:", engines.report_reading(out(name), rina))


if __name__ == "__main__":
    main()
