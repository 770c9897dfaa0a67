#!/usr/bin/env bash
# Installs from Debian's packages what Zedix needs and this machine lacks:
#   install-deps.sh        what building and running the programs need (scripts/run.sh)
#   install-deps.sh test   that, and what the tests, the benchmarks and the package's
#                          checks need (scripts/test.sh)
# Safe to run again: it only installs what is missing. apt waits up to ten minutes
# for another apt or dpkg on the machine to finish instead of failing.
set -euo pipefail

case "${1:-run}" in
  run) with_tests=0 ;;
  test) with_tests=1 ;;
  *) echo "usage: install-deps.sh [run|test]" >&2; exit 2 ;;
esac

# Building and running: the compiler and CMake, GTK 2 (it brings cairo, Pango and
# GLib), the fonts of the window, GLib's French texts (zedix-bilan's help), and
# what CPack needs to make the package (dpkg-dev comes with build-essential).
packages=(
  build-essential cmake pkg-config file
  libgtk2.0-dev
  fonts-unfonts-core fonts-liberation
  libglib2.0-data
)

# The tests: GoogleTest and the benchmarks' library; a virtual X server, input and
# screenshots; the accessibility bus that the end-to-end tests read; sped-up clocks;
# the French locale; the package's validators; a browser for the report's page.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick dbus dbus-x11
  at-spi2-core libatk-adaptor libgail-common python3-pyatspi python3-xlib
  faketime libfaketime locales time
  # many writers on one pupil through a FUSE mount, whose locks the plain folder beside it does not see
  bindfs fuse3
  # a class folder on a network share: an ssh server of the test's own, two sshfs mounts of it,
  # writers in namespaces of their own (unshare), the share's added delay (tc netem)
  openssh-server openssh-client sshfs util-linux iproute2
  man-db desktop-file-utils appstream lintian
  python3-gi gir1.2-gdkpixbuf-2.0 librsvg2-common
  # the report's pages printed by a browser, their PDF read back (pdfinfo, pdftotext)
  chromium poppler-utils
)
if [ "$with_tests" -eq 1 ]; then packages+=("${test_packages[@]}"); fi

apt_get() { as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "install-deps.sh: packages are missing; run it as root, or install sudo" >&2
    exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_get update -q
  apt_get install -y -q "${missing[@]}"
fi

# The pupil list is sorted by the locale's collation; the tests check it under French.
if [ "$with_tests" -eq 1 ] && ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  as_root sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
