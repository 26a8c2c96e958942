#!/usr/bin/env bash
# Writes the seed corpora of the fuzzers, fuzz/corpus/<harness>/, anew with
# the project's own tools: lists by qln new, add and delete, CSV by qln
# export, the catalogue, preferences, plain records and window-list
# messages by the program's writers (build-fuzz/bin/quillon_fuzz_seed). The
# inputs named found-* (each once showed a fault) stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/fuzz.sh --build >/dev/null
bin=$PWD/build-fuzz/bin
qln=$bin/qln
seed=$bin/quillon_fuzz_seed
export ASAN_OPTIONS=detect_leaks=0
# Texts in Windows-1252 but where a list says otherwise.
locale=C.UTF-8
export LC_ALL=C.UTF-8
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
corpus=fuzz/corpus
# Everything but the inputs that once showed a fault is written anew.
find "$corpus" -type f ! -name 'found-*' -delete 2>/dev/null || true
for h in list_read list_change qln_import text_lines catalogue_file pref_file csv_read \
         window_protocol; do
  mkdir -p "$corpus/$h"
done

# Lists made by qln.
list() { # NAME [listing per argument, fields split by "|"]
  local file=$tmp/$1.list
  shift
  env LC_ALL="$locale" "$qln" new "$file"
  local listing
  for listing in "$@"; do
    local fields=()
    IFS='|' read -r -a fields <<<"$listing"
    env LC_ALL="$locale" "$qln" add --cut "$file" "${fields[@]}" >/dev/null 2>&1
  done
}
list blank
list one "ADAMS|PLUMBER|555-0100"
list several "SMITH|PLUMBER|555-0101||1 High St|smith.example|smith@example.com|first" \
  "JONES, JJ||555-0102|555-0103" "SMITH|||||||second" "ADAMS" "BAKER" "SMITHSON" "ZED" \
  "O'BRIEN" "A NAME THAT IS LONGER THAN FORTY CHARACTERS IN ALL" "adams" "1ST CHOICE" \
  "CAFÉ ÉTOILE"
list spaced " LEADING SPACE" "  TWO" "BAKER" "BAKER JR"
list controls "AB  Z" $'AB\x01C' $'A\tTAB' "ABC"
list deleted "ADAMS" "BAKER" "CLARK" "DAVIS"
"$qln" delete "$tmp/deleted.list" 1
"$qln" add "$tmp/several.list" "NOTES" "" "" "" $'Quay 1\r\nCork' "" "" $'line one\r\nline two' >/dev/null
# A list with a piece of a record after its last one.
{ cat "$tmp/one.list"; head -c 100 "$tmp/several.list"; } >"$tmp/tail.list"
lists=(blank one several spaced controls deleted tail)

# list_read: the head (count mode, record a, b, c, typed length, flags, count,
# typed bytes), then the list.
read_head() { # COUNT-MODE A B FLAGS TYPED-LENGTH
  printf "\\x$1\\x$2\\x00\\x00\\x00\\x$3\\x00\\x00\\x00\\x27\\x01\\x00\\x00\\x$5\\x$4\\x00\\x00\\x00\\x00SMITH"
}
for l in "${lists[@]}"; do
  { read_head 00 01 05 02 04; cat "$tmp/$l.list"; } >"$corpus/list_read/$l"
  { read_head 03 00 12 05 03; cat "$tmp/$l.list"; } >"$corpus/list_read/$l-counted"
done

# list_change: the head (change, flags, record, count, count mode), the plain
# record, then the list.
change_head() { # CHANGE FLAGS RECORD COUNT-MODE [FAILING-CALL]
  printf "\\x$1\\x$2\\x$3\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x$4\\x00\\x00\\x00\\x00\\x${5:-00}"
}
"$seed" plain "$tmp/smith.plain" "SMITH" "PLUMBER" "555-0199"
"$seed" plain "$tmp/first.plain" "AARON"
"$seed" plain "$tmp/control.plain" $'AB\x01C'
"$seed" plain "$tmp/baker.plain" "BAKER" "" "555-0100"
for l in several spaced controls deleted; do
  { change_head 00 00 00 00; cat "$tmp/smith.plain" "$tmp/$l.list"; } >"$corpus/list_change/$l-insert"
  { change_head 01 04 02 00; cat "$tmp/first.plain" "$tmp/$l.list"; } >"$corpus/list_change/$l-delete"
  { change_head 02 02 01 00; cat "$tmp/control.plain" "$tmp/$l.list"; } >"$corpus/list_change/$l-replace"
  { change_head 03 00 03 00; cat "$tmp/baker.plain" "$tmp/$l.list"; } >"$corpus/list_change/$l-rewrite"
  { change_head 04 00 00 00; cat "$tmp/first.plain" "$tmp/$l.list"; } >"$corpus/list_change/$l-reindex"
done
{ change_head 00 00 00 00; cat "$tmp/first.plain" "$tmp/blank.list"; } >"$corpus/list_change/blank-insert"
{ change_head 01 00 00 02; cat "$tmp/first.plain" "$tmp/tail.list"; } >"$corpus/list_change/tail-delete"
# With each call of the file layer failing in turn (flag 32), with EIO and
# with EINTR.
{ change_head 00 20 00 00; cat "$tmp/smith.plain" "$tmp/several.list"; } >"$corpus/list_change/several-insert-fail"
{ change_head 01 24 02 00 02; cat "$tmp/first.plain" "$tmp/several.list"; } >"$corpus/list_change/several-delete-fail"
{ change_head 02 20 01 00; cat "$tmp/control.plain" "$tmp/controls.list"; } >"$corpus/list_change/controls-replace-fail"
{ change_head 03 22 03 00; cat "$tmp/baker.plain" "$tmp/several.list"; } >"$corpus/list_change/several-rewrite-fail"
{ change_head 04 20 00 00; cat "$tmp/first.plain" "$tmp/several.list"; } >"$corpus/list_change/several-reindex-fail"

# CSV by qln export.
for l in "${lists[@]}"; do
  "$qln" export "$tmp/$l.list" >"$tmp/$l.csv"
done
for l in several spaced controls; do
  cp "$tmp/$l.csv" "$corpus/csv_read/$l"
done
# qln_import: the code page, the adds and deletes (0x7F and a number) that
# make the list to start from, then CSV.
{ printf '\x00'; cat "$tmp/several.csv"; } >"$corpus/qln_import/several-into-blank"
{ printf '\x00SMITH\x00ZED\x00ADAMS\x00\x00'; cat "$tmp/several.csv"; } >"$corpus/qln_import/several-into-list"
{ printf '\x00AB  Z\x00AB\x01C\x00\x00'; cat "$tmp/deleted.csv"; } >"$corpus/qln_import/into-controls"
{ printf '\x00SMITH\x00BAKER\x00ADAMS\x00\x7f1\x00\x00'; cat "$tmp/spaced.csv"; } >"$corpus/qln_import/after-delete"
{ printf '\x00'; cat "$tmp/one.csv"; } >"$corpus/qln_import/one"
# Cards, which import reads as well (not compared with adds).
"$qln" export --vcard "$tmp/several.list" >"$tmp/several.vcf"
{ printf '\x00'; cat "$tmp/several.vcf"; } >"$corpus/qln_import/several-cards"
# Each call of the import failing in turn.
{ printf '\x80SMITH\x00ZED\x00\x00'; cat "$tmp/several.csv"; } >"$corpus/qln_import/several-fail"
# Sorted in runs of a kilobyte and merged, the long values cut; and each call
# failing in turn, the runs' among them.
{ printf '\x60SMITH\x00ZED\x00ADAMS\x00\x00'; cat "$tmp/several.csv"; } >"$corpus/qln_import/several-runs-cut"
{ printf '\xa0SMITH\x00ZED\x00\x00'; cat "$tmp/several.csv"; } >"$corpus/qln_import/several-runs-fail"
# In Windows-932, where a cut to the name's width keeps whole characters.
locale=ja_JP.UTF-8
list kanji "A日日日日日日日日日日日日日日日日日日日日" "日本"
env LC_ALL="$locale" "$qln" export "$tmp/kanji.list" >"$tmp/kanji.csv"
locale=C.UTF-8
{ printf '\x02'; cat "$tmp/kanji.csv"; } >"$corpus/qln_import/double-byte"

# The catalogue and the preferences by their writers.
"$seed" catalogue "$tmp/two.cat" "Home" "/home/user/lists/home.qln" "Work List" "work.qln"
"$seed" catalogue "$tmp/empty-location.cat" "Home" "" "" "x.qln"
"$seed" catalogue "$tmp/long.cat" "Long" "/$(head -c 4095 /dev/zero | tr '\0' 'a')"
"$seed" prefs "$tmp/defaults.pref" YES CLOSE NO
"$seed" prefs "$tmp/other.pref" NO MINIMIZE YES
"$seed" prefs "$tmp/none.pref" YES NONE NO
for c in two empty-location long; do
  cp "$tmp/$c.cat" "$corpus/catalogue_file/$c"
  { printf '\x01\x07\x40\x00\x00\x00'; cat "$tmp/$c.cat"; } >"$corpus/text_lines/$c"
done
for p in defaults other none; do
  { printf '\x00'; cat "$tmp/$p.pref"; } >"$corpus/pref_file/$p"
  { printf '\x02\x01\x80\x03\x10\x00'; cat "$tmp/$p.pref"; } >"$corpus/text_lines/$p"
done

# The window-list messages.
"$seed" request "$corpus/window_protocol/message" 1 1025 0 0
"$seed" request "$corpus/window_protocol/foreground" 2 0 0 0
"$seed" request "$corpus/window_protocol/title" 3 0 -1 1
# The head of a message that carries 12 bytes (a path, say).
"$seed" request "$corpus/window_protocol/data" 4 1028 0 12
"$seed" value "$corpus/window_protocol/value" 1234
"$seed" title "$corpus/window_protocol/title-answer" "Quillon Phone Book"

find "$corpus" -type f | wc -l | sed 's/$/ seed inputs written/'
