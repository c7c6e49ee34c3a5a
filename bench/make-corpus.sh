#!/usr/bin/env bash
# Builds the benchmark corpus: real photographs of 8 megapixels or more, all JPEG, taken from
# Debian's wallpaper packages. The packages are fetched with `apt-get download` and unpacked
# into a cache (nothing is installed), so later runs only copy the photos again.
#
#   bench/make-corpus.sh DIR               every photo of the list below, under its own name
#   bench/make-corpus.sh --count N DIR     N files: the photos in turn, repeated as often as
#                                          needed (--count 200 for the peak-memory run,
#                                          --count 5 for a quick check)
#
# The cache is $VELMOZ_BENCH_CACHE, by default build-bench/bench-cache in the repository.
# DIR holds plain copies, so no tool can ever write through a link into the cache; its other
# *.jpg files are removed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${VELMOZ_BENCH_CACHE:-$here/../build-bench/bench-cache}

# package|path inside the package|name in the corpus
# Only photographs: the packages also hold drawings and renders, left out on purpose.
# Enlightenment keeps each background as a theme file with the photo at several sizes; the
# largest stream (3840 x 2160) is copied out byte for byte, not re-encoded.
sources=(
  "lomiri-wallpapers-16.04|usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg|Bridge_by_Sander_Klootwijk.jpg"
  "lomiri-wallpapers-16.04|usr/share/backgrounds/Dragonfly_by_Bolly.jpg|Dragonfly_by_Bolly.jpg"
  "lomiri-wallpapers-16.04|usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg|Wine_by_Jakkub_Mede.jpg"
  "lomiri-wallpapers-16.04|usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg|seeding_by_Clements_Engelhardt.jpg"
  "lomiri-wallpapers-16.04|usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg|sunset_by_Aitzol_Berasategi.jpg"
  "lomiri-wallpapers-20.04|usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg|Kleiber_by_Lukas_Baubkus.jpg"
  "lomiri-wallpapers-20.04|usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg|Infinite-Sea_by_Aury88.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Bamboo.edj|Bamboo.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Foggy-Trees.edj|Foggy-Trees.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/God-Rays.edj|God-Rays.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Green-Maple.edj|Green-Maple.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Lichen-Branches.edj|Lichen-Branches.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Mountain.edj|Mountain.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Peaks.edj|Peaks.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Red-Maple.edj|Red-Maple.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Snow-Trees.edj|Snow-Trees.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Spruce-Needles.edj|Spruce-Needles.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Sunset-Clouds.edj|Sunset-Clouds.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/White-Flower.edj|White-Flower.jpg"
  "enlightenment-data|usr/share/enlightenment/data/backgrounds/Yellow-Flower.edj|Yellow-Flower.jpg"
)
min_pixels=8000000

usage() {
  echo "usage: $0 [--count N] DIR" >&2
  exit 2
}

count=0
while (( $# > 0 )); do
  case $1 in
    --count) [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage; count=$2; shift 2 ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) break ;;
  esac
done
(( $# == 1 )) || usage
dest=$1

photos=$cache/photos
manifest=$photos/SOURCES.txt

source_packages() {
  printf '%s\n' "${sources[@]}" | cut -d'|' -f1 | sort -u
}

download_packages() {
  local debs=$cache/debs packages
  packages=$(source_packages)
  mkdir -p "$debs"
  # shellcheck disable=SC2086 # one word per package
  if ! (cd "$debs" && apt-get download -qq $packages 2>/dev/null); then
    echo "Package lists missing or stale; running apt-get update" >&2
    if (( EUID == 0 )); then apt-get update -qq; else sudo apt-get update -qq; fi
    # shellcheck disable=SC2086
    (cd "$debs" && apt-get download -qq $packages)
  fi
}

# The newest downloaded version of a package.
deb_of() {
  local found=("$cache/debs/${1}_"*.deb)
  echo "${found[-1]}"
}

extract_photos() {
  local unpacked=$cache/unpacked entry package path paths name deb width height
  rm -rf "$unpacked" "$photos"
  mkdir -p "$unpacked" "$photos"
  # One pass over each package with every file it gives: unpacking is the slow part
  # (enlightenment-data is 400 MB), and only the listed files are written.
  for package in $(source_packages); do
    mapfile -t paths < <(printf '%s\n' "${sources[@]}" | awk -F'|' -v p="$package" '$1 == p { print "./" $2 }')
    dpkg-deb --fsys-tarfile "$(deb_of "$package")" | tar -x -C "$unpacked" "${paths[@]}"
  done
  : > "$manifest.partial"
  for entry in "${sources[@]}"; do
    IFS='|' read -r package path name <<< "$entry"
    if [[ $path == *.edj ]]; then
      python3 "$here/jpeg_streams.py" carve-largest "$unpacked/$path" "$photos/$name"
    else
      cp "$unpacked/$path" "$photos/$name"
    fi
    read -r width height _ < <(python3 "$here/jpeg_streams.py" dims "$photos/$name")
    if (( width * height < min_pixels )); then
      echo "$package: /$path is only ${width}x${height}, under 8 megapixels" >&2
      exit 1
    fi
    deb=$(deb_of "$package")
    printf '%s\t%sx%s\t%s %s\t/%s\n' "$name" "$width" "$height" "$package" \
      "$(dpkg-deb -f "$deb" Version)" "$path" >> "$manifest.partial"
  done
  # The photos are all the cache needs from now on.
  rm -rf "$unpacked" "$cache/debs"
  # Written last: a cache without it is incomplete and gets rebuilt.
  mv "$manifest.partial" "$manifest"
}

if [[ ! -s $manifest ]]; then
  download_packages
  extract_photos
fi

mapfile -t names < <(cut -f1 "$manifest")
total=${#names[@]}
(( count > 0 )) || count=$total
# A folder made before from the same photos is kept as it is: copying 200 photos again on
# every run would only slow the benchmark down.
stamp="$count $(md5sum < "$manifest")"
if [[ $(cat "$dest/.corpus" 2>/dev/null) != "$stamp" ]]; then
  mkdir -p "$dest"
  rm -f "$dest/.corpus"
  find "$dest" -maxdepth 1 -name '*.jpg' -delete
  for (( i = 0; i < count; ++i )); do
    name=${names[i % total]}
    if (( count > total )); then
      # Repeats need names of their own: every tool names its outputs after the source.
      cp "$photos/$name" "$dest/$(printf '%03d' "$i")_$name"
    else
      cp "$photos/$name" "$dest/$name"
    fi
  done
  echo "$stamp" > "$dest/.corpus"
fi

echo "Corpus: $count files in $dest, from $total photos (name, size, package, file in it):"
awk -F'\t' '{ printf "  %-36s %-10s %-42s %s\n", $1, $2, $3, $4 }' "$manifest"
