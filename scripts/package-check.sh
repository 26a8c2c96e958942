#!/usr/bin/env bash
# Makes the Debian package from the build in build/ (as the README says),
# installs it on this machine with dpkg, starts the installed program as an
# ordinary user, then removes the package with apt-get and checks that none
# of its files is left. CI runs it after the tests; it needs the superuser
# (through sudo when not root).
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if dpkg-query -W -f='${Status}' quillon 2>/dev/null | grep -q "install ok installed"; then
  echo "package-check: the package quillon is installed already; remove it first" >&2
  exit 1
fi
(cd build && cpack -G DEB)
deb=$(ls build/quillon_*.deb)
work=$(mktemp -d)
# A check that stops half-way leaves no package installed behind it.
cleanup() {
  if dpkg-query -W -f='${Status}' quillon 2>/dev/null | grep -q "install ok installed"; then
    $sudo apt-get remove -y -qq quillon >/dev/null || true
  fi
  $sudo rm -rf "$work"
}
trap cleanup EXIT

$sudo dpkg -i "$deb"
dpkg-query -L quillon > "$work/files"
for p in /usr/bin/quillon /usr/bin/qln /usr/lib/quillon/Quillon.exe; do
  [ -x "$p" ] || { echo "package-check: $p is not installed" >&2; exit 1; }
done
qln --version

# An ordinary user (nobody) starts the program installed for everyone: it
# cannot write in /usr/lib/quillon/ and keeps its files in its data folder.
home="$work/home"
mkdir -p "$home"
chmod 755 "$work"
$sudo chown 65534:65534 "$home"
$sudo setpriv --reuid=65534 --regid=65534 --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
  timeout 10 /usr/bin/quillon > "$work/program.log" 2>&1 &
program=$!
for _ in $(seq 100); do
  [ -e "$home/.local/share/quillon/ListDefs.dat" ] && break
  sleep 0.1
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
if [ ! -e "$home/.local/share/quillon/ListDefs.dat" ]; then
  echo "package-check: the program made no catalogue in the user's data folder" >&2
  cat "$work/program.log" >&2
  exit 1
fi
# The programs and the parts of qln (qln-print, qln-sync) are all it may hold.
if [ -n "$(ls -A /usr/lib/quillon | grep -v -x -e Quillon.exe -e VivazidAverera.exe -e qln -e 'qln-[a-z]*')" ]; then
  echo "package-check: the program wrote into /usr/lib/quillon/" >&2
  exit 1
fi

$sudo apt-get remove -y -qq quillon
if dpkg-query -W -f='${Status}' quillon 2>/dev/null | grep -q -v "not-installed"; then
  echo "package-check: dpkg still knows quillon: $(dpkg-query -W -f='${Status}' quillon)" >&2
  exit 1
fi
left=0
while read -r path; do
  # The folders that other packages share (/usr, /usr/share/icons, ...) stay.
  if [ -e "$path" ] && [ ! -d "$path" ] || [ -L "$path" ]; then
    echo "package-check: left behind: $path" >&2
    left=1
  fi
done < "$work/files"
for dir in /usr/lib/quillon /usr/share/doc/quillon; do
  [ -e "$dir" ] && { echo "package-check: left behind: $dir" >&2; left=1; }
done
exit $left
