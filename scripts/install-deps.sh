#!/usr/bin/env bash
# Installs from Debian's packages whatever building, running and testing Zedix
# needs and this machine lacks. Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtk2.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-unfonts-core fonts-liberation
  xvfb xauth xdotool imagemagick dbus dbus-x11
  at-spi2-core libatk-adaptor libgail-common python3-pyatspi python3-xlib
  faketime libfaketime locales time
  # many writers on one pupil through a FUSE mount, whose locks the plain folder beside it does not see
  bindfs fuse3
  # the package: built by cpack (dpkg-shlibdeps, file), checked by its validators
  dpkg-dev file man-db desktop-file-utils appstream lintian
  python3-gi gir1.2-gdkpixbuf-2.0 librsvg2-common
  # zedix-bilan: GLib's French texts; its page rendered in a real browser by the tests
  chromium libglib2.0-data
)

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
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

# The pupil list is sorted by the locale's collation; the tests check it under French.
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  as_root sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
