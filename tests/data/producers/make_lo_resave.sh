#!/bin/sh
# LibreOffice's save of a report that LibreOffice computed and saved before (../lo_layout2.xls,
# whose symbol in Settings B3 is a text formula): LibreOffice loads its own save without
# recalculating and writes the formula's text result as the number 0 (LibreOffice 7.4.7, de_DE).
# Run from this folder; needs the headless LibreOffice Calc.
set -eu
out=$(mktemp -d)
LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 soffice --headless -env:UserInstallation=file://"$out"/profile \
    --convert-to xls --outdir "$out" ../lo_layout2.xls >/dev/null
cp "$out"/lo_layout2.xls lo_resaved_lo_layout2.xls
rm -rf "$out"
