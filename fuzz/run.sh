#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder and runs each for a while.
#   fuzz/run.sh [SECONDS] [BUILD_DIR]     (default 20 seconds, build-fuzz/ in the repository)
# Exit code 0 when no target found a crash, a leak or undefined behaviour.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-20}
build=${2:-$here/../build-fuzz}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" >/dev/null

for target in fuzz_imap_response; do
  corpus_seed="$here/corpus/${target#fuzz_}"
  corpus_work=$(mktemp -d)
  echo "fuzzing $target for ${seconds}s"
  "$build/$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -artifact_prefix="$build/$target-" "$corpus_work" "$corpus_seed" 2>&1 | tail -n 3
  rm -rf "$corpus_work"
done
