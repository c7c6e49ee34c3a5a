#!/usr/bin/env bash
# Installs what is missing, builds the program and converts the sample photos with velmoz-batch:
# each one fitted into 1024 x 768, and all of them into one PDF album. Then, when a display is
# present, it opens the window with the sample photos in its list.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${VELMOZ_BUILD_DIR:-build-release}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOZ_BUILD_TESTS=OFF
cmake --build "$build_dir" --target velmoz-batch velmoz-resizer

output=${1:-velmoz-output}
"$build_dir/bin/velmoz-batch" -o "$output" -f jpg --size 1024x768 samples/photos
"$build_dir/bin/velmoz-batch" -o "$output" -f pdf --one-document Album samples/photos
echo "The converted pictures are in $output/"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build_dir/bin/velmoz-resizer" samples/photos
fi
