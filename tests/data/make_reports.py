#!/usr/bin/python3
"""Writes the small .xls system reports that the report-import tests read.

Run from this folder:  /usr/bin/python3 make_reports.py   (needs Debian's python3-xlwt)

With --large-report PATH it writes only the large report (30,001 rows of 12 columns, 3.5 MB), which
the build makes for the workbook tests instead of committing it.

Each workbook holds what a TradeStation or RINA system report saved from the platform holds
as far as the import cares: a "Settings" sheet with the symbol (TradeStation only) and a
trade list on a "Trades" or "Trades List" sheet, in one of the five layouts the import
recognises. The trade lists begin away from A1 in some files, because the import counts
cells from the used range's top-left corner, not from A1.
"""
import argparse
import datetime
import os

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
DATE = xlwt.easyxf(num_format_str="mm/dd/yyyy")


def put(ws, top, left, rows):
    """Writes rows (lists; None leaves the cell unwritten) with (top, left) 0-based."""
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.date):
                ws.write(top + r, left + c, value, DATE)
            else:
                ws.write(top + r, left + c, value)


def settings(wb, e10=None, b3=None):
    ws = wb.add_sheet("Settings")
    ws.write(0, 0, "System Report Settings")
    ws.write(1, 0, "Strategy")
    ws.write(1, 1, "Channel Breakout")
    if b3 is not None:
        ws.write(2, 1, b3)
    if e10 is not None:
        ws.write(9, 4, e10)
    return ws


def save(wb, name):
    wb.save(os.path.join(HERE, name))


def layout1_rows(trades, end_marker=False):
    """Trades of two rows: contracts in column 5 of the entry row, the result in column 8 of
    the exit row."""
    rows = [["#", "Type", "Date", "Price", "Cnts", "Signal", "Entry Eff", "Profit"]]
    day = datetime.date(2004, 1, 5)
    for i, (contracts, result) in enumerate(trades):
        rows.append([i + 1, "Buy", day, 1100.25 + i, contracts, "LE", "55%", None])
        rows.append([None, "LExit", day + datetime.timedelta(days=3), 1105.5 + i, None, "LX", "40%",
                     result])
        day += datetime.timedelta(days=7)
    if end_marker:
        rows.append([None, "Open", None, None, 1, "LE", None, None])
        rows.append([None, None, None, None, None, None, None, "--"])
    return rows


def layout23_rows(header5, column, results, end_marker=False):
    """Trades of two rows: the result in the given column of the exit row (rows 3, 5, 7...)."""
    rows = [["Date", "Time", "Type", "Price", header5, "Result"]]
    day = datetime.date(2004, 2, 2)
    for i, result in enumerate(results):
        entry = [day, 930, "Sell", 85.5 + i, 1, None]
        exit_ = [day + datetime.timedelta(days=1), 1600, "SExit", 84.0 + i, None, None]
        if header5 == "Signal":
            entry[4] = "SE"
            exit_[4] = "SX"
        exit_[column - 1] = result
        rows.append(entry)
        rows.append(exit_)
        day += datetime.timedelta(days=2)
    if end_marker:
        rows.append([day, 930, "Sell", 90.0, 1, None])
        last = [None] * 6
        last[column - 1] = "--"
        rows.append(last)
    return rows


def layout45_rows(header, number_in_row4, trades):
    """Title rows and the header in row 3, column 6 ("shares" over "profit/loss"); each trade
    takes two rows: the entry row with the shares in column 6, the exit row with the result in
    column 6; columns 12 and 13 hold costs on both rows. With number_in_row4 false, row 4 is a
    sub-header of text and the trades start in row 5."""
    rows = [["Trades List"], ["Strategy: Channel Breakout"],
            ["#", "Type", "Date", "Time", "Price", header, None, None, None, None, None, "Comm",
             "Slip"]]
    if not number_in_row4:
        rows.append([None, None, None, None, None, "(per trade)"])
    for i, (result, costs) in enumerate(trades):
        c1, s1, c2, s2 = costs
        rows.append([i + 1, "Buy", datetime.date(2005, 3, 1 + 2 * i), 1000, 10.5, 100, None, None,
                     None, None, None, c1, s1])
        rows.append([None, "Sell", datetime.date(2005, 3, 2 + 2 * i), 1600, 11.25, result, None,
                     None, None, None, None, c2, s2])
    return rows


LARGE_TRADES = 15000


def large_trade_result(i):
    """The result of trade i (0-based) of the large report; the workbook test adds them up too."""
    return ((i * 37) % 201 - 100) * 12.5


def large_report(path):
    """A layout-1 trade list of 15,000 trades (30,000 rows and the header) with 12 columns: the
    eight the import reads and four more a platform writes (run-ups, draw-downs, bars, running
    total)."""
    wb = xlwt.Workbook()
    settings(wb, e10="@ESM04")
    ws = wb.add_sheet("Trades")
    put(ws, 0, 0, [["#", "Type", "Date", "Price", "Cnts", "Signal", "Entry Eff", "Profit",
                    "Run-up", "Drawdown", "Bars", "Cum Profit"]])
    day = datetime.date(1990, 1, 2)
    total = 0.0
    for i in range(LARGE_TRADES):
        result = large_trade_result(i)
        total += result
        entry = [i + 1, "Buy", day, 300.25 + i % 977, 1 + i % 5, "LE", "55%", None,
                 abs(result) + 25.0, -12.5, 3 + i % 11, None]
        exit_ = [None, "LExit", day + datetime.timedelta(days=1), 301.5 + i % 977, None, "LX",
                 "40%", result, None, None, None, total]
        put(ws, 1 + 2 * i, 0, [entry, exit_])
        day += datetime.timedelta(days=1)
    wb.save(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--large-report", metavar="PATH")
    args = parser.parse_args()
    if args.large_report:
        large_report(args.large_report)
        return

    # Layout 1 ("Cnts"), TradeStation, Settings E10 "@ESM04": symbol ES. The last trade sits in
    # the last two rows of the used range.
    wb = xlwt.Workbook()
    settings(wb, e10="@ESM04", b3="Other")
    put(wb.add_sheet("Trades"), 0, 0, layout1_rows([(3, 300.0), (1, -125.5), (2, 50.0)]))
    save(wb, "ts_layout1.xls")

    # Layout 1 with an open trade marked "--" after two closed trades; symbol from B3.
    wb = xlwt.Workbook()
    settings(wb, b3="CL-Crude")
    put(wb.add_sheet("Trades"), 0, 0, layout1_rows([(2, 200.0), (4, -100.0)], end_marker=True))
    save(wb, "ts_layout1_open.xls")

    # Layout 1 with zero contracts on the second trade.
    wb = xlwt.Workbook()
    settings(wb, e10="SP")
    put(wb.add_sheet("Trades"), 0, 0, layout1_rows([(1, 10.0), (0, 20.0)]))
    save(wb, "ts_layout1_nocontracts.xls")

    # Layout 1 with fractional contracts (a platform trading mini lots or fractional shares): the
    # result per contract is the result divided by the count as it stands (250 / 1.5), never by a
    # rounded count; a count stored as text converts as a number.
    wb = xlwt.Workbook()
    settings(wb, e10="@ESM04")
    put(wb.add_sheet("Trades"), 0, 0,
        layout1_rows([(1.5, 250.0), (2.5, -125.0), (3.5, 350.0), (0.75, 30.0), (0.5, -10.0),
                      ("1.5", 75.0)]))
    save(wb, "ts_layout1_fractional.xls")

    # Layout 1 whose counts are not positive or no number: a negative count on the second trade,
    # and a count written as a word.
    wb = xlwt.Workbook()
    settings(wb, e10="SP")
    put(wb.add_sheet("Trades"), 0, 0, layout1_rows([(1, 10.0), (-2.5, 20.0)]))
    save(wb, "ts_layout1_negative_contracts.xls")

    wb = xlwt.Workbook()
    settings(wb, e10="SP")
    put(wb.add_sheet("Trades"), 0, 0, layout1_rows([(1, 10.0), ("two", 20.0)]))
    save(wb, "ts_layout1_text_contracts.xls")

    # Layout 2 ("Signal"), the list starting at B3; the sheet is named in lower case.
    wb = xlwt.Workbook()
    settings(wb, e10="9ZZ")
    put(wb.add_sheet("trades"), 2, 1, layout23_rows("Signal", 6, [125.0, -62.5, 250.25, -10.0],
                                                     end_marker=True))
    save(wb, "ts_layout2.xls")

    # Layout 3 (two-line header "Contracts\nProfit" in column 5).
    wb = xlwt.Workbook()
    settings(wb, e10="JY")
    put(wb.add_sheet("Trades"), 0, 0, layout23_rows("Contracts\nProfit", 5, [-40.0, 80.0, 15.5]))
    save(wb, "ts_layout3.xls")

    # Layout 4 on "Trades List": a number in (4, 6), so trades are read from rows 5, 7, 9.
    wb = xlwt.Workbook()
    put(wb.add_sheet("Trades List"), 0, 0,
        layout45_rows("Shares/Cntrcts - Profit/Loss", True,
                      [(500.0, (0, 0, 0, 0)), (-250.0, (0, 0, 0, 0)), ("n/a", (0, 0, 0, 0))]))
    save(wb, "rina_layout4.xls")

    # Layout 4 with text in (4, 6): trades are read from rows 6, 8, 10.
    wb = xlwt.Workbook()
    put(wb.add_sheet("Trades List"), 0, 0,
        layout45_rows("Shares/Cntrcts - Profit/Loss", False,
                      [(75.0, (0, 0, 0, 0)), (-25.0, (0, 0, 0, 0))]))
    save(wb, "rina_layout4_text.xls")

    # Layout 5: the costs in columns 12 and 13 of both rows are deducted.
    wb = xlwt.Workbook()
    put(wb.add_sheet("Trades List"), 0, 0,
        layout45_rows("Shares/Ctrts - Profit/Loss", True,
                      [(1000.0, (10, 5, 10, 5)), (-200.0, (2.5, 0, 2.5, 0))]))
    save(wb, "rina_layout5.xls")

    # Errors.
    wb = xlwt.Workbook()
    put(wb.add_sheet("Trades"), 0, 0, layout1_rows([(1, 1.0)]))
    save(wb, "err_no_settings.xls")

    wb = xlwt.Workbook()
    settings(wb)
    put(wb.add_sheet("Trades"), 0, 0, layout1_rows([(1, 1.0)]))
    save(wb, "err_no_symbol.xls")

    wb = xlwt.Workbook()
    settings(wb, e10="ES")
    put(wb.add_sheet("Performance Summary"), 0, 0, [["Total Net Profit", 100.0]])
    save(wb, "err_no_trades_sheet.xls")

    wb = xlwt.Workbook()
    settings(wb, e10="ES")
    put(wb.add_sheet("Trades"), 0, 0, [["#", "Type", "Date", "Price", "Qty", "Result"],
                                       [1, "Buy", None, 10.0, 1, None],
                                       [None, "Sell", None, 11.0, None, 100.0]])
    save(wb, "err_unknown_format.xls")

    wb = xlwt.Workbook()
    settings(wb, e10="ES")
    put(wb.add_sheet("Trades"), 0, 0, layout23_rows("Signal", 6, [], end_marker=True))
    save(wb, "err_no_trades.xls")

    wb = xlwt.Workbook()
    settings(wb, e10="ES")
    put(wb.add_sheet("Trades"), 0, 0, layout23_rows("Signal", 6, [10.0, "twelve", 5.0]))
    save(wb, "err_bad_number.xls")

    # Empty cells where a trade's numbers belong: each is refused, naming the cell and the rows.
    # Layout 1 with an empty row under the header: every trade is a row out of step.
    wb = xlwt.Workbook()
    settings(wb, e10="ES")
    rows = layout1_rows([(3, 300.0), (1, -125.5)])
    rows.insert(1, [])
    put(wb.add_sheet("Trades"), 0, 0, rows)
    save(wb, "empty_layout1_row.xls")

    # Layout 1 whose second trade has a result but no number of contracts.
    wb = xlwt.Workbook()
    settings(wb, e10="ES")
    put(wb.add_sheet("Trades"), 0, 0, layout1_rows([(3, 300.0), (None, -125.5)]))
    save(wb, "empty_layout1_contracts.xls")

    # Layout 2 with an empty row between the second and the third trade.
    wb = xlwt.Workbook()
    settings(wb, e10="ES")
    rows = layout23_rows("Signal", 6, [125.0, -62.5, 250.25])
    rows.insert(5, [])
    put(wb.add_sheet("Trades"), 0, 0, rows)
    save(wb, "empty_layout2_row.xls")

    # Layout 3 with the same empty row: the third trade's contracts would be read as a result.
    wb = xlwt.Workbook()
    settings(wb, e10="JY")
    rows = layout23_rows("Contracts\nProfit", 5, [-40.0, 80.0, 15.5])
    rows.insert(5, [])
    put(wb.add_sheet("Trades"), 0, 0, rows)
    save(wb, "empty_layout3_row.xls")

    # Layout 4 with an empty row after the first trade: the second trade's shares would be read
    # as its result.
    wb = xlwt.Workbook()
    rows = layout45_rows("Shares/Cntrcts - Profit/Loss", True,
                         [(500.0, (0, 0, 0, 0)), (-250.0, (0, 0, 0, 0))])
    rows.insert(5, [])
    put(wb.add_sheet("Trades List"), 0, 0, rows)
    save(wb, "empty_layout4_row.xls")

    # Layout 5 whose second trade has no result.
    wb = xlwt.Workbook()
    put(wb.add_sheet("Trades List"), 0, 0,
        layout45_rows("Shares/Ctrts - Profit/Loss", True,
                      [(1000.0, (10, 5, 10, 5)), (None, (2.5, 0, 2.5, 0))]))
    save(wb, "empty_layout5_result.xls")

    # Layout 5 whose trades leave cost cells empty: no cost, so these are read (970, -202.5, 40).
    wb = xlwt.Workbook()
    put(wb.add_sheet("Trades List"), 0, 0,
        layout45_rows("Shares/Ctrts - Profit/Loss", True,
                      [(1000.0, (10, 5, 10, 5)), (-200.0, (2.5, None, None, None)),
                       (40.0, (None, None, None, None))]))
    save(wb, "rina_layout5_no_costs.xls")

    # Constant booleans and error values (BOOLERR records): a sheet of them, and a layout-2 list
    # whose second result is the error value #N/A and whose third is the boolean TRUE.
    wb = xlwt.Workbook()
    settings(wb, e10="ES")
    ws = wb.add_sheet("Values")
    ws.write(0, 0, True)
    ws.write(0, 1, False)
    for column, code in enumerate([0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A]):
        ws.row(1).set_cell_error(column, code)
    ws = wb.add_sheet("Trades")
    put(ws, 0, 0, layout23_rows("Signal", 6, [125.0, None, None]))
    ws.row(4).set_cell_error(5, 0x2A)
    ws.write(6, 5, True)
    save(wb, "boolerr_constants.xls")

    # A Trades sheet of one cell: its value is the only trade.
    wb = xlwt.Workbook()
    settings(wb, e10="ES")
    put(wb.add_sheet("Trades"), 3, 2, [[42.5]])
    save(wb, "ts_single_cell.xls")

    # A sparse sheet from A1 to IV8000: FreeXL's grid of it takes 32 MiB, which the reader's
    # allowance for a small file holds beside its own libraries.
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Sparse")
    ws.write(0, 0, "corner")
    ws.write(7999, 255, 2.5)
    save(wb, "sparse_grid.xls")

    # Fifteen sheets whose used ranges reach from A1 to IV65536, the last cell of the grid: a
    # reader that keeps a whole grid per sheet needs about 4 GB for this 9.5 KB file.
    wb = xlwt.Workbook()
    for i in range(15):
        ws = wb.add_sheet("Sheet%d" % (i + 1))
        ws.write(0, 0, "corner")
        ws.write(65535, 255, 1.0)
    save(wb, "huge_grid.xls")


if __name__ == "__main__":
    main()
