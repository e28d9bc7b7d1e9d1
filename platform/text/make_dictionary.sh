#!/bin/sh
# Writes one language's hyphenation patterns in libhyphen's format and in UTF-8, from a libhyphen
# dictionary in the encoding its first line names (Debian's hyphen-* packages), or from TeX's
# hyph-utf8 patterns (*.pat.txt), converted by libhyphen's own tool.
# Usage: make_dictionary.sh SOURCE CONVERTER OUTPUT
set -eu
source=$1
converter=$2
output=$3
case "$source" in
    *.pat.txt) perl "$converter" "$source" "$output.part" UTF-8 >/dev/null ;;
    *)
        encoding=$(head -n 1 "$source" | tr -d '\r\n ')
        { echo UTF-8; tail -n +2 "$source" | iconv -f "$encoding" -t UTF-8; } >"$output.part"
        ;;
esac
mv "$output.part" "$output"
