#!/bin/sh
# Writes one language's hyphenation patterns in libhyphen's format and in UTF-8, from a libhyphen
# dictionary in the encoding its first line names (Debian's hyphen-* packages), or from TeX's
# hyph-utf8 patterns (*.pat.txt) and their exceptions (*.hyp.txt), converted by libhyphen's own
# tool. An exception ("биз-нес-мен") becomes a pattern of the whole word that outweighs every
# other: 9, odd, where it is split, and 8, even, between its other letters (TeX's patterns weigh
# 8 at most).
# Usage: make_dictionary.sh CONVERTER OUTPUT SOURCE [EXCEPTIONS]
set -eu
converter=$1
output=$2
source=$3
case "$source" in
    *.pat.txt)
        {
            cat "$source"
            if [ $# -ge 4 ]; then
                perl -CSD -ne 'next if /^%/;
                    for my $word (split) {
                        print ".", join("9", map { join("8", split //) } split(/-/, $word)), ".\n";
                    }' "$4"
            fi
        } >"$output.patterns"
        perl "$converter" "$output.patterns" "$output.part" UTF-8 >/dev/null
        rm "$output.patterns"
        ;;
    *)
        encoding=$(head -n 1 "$source" | tr -d '\r\n ')
        { echo UTF-8; tail -n +2 "$source" | iconv -f "$encoding" -t UTF-8; } >"$output.part"
        ;;
esac
mv "$output.part" "$output"
