#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and benchmark.
# Idempotent: when everything is present it only checks and returns.
#   scripts/install-deps.sh           build and test dependencies
#   scripts/install-deps.sh --bench   also the peers and photos the benchmark compares against
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  # libraries
  qt6-base-dev libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev libtiff-dev
  libgif-dev libwebp-dev libraw-dev libexif-dev libmagick++-6.q16-dev
  # tests: framework, display-less runs, fonts for text rendering
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-liberation
  # runs of the window under a display, driven through the accessibility bus and, for drags,
  # the mouse
  dbus-x11 at-spi2-core python3-pyatspi xdotool
  # independent checkers that tests read our output files with
  imagemagick libtiff-tools poppler-utils libimage-exiftool-perl
  # the layer check of the test command, and the benchmark's table
  python3
  # the icons drawn at build time; the checks of the installed desktop entry, AppStream
  # description, MIME types and manual page; the Debian package's library dependencies
  librsvg2-bin desktop-file-utils appstream shared-mime-info man-db groff-base dpkg-dev
)
if [[ "${1:-}" == "--bench" ]]; then
  # the peers, the floor (djpeg | cjpeg), GNU time for peak memory
  packages+=(graphicsmagick libvips-tools libjpeg-turbo-progs hyperfine time)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if (( ${#missing[@]} == 0 )); then
  exit 0
fi

sudo_cmd=()
if (( EUID != 0 )); then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
