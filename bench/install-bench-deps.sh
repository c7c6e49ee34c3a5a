#!/usr/bin/env bash
# Installs what the speed benchmark needs beyond the project's own packages
# (scripts/install-deps.sh): the peers it runs against and the tools that measure them.
# The photos are not installed: make-corpus.sh downloads their packages and unpacks them
# into its cache. Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # peers
  imagemagick graphicsmagick libvips-tools
  # the floor (djpeg | cjpeg) and the joiner of TIFF pages for the libvips run
  libjpeg-turbo-progs libtiff-tools
  # GNU time for the peak memory, python3 for the table and the corpus extraction
  time python3
)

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
