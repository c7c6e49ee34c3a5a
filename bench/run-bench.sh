#!/usr/bin/env bash
# Speed benchmark: velmoz-batch against ImageMagick, GraphicsMagick and libvips on real photos.
#
#   bench/run-bench.sh [--rounds N] [--quick]
#
# Installs what it needs, builds velmoz-batch in Release (build-bench), makes the corpus (cached
# in build-bench/bench-cache), then runs every job with every tool side by side: each round runs
# every tool of a job once, in an order rotated from round to round, so that a slow spell of a
# shared machine falls on all tools alike. It prints, per job and tool, the median wall time
# over the rounds, the peak memory (largest resident set of any one process, over the rounds),
# the ratio to velmoz-batch's median and the output size. Single times are never shown.
#
#   --rounds N   rounds per job (default 5: about 20 minutes on 2 cores)
#   --quick      one round on 5 photos, to check the script itself; its figures mean little
#
# Work files (outputs of the last round, logs, raw runs) go to build-bench/bench-work, or to
# $VELMOZ_BENCH_WORK.

# The Jn_tools arrays are read through a nameref, which shellcheck cannot follow.
# shellcheck disable=SC2034
set -euo pipefail
export LC_ALL=C # decimal points in EPOCHREALTIME and in the tools' output

self=$(realpath "${BASH_SOURCE[0]}")
here=$(dirname "$self")
repo=$(dirname "$here")
build=$repo/build-bench
velmoz=$build/bin/velmoz-batch
work=${VELMOZ_BENCH_WORK:-$build/bench-work}

# Jobs ---------------------------------------------------------------------------------------
# Each job is a function run as `job_Jn TOOL OUT SRC`: it converts every photo of SRC into the
# empty folder OUT with the named tool. Its tools and title are declared above it.

declare -A title notes
box=1024x768
hint=2048x1536 # shrink-on-load hint for ImageMagick and GraphicsMagick: about twice the box

title[J1]="JPEG -> JPEG, fit into $box, quality 80"
J1_tools=(
  "velmoz-batch"
  "mogrify"
  "mogrify -define jpeg:size=$hint"
  "gm mogrify"
  "gm mogrify -size $hint"
  "vipsthumbnail"
  "vipsthumbnail, 2 processes"
  "floor: djpeg | cjpeg, 2 processes"
)
notes["J1|vipsthumbnail, 2 processes"]="the files in two halves, run in parallel"
notes["J1|floor: djpeg | cjpeg, 2 processes"]="no resampling: each file decoded at the smallest 1/N scale still covering the box"
job_J1() {
  local tool=$1 out=$2 src=$3
  case $tool in
    "velmoz-batch") "$velmoz" -q -o "$out" -f jpg --size "$box" --quality 80 "$src"/*.jpg ;;
    "mogrify") mogrify -path "$out" -resize "$box" -quality 80 "$src"/*.jpg ;;
    "mogrify -define jpeg:size=$hint")
      mogrify -define jpeg:size="$hint" -path "$out" -resize "$box" -quality 80 "$src"/*.jpg ;;
    # GraphicsMagick appends the source path to -output-directory: run it from the source.
    "gm mogrify") (cd "$src" && gm mogrify -output-directory "$out" -resize "$box" -quality 80 ./*.jpg) ;;
    "gm mogrify -size $hint")
      (cd "$src" && gm mogrify -size "$hint" -output-directory "$out" -resize "$box" -quality 80 ./*.jpg) ;;
    "vipsthumbnail") vipsthumbnail --size "$box" -o "$out/%s.jpg[Q=80]" "$src"/*.jpg ;;
    "vipsthumbnail, 2 processes")
      in_two_halves "$src" vipsthumbnail --size "$box" -o "$out/%s.jpg[Q=80]" ;;
    "floor: djpeg | cjpeg, 2 processes")
      # The scale of each file is worked out before the timing (scales.txt: "N path").
      # shellcheck disable=SC2016 # expanded by sh, per file
      OUT=$out xargs -P 2 -L 1 sh -c 'djpeg -scale "1/$0" "$1" | cjpeg -quality 80 > "$OUT/${1##*/}"' \
        < "$src.scales" ;;
    *) unknown_tool J1 "$tool" ;;
  esac
}

title[J2]="JPEG -> PNG, fit into $box"
J2_tools=(
  "velmoz-batch"
  "velmoz-batch --no-shrink-on-load"
  "vipsthumbnail"
  "mogrify -define jpeg:size=$hint"
  "gm mogrify -size $hint"
)
notes["J2|velmoz-batch --no-shrink-on-load"]="every JPEG decoded at full size"
job_J2() {
  local tool=$1 out=$2 src=$3
  case $tool in
    "velmoz-batch") "$velmoz" -q -o "$out" -f png --size "$box" "$src"/*.jpg ;;
    "velmoz-batch --no-shrink-on-load")
      "$velmoz" -q --no-shrink-on-load -o "$out" -f png --size "$box" "$src"/*.jpg ;;
    "vipsthumbnail") vipsthumbnail --size "$box" -o "$out/%s.png" "$src"/*.jpg ;;
    "mogrify -define jpeg:size=$hint")
      mogrify -define jpeg:size="$hint" -format png -path "$out" -resize "$box" "$src"/*.jpg ;;
    "gm mogrify -size $hint")
      (cd "$src" && gm mogrify -size "$hint" -format png -output-directory "$out" -resize "$box" ./*.jpg) ;;
    *) unknown_tool J2 "$tool" ;;
  esac
}

title[J3]="JPEG -> JPEG at the original size, quality 80"
J3_tools=("velmoz-batch" "vips copy" "mogrify" "gm mogrify")
notes["J3|vips copy"]="one process per file"
job_J3() {
  local tool=$1 out=$2 src=$3 f
  case $tool in
    "velmoz-batch") "$velmoz" -q -o "$out" -f jpg --quality 80 "$src"/*.jpg ;;
    "vips copy") for f in "$src"/*.jpg; do vips copy "$f" "$out/${f##*/}[Q=80]"; done ;;
    "mogrify") mogrify -path "$out" -quality 80 "$src"/*.jpg ;;
    "gm mogrify") (cd "$src" && gm mogrify -output-directory "$out" -quality 80 ./*.jpg) ;;
    *) unknown_tool J3 "$tool" ;;
  esac
}

# ImageMagick reads every picture of a convert before the first -resize; Debian's policy caps its
# pixel cache at 256 MiB (1 GiB on disk), too little for the photos at full size. Resizing each
# picture as it is read ("file[WxH]") keeps it within the policy.
resized_on_read="each photo resized as read (file[WxH]) to stay within Debian's ImageMagick memory policy"

title[J4]="JPEG -> one multi-page LZW TIFF, fit into $box"
J4_tools=("velmoz-batch" "vipsthumbnail + tiffcp" "convert, resized on read" "gm convert -size $hint")
notes["J4|vipsthumbnail + tiffcp"]="pages as plain TIFF files, joined and LZW-compressed by tiffcp -c lzw"
notes["J4|convert, resized on read"]=$resized_on_read
job_J4() {
  local tool=$1 out=$2 src=$3
  case $tool in
    "velmoz-batch") "$velmoz" -q -o "$out" -f tif --one-document album --size "$box" "$src"/*.jpg ;;
    "vipsthumbnail + tiffcp")
      mkdir -p "$out.pages"
      vipsthumbnail --size "$box" -o "$out.pages/%s.tif" "$src"/*.jpg
      tiffcp -c lzw "$out.pages"/*.tif "$out/album.tif" ;;
    "convert, resized on read")
      convert -define jpeg:size="$hint" "$src/*.jpg[$box]" -compress LZW "$out/album.tif" ;;
    "gm convert -size $hint")
      gm convert -size "$hint" "$src"/*.jpg -resize "$box" -compress LZW "$out/album.tif" ;;
    *) unknown_tool J4 "$tool" ;;
  esac
}

title[J5]="JPEG -> one animated GIF, fit into 640x480"
J5_tools=("velmoz-batch" "gm convert -size 1280x960" "convert, resized on read")
notes["J5|convert, resized on read"]=$resized_on_read
job_J5() {
  local tool=$1 out=$2 src=$3
  case $tool in
    "velmoz-batch") "$velmoz" -q -o "$out" -f gif --one-document anim --size 640x480 "$src"/*.jpg ;;
    "gm convert -size 1280x960")
      gm convert -size 1280x960 "$src"/*.jpg -resize 640x480 -delay 10 "$out/anim.gif" ;;
    "convert, resized on read")
      convert -define jpeg:size=1280x960 "$src/*.jpg[640x480]" -delay 10 "$out/anim.gif" ;;
    *) unknown_tool J5 "$tool" ;;
  esac
}

title[J6]="JPEG -> one PDF, a page per photo, JPEG page compression"
J6_tools=("velmoz-batch" "gm convert" "convert")
job_J6() {
  local tool=$1 out=$2 src=$3
  case $tool in
    "velmoz-batch") "$velmoz" -q -o "$out" -f pdf --one-document album --compression 4 "$src"/*.jpg ;;
    "gm convert") gm convert "$src"/*.jpg -compress JPEG "$out/album.pdf" ;;
    "convert") convert "$src"/*.jpg -compress JPEG "$out/album.pdf" ;;
    *) unknown_tool J6 "$tool" ;;
  esac
}

# The same conversion as J1 on many more files: memory that grows with the batch shows here.
title[M]="peak memory: J1 on the many-file corpus (the photos repeated; 200 files, 10 with --quick)"
M_tools=("velmoz-batch" "vipsthumbnail")
job_M() { job_J1 "$@"; }

# J1 again on photos of the sizes cameras write (12, 8 and 24 MP), where the choice of the
# shrink-on-load scale matters most: see make-corpus.sh --camera.
title[C]="J1 on the camera-size set (12 MP 4:3, 8 MP 4:3, 24 MP 3:2)"
C_tools=("velmoz-batch" "vipsthumbnail" "vipsthumbnail, 2 processes" "floor: djpeg | cjpeg, 2 processes")
notes["C|vipsthumbnail, 2 processes"]=${notes["J1|vipsthumbnail, 2 processes"]}
notes["C|floor: djpeg | cjpeg, 2 processes"]=${notes["J1|floor: djpeg | cjpeg, 2 processes"]}
job_C() { job_J1 "$@"; }

jobs=(J1 C J2 J3 J4 J5 J6 M)

in_two_halves() {
  local src=$1 first second status=0
  shift
  local files=("$src"/*.jpg)
  local half=$(((${#files[@]} + 1) / 2))
  "$@" "${files[@]:0:half}" & first=$!
  "$@" "${files[@]:half}" & second=$!
  wait "$first" || status=1
  wait "$second" || status=1
  return "$status"
}

unknown_tool() {
  echo "job $1 has no tool '$2'" >&2
  exit 2
}

# Measuring ----------------------------------------------------------------------------------

slug() { tr -c 'A-Za-z0-9.=\n-' '_' <<< "$1"; }

# Runs one tool of a job once and appends a line to the runs file. The tool runs in a fresh
# bash under GNU time: %M is the largest resident set of that process and of every process it
# waited for, so a pipe or two parallel halves count by their largest process.
measure() {
  local job=$1 tool=$2 round=$3 src=$4
  local out log start end micros peak bytes files status=ok
  out=$work/out/$job/$(slug "$tool")
  log=$work/logs/$job-$(slug "$tool")-round$round.log
  rm -rf "$out" "$out.pages"
  mkdir -p "$out"
  start=${EPOCHREALTIME/./}
  if ! /usr/bin/time -f %M -o "$work/peak" "$BASH" "$self" --run "$job" "$tool" "$out" "$src" \
      > "$log" 2>&1; then
    status=failed
    echo "  $job '$tool' failed in round $round; see $log" >&2
  fi
  end=${EPOCHREALTIME/./}
  micros=$((end - start))
  peak=$(tail -n 1 "$work/peak")
  bytes=$(find "$out" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  files=$(find "$out" -type f | wc -l)
  if [[ $status == ok && $files != "$(expected_outputs "$job" "$src")" ]]; then
    status=failed
    echo "  $job '$tool' wrote $files files in round $round; see $out" >&2
  fi
  printf '%s\t%s\t%s\t%d.%06d\t%s\t%s\t%s\t%s\n' "$job" "$tool" "$round" \
    $((micros / 1000000)) $((micros % 1000000)) "$peak" "$bytes" "$status" \
    "${notes[$job|$tool]:-}" >> "$runs"
}

skip() {
  local job=$1 tool=$2 reason=$3
  printf '%s\t%s\t0\t0\t0\t0\tskipped\t%s\n' "$job" "$tool" "$reason" >> "$runs"
}

run_rounds() {
  local rounds=$1 round job tool order
  for ((round = 1; round <= rounds; ++round)); do
    for job in "${jobs[@]}"; do
      mapfile -t order < <(rotated_tools "$job" "$round")
      printf 'round %d/%d, %s:' "$round" "$rounds" "$job" >&2
      printf ' [%s]' "${order[@]}" >&2
      echo >&2
      for tool in "${order[@]}"; do
        measure "$job" "$tool" "$round" "$(source_of "$job")"
      done
    done
  done
}

# The tools of a job, one a line, in the order of the given round: round r starts r - 1 places on.
rotated_tools() {
  local -n tools=${1}_tools
  local k=${#tools[@]} i
  for ((i = 0; i < k; ++i)); do
    echo "${tools[(i + $2 - 1) % k]}"
  done
}

# A tool that exits with 0 but leaves files out must not pass for fast.
expected_outputs() {
  case $1 in
    J4 | J5 | J6) echo 1 ;;
    *) find "$2" -maxdepth 1 -name '*.jpg' | wc -l ;;
  esac
}

source_of() {
  case $1 in
    M) echo "$work/corpus-many" ;;
    C) echo "$work/corpus-camera" ;;
    *) echo "$work/corpus" ;;
  esac
}

# Tools that cannot run here get a row that says why, instead of a failure in every round.
drop_tools_that_cannot_run() {
  if ! has_no_shrink_on_load; then
    drop_tool J2 "velmoz-batch --no-shrink-on-load" "this velmoz-batch has no --no-shrink-on-load"
  fi
  if ! convert rose: "pdf:$work/probe.pdf" 2> /dev/null; then
    drop_tool J6 "convert" "not run: Debian's ImageMagick policy blocks the PDF coder"
  fi
  rm -f "$work/probe.pdf"
}

# Not `--help | grep -q`: grep stops reading early, and under pipefail the broken pipe reads
# as a missing option.
has_no_shrink_on_load() {
  [[ $("$velmoz" --help) == *--no-shrink-on-load* ]]
}

drop_tool() {
  local job=$1 tool=$2 reason=$3 kept=() t
  local -n tools=${job}_tools
  for t in "${tools[@]}"; do
    [[ $t == "$tool" ]] || kept+=("$t")
  done
  tools=("${kept[@]}")
  skip "$job" "$tool" "$reason"
}

# The quality check ----------------------------------------------------------------------------

# J1's outputs with and without shrink-on-load, per photo set: shrink_on_load_bench runs the job
# both ways on its own (the timed rounds are not touched) and reads the outputs back with libjpeg.
j1_shrink_on_load_difference() {
  echo "Shrink-on-load, J1 with against without (mean absolute difference of the JPEG outputs):"
  "$build/bench/shrink_on_load_bench" "$work/corpus" "$work/corpus-camera" | sed 's/^/  /'
}

# Mean absolute difference per channel between J2's outputs with and without shrink-on-load,
# from the last round, in levels of 255.
shrink_on_load_difference() {
  local with without
  with=$work/out/J2/$(slug "velmoz-batch")
  without=$work/out/J2/$(slug "velmoz-batch --no-shrink-on-load")
  printf 'Shrink-on-load, J2 with against without --no-shrink-on-load: '
  if ! has_no_shrink_on_load; then
    echo "n/a (this velmoz-batch has no --no-shrink-on-load)"
    return
  fi
  local f metric levels=()
  for f in "$with"/*.png; do
    # compare prints "ABSOLUTE (NORMALISED)" on standard error and exits 1 when they differ.
    metric=$(compare -metric MAE "$f" "$without/${f##*/}" null: 2>&1 || true)
    if [[ ! $metric =~ \(([0-9.e+-]+)\)$ ]]; then
      echo "n/a (${f##*/}: $metric)"
      return
    fi
    levels+=("${BASH_REMATCH[1]}")
  done
  printf '%s\n' "${levels[@]}" | awk '
    { level = $1 * 255; sum += level; if (level > max) max = level; if (level > 0) differ++ }
    END { printf "mean absolute difference %.3f levels of 255 per channel over %d photos " \
                 "(largest %.3f; %d photos differ, the others are decoded at full size either way)\n",
                 sum / NR, NR, max, differ }'
}

# Setting up ----------------------------------------------------------------------------------

step() { printf '\n== %s\n' "$*" >&2; }

install_deps() {
  step "Dependencies"
  "$repo/scripts/install-deps.sh" --bench
}

build_velmoz() {
  step "Building velmoz-batch (Release) in $build"
  if ! { cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DVELMOZ_BUILD_TESTS=OFF -DVELMOZ_BUILD_BENCH=ON &&
         ninja -C "$build" velmoz-batch shrink_on_load_bench; } > "$work/build.log" 2>&1; then
    tail -n 30 "$work/build.log" >&2
    echo "The build failed; the whole log is $work/build.log" >&2
    exit 1
  fi
}

make_corpora() {
  local photos=$1 many=$2
  step "Corpus"
  if ((photos > 0)); then
    "$here/make-corpus.sh" --count "$photos" "$work/corpus" >&2
  else
    "$here/make-corpus.sh" "$work/corpus" >&2
  fi
  "$here/make-corpus.sh" --count "$many" "$work/corpus-many" > /dev/null
  "$here/make-corpus.sh" --camera "$work/corpus-camera" >&2
  python3 "$here/jpeg_streams.py" scale "${box%x*}" "${box#*x}" "$work/corpus"/*.jpg \
    > "$work/corpus.scales"
  python3 "$here/jpeg_streams.py" scale "${box%x*}" "${box#*x}" "$work/corpus-many"/*.jpg \
    > "$work/corpus-many.scales"
  python3 "$here/jpeg_streams.py" scale "${box%x*}" "${box#*x}" "$work/corpus-camera"/*.jpg \
    > "$work/corpus-camera.scales"
}

describe_setup() {
  local files megapixels
  files=$(find "$work/corpus" -name '*.jpg' | wc -l)
  megapixels=$(python3 "$here/jpeg_streams.py" dims "$work/corpus"/*.jpg |
    awk '{ s += $1 * $2 } END { printf "%.0f", s / 1e6 }')
  local commit
  commit=$(git -C "$repo" log -1 --format='%h (%cs)' 2> /dev/null || echo "unknown commit")
  if ! git -C "$repo" diff --quiet HEAD -- src 2> /dev/null; then
    commit+=" with uncommitted changes in src/"
  fi
  echo "Machine:        nproc $(nproc), $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(free -g | awk '/^Mem:/ { print $2 }') GiB"
  echo "velmoz-batch:   $commit, Release build"
  echo "ImageMagick:    $(convert -version | head -n 1 | sed 's/^Version: //')"
  echo "GraphicsMagick: $(gm version | head -n 1)"
  echo "libvips:        $(vips --version)"
  echo "libjpeg-turbo:  $(djpeg -version 2>&1 | head -n 1)"
  echo "libtiff:        $(tiffcp 2>&1 | head -n 1)"
  echo "Corpus:         $files photos, $megapixels megapixels in all; many-file corpus: $(find "$work/corpus-many" -name '*.jpg' | wc -l) files; camera-size set: $(find "$work/corpus-camera" -name '*.jpg' | wc -l) photos"
  echo "Rounds:         $rounds, each tool once per round in a rotated order; medians over the rounds"
}

main() {
  if [[ ${1:-} == --run ]]; then
    shift
    "job_$1" "$2" "$3" "$4"
    return
  fi

  rounds=
  local photos=0 many=200 quick=false
  while (($# > 0)); do
    case $1 in
      --rounds)
        [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || { echo "--rounds needs a positive number" >&2; exit 2; }
        rounds=$2
        shift 2 ;;
      --quick) quick=true; shift ;;
      *) echo "usage: $0 [--rounds N] [--quick]" >&2; exit 2 ;;
    esac
  done
  if $quick; then
    photos=5 many=10 rounds=${rounds:-1}
  fi
  rounds=${rounds:-5}

  mkdir -p "$work"
  install_deps
  build_velmoz
  make_corpora "$photos" "$many"

  runs=$work/runs.tsv
  rm -rf "$work/logs" "$work/out"
  mkdir -p "$work/logs"
  : > "$runs"
  for job in "${jobs[@]}"; do
    printf '%s\t%s\n' "$job" "${title[$job]}"
  done > "$work/jobs.tsv"
  drop_tools_that_cannot_run

  local setup
  setup=$(describe_setup)
  step "Benchmark"
  echo "$setup" >&2
  # Read once, so that the first round does not pay for the disk alone.
  cat "$work/corpus"/*.jpg "$work/corpus-many"/*.jpg "$work/corpus-camera"/*.jpg > /dev/null
  run_rounds "$rounds"

  step "Results"
  echo "$setup"
  python3 "$here/report.py" "$runs" "$work/jobs.tsv"
  echo
  shrink_on_load_difference
  j1_shrink_on_load_difference
}

main "$@"
