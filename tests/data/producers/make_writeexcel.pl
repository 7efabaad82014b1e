#!/usr/bin/perl
# Writes the Spreadsheet::WriteExcel report workbooks of this folder: formulas written with a
# result (write_formula's value) and without one (WriteExcel then saves 0 and asks for
# recalculation), dates and a RINA layout 5 list.
#
# Run from this folder:  perl make_writeexcel.pl   (needs Debian's libspreadsheet-writeexcel-perl)
use strict;
use warnings;
use FindBin;
use Spreadsheet::WriteExcel;

my $here = $FindBin::Bin;

sub settings {
    my ($wb, $e10) = @_;
    my $ws = $wb->add_worksheet('Settings');
    $ws->write_string(0, 0, 'System Report Settings');
    $ws->write_string(9, 4, $e10);
}

# Layout 3 ("Contracts" and "Profit" in two lines): the results are formulas, given with their
# values (-40, 80, 15.5) or without.
sub layout3 {
    my ($name, $with_values) = @_;
    my $wb = Spreadsheet::WriteExcel->new("$here/$name");
    my $date = $wb->add_format(num_format => 'mm/dd/yyyy');
    settings($wb, 'JY');
    my $ws = $wb->add_worksheet('Trades');
    $ws->write_row(0, 0, ['Date', 'Time', 'Type', 'Price']);
    $ws->write_string(0, 4, "Contracts\nProfit");
    $ws->write_string(0, 5, 'Result');
    my @formulas = (['=-20*2', -40], ['=40+40', 80], ['=31/2', 15.5]);
    for my $i (0 .. $#formulas) {
        my ($entry, $exit) = (1 + 2 * $i, 2 + 2 * $i);
        $ws->write_date_time($entry, 0, sprintf('2004-02-%02dT', 2 + 2 * $i), $date);
        $ws->write_number($entry, 1, 930);
        $ws->write_string($entry, 2, 'Sell');
        $ws->write_number($entry, 3, 85.5 + $i);
        $ws->write_number($entry, 4, 1);
        $ws->write_date_time($exit, 0, sprintf('2004-02-%02dT', 3 + 2 * $i), $date);
        $ws->write_number($exit, 1, 1600);
        $ws->write_string($exit, 2, 'SExit');
        if ($with_values) {
            $ws->write_formula($exit, 4, $formulas[$i][0], undef, $formulas[$i][1]);
        } else {
            $ws->write_formula($exit, 4, $formulas[$i][0]);
        }
    }
    $wb->close();
}

layout3('wxl_layout3_formula_values.xls', 1);
layout3('wxl_layout3_formulas_no_values.xls', 0);

# RINA layout 5 of plain numbers: 1000 - 30 = 970 and -200 - 5 = -205 from 0.75 lots first.
{
    my $wb = Spreadsheet::WriteExcel->new("$here/wxl_rina5.xls");
    my $date = $wb->add_format(num_format => 'mm/dd/yyyy');
    my $ws = $wb->add_worksheet('Trades List');
    $ws->write_string(0, 0, 'Trades List');
    $ws->write_string(1, 0, 'Strategy: Channel Breakout');
    $ws->write_row(2, 0, ['#', 'Type', 'Date', 'Time', 'Price', 'Shares/Ctrts - Profit/Loss']);
    $ws->write_row(2, 11, ['Comm', 'Slip']);
    my @trades = ([0.75, 1000, 10, 5, 10, 5], [2, -200, 2.5, 0, 2.5, 0]);
    for my $i (0 .. $#trades) {
        my ($shares, $result, $c1, $s1, $c2, $s2) = @{$trades[$i]};
        $ws->write_row(3 + 2 * $i, 0, [$i + 1, 'Buy']);
        $ws->write_date_time(3 + 2 * $i, 2, sprintf('2005-03-%02dT', 1 + 2 * $i), $date);
        $ws->write_row(3 + 2 * $i, 3, [1000, 10.5, $shares]);
        $ws->write_row(3 + 2 * $i, 11, [$c1, $s1]);
        $ws->write_string(4 + 2 * $i, 1, 'Sell');
        $ws->write_date_time(4 + 2 * $i, 2, sprintf('2005-03-%02dT', 2 + 2 * $i), $date);
        $ws->write_row(4 + 2 * $i, 3, [1600, 11.25, $result]);
        $ws->write_row(4 + 2 * $i, 11, [$c2, $s2]);
    }
    $wb->close();
}
