// Writes the SheetJS report workbooks of this folder: small files (their workbook streams are
// below 4,096 bytes, so they live in the compound document's mini stream), an Excel 5.0/95 one
// and an Excel 2.1 one (a format that is refused).
//
// Run from this folder:  npm install xlsx@0.18.5 --prefix /tmp/sheetjs && NODE_PATH=/tmp/sheetjs/node_modules node make_sheetjs.js
"use strict";
const path = require("path");
const XLSX = require("xlsx");

const HERE = __dirname;

function date(y, m, d) {
  return { t: "n", v: (Date.UTC(y, m - 1, d) - Date.UTC(1899, 11, 30)) / 86400000, z: "mm/dd/yyyy" };
}

// A sheet of rows (arrays; null leaves a cell unwritten) with its top-left cell at (top, left), 0-based.
function sheet(rows, top = 0, left = 0) {
  const ws = {};
  let lastRow = top, lastCol = left;
  rows.forEach((row, r) => row.forEach((value, c) => {
    if (value === null || value === undefined) return;
    const cell = typeof value === "object" ? value
      : typeof value === "number" ? { t: "n", v: value } : { t: "s", v: String(value) };
    ws[XLSX.utils.encode_cell({ r: top + r, c: left + c })] = cell;
    lastRow = Math.max(lastRow, top + r);
    lastCol = Math.max(lastCol, left + c);
  }));
  ws["!ref"] = XLSX.utils.encode_range({ s: { r: top, c: left }, e: { r: lastRow, c: lastCol } });
  return ws;
}

function settings(e10) {
  const rows = [["System Report Settings"], ["Strategy", "Channel Breakout"]];
  while (rows.length < 9) rows.push([]);
  rows.push([null, null, null, null, e10]);
  return sheet(rows);
}

function layout1(trades) {
  const rows = [["#", "Type", "Date", "Price", "Cnts", "Signal", "Entry Eff", "Profit"]];
  trades.forEach(([contracts, result], i) => {
    rows.push([i + 1, "Buy", date(2004, 1, 5 + 7 * i), 1100.25 + i, contracts, "LE", "55%", null]);
    rows.push([null, "LExit", date(2004, 1, 8 + 7 * i), 1105.5 + i, null, "LX", "40%", result]);
  });
  return rows;
}

function layout23(header5, column, results) {
  const rows = [["Date", "Time", "Type", "Price", header5, "Result"]];
  results.forEach((result, i) => {
    const entry = [date(2004, 2, 2 + 2 * i), 930, "Sell", 85.5 + i, header5 === "Signal" ? "SE" : 1, null];
    const exit = [date(2004, 2, 3 + 2 * i), 1600, "SExit", 84 + i, header5 === "Signal" ? "SX" : null, null];
    exit[column - 1] = result;
    rows.push(entry, exit);
  });
  return rows;
}

function layout45(header, trades) {
  const rows = [["Trades List"], ["Strategy: Channel Breakout"],
    ["#", "Type", "Date", "Time", "Price", header, null, null, null, null, null, "Comm", "Slip"]];
  trades.forEach(([shares, result, c1, s1, c2, s2], i) => {
    rows.push([i + 1, "Buy", date(2005, 3, 1 + 2 * i), 1000, 10.5, shares, null, null, null, null, null, c1, s1]);
    rows.push([null, "Sell", date(2005, 3, 2 + 2 * i), 1600, 11.25, result, null, null, null, null, null, c2, s2]);
  });
  return rows;
}

function save(sheets, name, bookType) {
  const wb = XLSX.utils.book_new();
  for (const [sheetName, ws] of sheets) XLSX.utils.book_append_sheet(wb, ws, sheetName);
  XLSX.writeFile(wb, path.join(HERE, name), { bookType });
}

// Layout 1, Excel 97-2003, symbol ES: 100, -125.5, 25 a contract.
save([["Settings", settings("@ESM04")], ["Trades", sheet(layout1([[3, 300], [1, -125.5], [2, 50]]))]],
  "sheetjs_layout1.xls", "biff8");
// Layout 2 from B3, Excel 5.0/95, symbol "9".
save([["Settings", settings("9ZZ")],
  ["Trades", sheet(layout23("Signal", 6, [125, -62.5, 250.25, -10]), 2, 1)]],
  "sheetjs95_layout2.xls", "biff5");
// Layout 3, Excel 2.1 (one sheet only): a format that is refused.
save([["Trades", sheet(layout23("Contracts\nProfit", 5, [-40, 80, 15.5]))]], "sheetjs2_layout3.xls", "biff2");
// RINA layout 4 whose first trade is of 0.5 lots: the trades still start in row 5.
save([["Trades List", sheet(layout45("Shares/Cntrcts - Profit/Loss",
  [[0.5, 500, 0, 0, 0, 0], [2, -250, 0, 0, 0, 0], [1, "n/a", 0, 0, 0, 0]]))]],
  "sheetjs_rina4_half_lot.xls", "biff8");
// RINA layout 5, Excel 5.0/95: 970, -205.
save([["Trades List", sheet(layout45("Shares/Ctrts - Profit/Loss",
  [[100, 1000, 10, 5, 10, 5], [0.25, -200, 2.5, 0, 2.5, 0]]))]],
  "sheetjs95_rina5_quarter_lot.xls", "biff5");
