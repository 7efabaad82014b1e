#!/usr/bin/ruby
# Writes the ruby-spreadsheet report workbooks of this folder: a new layout 2 report of plain
# numbers (rs_layout2.xls: 125, -62.5, 865), and LibreOffice's computed layout 2 report opened,
# one gross result changed and saved again (rs_modified_lo_layout2.xls): ruby-spreadsheet keeps the
# formulas with their old results, flags them 0x0003, and writes sheet offsets that do not point at
# the sheets, so that xlrd and KOVA both refuse the file as damaged.
#
# Run from this folder after make_engines.py:  ruby make_ruby_spreadsheet.rb
# (needs Debian's ruby-spreadsheet 1.0)
require 'date'
require 'spreadsheet'

here = File.dirname(File.expand_path(__FILE__))

book = Spreadsheet::Workbook.new
settings = book.create_worksheet(name: 'Settings')
settings[0, 0] = 'System Report Settings'
settings[9, 4] = '@ESH05'
trades = book.create_worksheet(name: 'Trades')
trades.row(0).concat %w[Date Time Type Price Signal Result]
[125.0, -62.5, 865.0].each_with_index do |result, i|
  entry = 1 + 2 * i
  trades.row(entry).concat ["2005-01-0#{3 + 2 * i}", 930, 'Buy', 1180.25 + i, 'LE']
  trades.row(entry + 1).concat ["2005-01-0#{4 + 2 * i}", 1600, 'LExit', 1182.5 + i, 'LX', result]
end
book.write(File.join(here, 'rs_layout2.xls'))

book = Spreadsheet.open(File.join(here, 'lo_layout2_formulas.xls'))
book.worksheet('Trades')[2, 6] = 1131.46
book.write(File.join(here, 'rs_modified_lo_layout2.xls'))
