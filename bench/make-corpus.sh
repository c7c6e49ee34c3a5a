#!/usr/bin/env bash
# Builds the benchmark corpus: real photographs of 8 megapixels or more, all JPEG, taken from
# Debian's wallpaper packages. The packages are fetched with `apt-get download` and unpacked
# into a cache (nothing is installed), so later runs only copy the photos again.
#
#   bench/make-corpus.sh DIR               every photo of the list below, under its own name
#   bench/make-corpus.sh --count N DIR     N files: the photos in turn, repeated as often as
#                                          needed (--count 200 for the peak-memory run,
#                                          --count 5 for a quick check)
#   bench/make-corpus.sh --camera DIR      the camera-size set (see camera_photos below)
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

# The camera-size set: the sizes ordinary cameras write (12 MP 4:3, 8 MP 4:3, 24 MP 3:2, and two
# upright), which the wallpapers above are not. Each is made from one of the photos above:
# a crop at the photo's own pixels where the photo is large enough, so its detail is the
# camera's; for 24 MP the photo is cropped to 3:2 and enlarged (Lanczos, 1.2 to 1.6 times).
# Every one then gets Gaussian noise of a few levels: the grain of a camera's sensor, which
# the wallpapers lost to noise reduction and enlarging smooths away, and the detail that is
# hardest to shrink without aliasing. All are encoded as cameras do: quality 92, chroma
# subsampled 4:2:0 (cjpeg's default).
#   name in the set|photo|crop (centred, in the photo's pixels)|final size
camera_photos=(
  "cam12_dragonfly.jpg|Dragonfly_by_Bolly.jpg|4000x3000|4000x3000"
  "cam12_kleiber.jpg|Kleiber_by_Lukas_Baubkus.jpg|4000x3000|4000x3000"
  "cam12_sea_upright.jpg|Infinite-Sea_by_Aury88.jpg|3000x4000|3000x4000"
  "cam08_bridge.jpg|Bridge_by_Sander_Klootwijk.jpg|3264x2448|3264x2448"
  "cam08_sunset.jpg|sunset_by_Aitzol_Berasategi.jpg|3264x2448|3264x2448"
  "cam08_seeding.jpg|seeding_by_Clements_Engelhardt.jpg|3264x2448|3264x2448"
  "cam08_wine_upright.jpg|Wine_by_Jakkub_Mede.jpg|2448x3264|2448x3264"
  "cam24_kleiber.jpg|Kleiber_by_Lukas_Baubkus.jpg|5087x3391|6000x4000"
  "cam24_sunset.jpg|sunset_by_Aitzol_Berasategi.jpg|4272x2848|6000x4000"
  "cam24_seeding.jpg|seeding_by_Clements_Engelhardt.jpg|4482x2988|6000x4000"
  "cam24_dragonfly.jpg|Dragonfly_by_Bolly.jpg|4224x2816|6000x4000"
)

usage() {
  echo "usage: $0 [--count N | --camera] DIR" >&2
  exit 2
}

count=0
camera=false
while (( $# > 0 )); do
  case $1 in
    --count) [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage; count=$2; shift 2 ;;
    --camera) camera=true; shift ;;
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

# Made once into the cache, like the photos: the enlarging and the encoding take a minute.
make_camera_photos() {
  local made=$cache/camera entry name photo crop size seed=0
  rm -rf "$made"
  mkdir -p "$made"
  for entry in "${camera_photos[@]}"; do
    IFS='|' read -r name photo crop size <<< "$entry"
    seed=$((seed + 1))
    convert "$photos/$photo" -gravity center -crop "$crop+0+0" +repage -filter Lanczos -resize "$size!" \
        -seed "$seed" -attenuate 0.2 +noise Gaussian ppm:- |
      cjpeg -quality 92 -sample 2x2 > "$made/$name"
    printf '%s\t%s\tfrom %s, crop %s\n' "$name" "$size" "$photo" "$crop" >> "$made/SOURCES.partial"
  done
  mv "$made/SOURCES.partial" "$made/SOURCES.txt"
}

if [[ ! -s $manifest ]]; then
  download_packages
  extract_photos
fi

if $camera; then
  # A changed list makes the set anew.
  stamp=$(printf '%s\n' "${camera_photos[@]}" | md5sum)
  if [[ $(cat "$cache/camera/.list" 2>/dev/null) != "$stamp" ]]; then
    make_camera_photos
    echo "$stamp" > "$cache/camera/.list"
  fi
  mkdir -p "$dest"
  find "$dest" -maxdepth 1 -name '*.jpg' -delete
  cp "$cache/camera"/*.jpg "$dest/"
  echo "Camera-size corpus: ${#camera_photos[@]} files in $dest (name, size, made from):"
  awk -F'\t' '{ printf "  %-24s %-10s %s\n", $1, $2, $3 }' "$cache/camera/SOURCES.txt"
  exit 0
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
