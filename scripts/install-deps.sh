#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when
# they are all present.
set -euo pipefail
# SQLite is the peer the search benchmarks measure against. The last lines:
# the checkers of the installed tree (desktop entry, metainfo,
# manual page, bash completion), the reader of shell links the shortcut
# tests use, the desktop's opener of addresses, and the window managers
# (openbox, and xfwm4 for contrast) and X tools of the tests that drive the
# program in a real X server (xclip puts a text on the X clipboard to
# paste), the tracer of system calls (strace) that the durability tests
# watch the programs with, the maker of
# the XFS image on which the tests and benchmarks of block sharing run, the
# PDF readers and the independent vCard library and address books (khard,
# abook) that qln's print and vCard tests check against, the contacts servers
# (radicale, xandikos) and the second device (vdirsyncer) of the sync tests,
# the desktop's secret service client library that the sync keeps passwords
# with (QtKeychain), a system tray for the test of the companion's menu
# (trayer), and clang with its libFuzzer and sanitizer runtimes for the
# fuzzers (scripts/fuzz.sh), and the tools that make and check the Debian
# package (dpkg-shlibdeps finds its dependencies; lintian checks it), and the
# desktop's database of file types with GIO's reader of it, through which a
# file manager tells a list file.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev libgtest-dev libgmock-dev
          libbenchmark-dev libsqlite3-dev xvfb xauth fonts-liberation2 clang-format
          desktop-file-utils appstream man-db bash-completion
          liblnk-utils xdg-utils
          openbox xfwm4 xdotool x11-utils x11-xkb-utils xclip strace
          xfsprogs poppler-utils python3-vobject khard abook
          radicale xandikos vdirsyncer qtkeychain-qt6-dev trayer
          clang libclang-rt-dev
          dpkg-dev lintian shared-mime-info libglib2.0-bin)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
