#!/bin/sh
# Has Gnumeric save report workbooks of this folder again, as Excel 97-2003 (gnm_*) and as
# Excel 5.0/95 (gnm95_*), under the C and the German locale (gnmde_*): texts with formatting runs
# (Gnumeric writes them as shared texts with runs, and in Excel 5.0/95 as RSTRING records),
# formulas whose results Gnumeric computes (--recalc: xlwt saves none), and fractional lots.
#
# An Excel 5.0/95 save goes through Gnumeric's own file format first: saved straight from an Excel
# 97-2003 file, it keeps that file's code page (1200, UTF-16) and writes its texts in it, which
# readers take apart (tests/data/gnm95_resaved_layout2.xls is such a file).
#
# Run from this folder after make_xlwt.py and MakePoi.java:  sh make_gnumeric.sh
# (needs Gnumeric's ssconvert and the de_DE.UTF-8 locale)
set -eu
cd "$(dirname "$0")"
save() { # locale, format, input, output
  LC_ALL="$1" ssconvert --recalc --export-type="$2" "$3" "$4" 2>/dev/null
}
save C Gnumeric_Excel:excel_biff8 xlwt_layout1_runs.xls gnm_layout1_runs.xls
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
save C Gnumeric_XmlIO:sax xlwt_layout1_runs.xls "$tmp/runs.gnumeric"
save C Gnumeric_XmlIO:sax poi_rina4_half_lot.xls "$tmp/rina4.gnumeric"
save C Gnumeric_Excel:excel_biff7 "$tmp/runs.gnumeric" gnm95_layout1_runs.xls
save de_DE.UTF-8 Gnumeric_Excel:excel_biff8 xlwt_layout2_formulas.xls gnmde_layout2_formulas.xls
save de_DE.UTF-8 Gnumeric_Excel:excel_biff7 "$tmp/rina4.gnumeric" gnmde95_rina4_half_lot.xls
save C Gnumeric_Excel:excel_biff8 wxl_rina5.xls gnm_rina5.xls
