#!/bin/sh
# Makes the trade lists whose numbers have their digits grouped, in the Indian way (en_IN) and the
# Western way (en_US), those with decimal commas between commas (de_DE), and the UTF-32 ones
# (README.md). Needs GNU coreutils' printf, localedef with the en_IN, en_US and de_DE locale
# sources, LibreOffice (soffice), python3 and iconv; the locales are
# made in a temporary folder (LOCPATH), so the system's are left alone. The files are committed, so
# the tests need none of this.
set -e
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
localedef -i en_IN -f UTF-8 "$work/en_IN.UTF-8"
localedef -i en_US -f UTF-8 "$work/en_US.UTF-8"
localedef -i de_DE -f UTF-8 "$work/de_DE.UTF-8"
export LOCPATH="$work"

# GNU printf with the grouping flag: every number of four digits or more has its digits grouped.
in_IN() { LC_ALL=en_IN.UTF-8 /usr/bin/printf "$@"; }
in_IN "%'.2f\n" 250 -30 123456.5 -100000 1234567.25 -125.5 >printf-en_IN-2f.txt
in_IN "%'.2f\tES\n" 250 -30 123456.5 -100000 1234567.25 -125.5 >printf-en_IN-2f-tab.txt
in_IN "%'d,ES\n" 250 -30 123456 -100000 >printf-en_IN-d-comma.txt
LC_ALL=en_US.UTF-8 /usr/bin/printf "%'d,ES\n" 250 -30 1312 -2500 >printf-en_US-d-comma.txt
# Decimal commas between commas, unquoted: printf under de_DE, with two decimals and as "%g".
LC_ALL=de_DE.UTF-8 /usr/bin/printf "%.2f,ES\n" 250 -30 1312.5 -125.5 >printf-de_DE-2f-comma.txt
LC_ALL=de_DE.UTF-8 /usr/bin/printf "%g,ES\n" 250 -30 1312.5 -125.5 >printf-de_DE-g-comma.txt

# LibreOffice Calc in en_IN: indian.fods holds 250 and -30 in General, 123456.5, -100000 and
# 1234567.25 as "#,##0.00", -125.5 as "0.00"; indian-whole.fods 250 and 1312.5 in General, 123456
# and -100000 as "#,##0". Saved as shown (the ninth option), comma (44), tab (9) or semicolon (59)
# separated, UTF-8 (76).
for sheet in indian indian-whole; do
    for sep in 44:comma 9:tab 59:semicolon; do
        LC_ALL=en_IN.UTF-8 soffice -env:UserInstallation="file://$work/lo" --headless \
            --convert-to "csv:Text - txt - csv (StarCalc):${sep%%:*},34,76,1,,0,false,true,true" \
            --outdir "$work" "$sheet.fods" >/dev/null
        mv "$work/$sheet.csv" "libreoffice-en_IN-${sep#*:}-$sheet.csv"
    done
done

python3 - <<'PY'
import csv
# python's csv module: the value, a quantity of 100 and the symbol; -30,100,ES is -30 and 100.
# Beside 1312.5 (a writer that grouped digits would have written 1,312.5) the file decides; without
# a value of four digits its lines' three comma fields each (which "-125.5,1,ES" can only be) do.
for name, rows in [("python-csv-quantity-100.csv", [[250, 2, "ES"], [-30, 100, "ES"], [1312.5, 3, "ES"],
                                                     [-125.5, 1, "ES"]]),
                   ("python-csv-quantity-100-small.csv", [[250, 2, "ES"], [-30, 100, "ES"],
                                                           [-125.5, 1, "ES"]])]:
    with open(name, "w", newline="") as f:
        csv.writer(f).writerows(rows)
# UTF-32 text: python's codec writes a byte-order mark and little-endian code units.
with open("python-utf32.txt", "w", encoding="utf-32") as f:
    f.write("250\n-30\n")
PY
# iconv's UTF-32 (with a byte-order mark), and big-endian with the mark written first.
printf '250\n-30\n' | iconv -f UTF-8 -t UTF-32 >iconv-utf32.txt
printf '\357\273\277250\n-30\n' | iconv -f UTF-8 -t UTF-32BE >iconv-utf32be.txt
