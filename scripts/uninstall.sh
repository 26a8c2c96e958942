#!/usr/bin/env bash
# Removes what "cmake --install build --prefix PREFIX" put in PREFIX, as the
# install's manifest there lists it (PREFIX/lib/quillon/install_manifest.txt).
# The lists, the catalogue ListDefs.dat and the preferences Pref.dat that the
# program keeps in its folder are never removed: a program folder that holds
# them stays.
#
#   scripts/uninstall.sh PREFIX
set -euo pipefail
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: scripts/uninstall.sh PREFIX" >&2
  exit 2
fi
prefix=$1
[ "$prefix" != / ] && prefix=${prefix%/}
program="$prefix/lib/quillon"
manifest="$program/install_manifest.txt"
if [ ! -f "$manifest" ]; then
  echo "uninstall.sh: no install of Quillon in $prefix: $manifest is missing" >&2
  exit 1
fi

# Every entry is checked before anything is removed: a name inside the
# prefix, and none of the files the program keeps.
entries=()
shopt -s nocasematch
while IFS= read -r entry || [ -n "$entry" ]; do
  case $entry in
  "" | /* | .. | ../* | */.. | */../*)
    echo "uninstall.sh: $manifest: \"$entry\" is no file inside $prefix; nothing removed" >&2
    exit 1
    ;;
  esac
  case ${entry##*/} in
  ListDefs.dat | Pref.dat | *.qln)
    echo "uninstall.sh: $manifest: \"$entry\" is a file of the user's; nothing removed" >&2
    exit 1
    ;;
  esac
  entries+=("$entry")
done < "$manifest"
shopt -u nocasematch

removed=0
for entry in "${entries[@]}"; do
  path="$prefix/$entry"
  if [ -L "$path" ] || [ -f "$path" ]; then
    rm -f -- "$path"
    removed=$((removed + 1))
  fi
done
rm -f -- "$manifest"
# The desktop's databases of the prefix forget the file type and the program.
if [ -d "$prefix/share/mime/packages" ] && command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime"
fi
if [ -d "$prefix/share/applications" ] && command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$prefix/share/applications"
fi
echo "Removed $removed files of Quillon from $prefix."
if rmdir -- "$program" 2>/dev/null; then
  :
elif [ -d "$program" ]; then
  echo "Kept $program/: it holds the lists, the catalogue or the preferences."
fi
