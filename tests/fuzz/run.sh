#!/usr/bin/env bash
# Builds the codec fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for SECONDS seconds
# (default 60) on its corpus in build/fuzz/corpus/<target>, which grows from
# run to run. Exits non-zero when a target crashes, hangs or runs out of
# memory; the input that did it is kept in build/fuzz/crashes/<target>/.
# Usage: tests/fuzz/run.sh [SECONDS] (or ./fuzz [SECONDS] from the top)
set -euo pipefail
seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$here/../.." && pwd)/build/fuzz"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 8 >"$build/build.log" 2>&1 || { tail -40 "$build/build.log"; exit 1; }
"$build/fuzz_seeds" "$build/corpus"

status=0
for target in png_decode jpeg_decode zip_open gltf_load scene_load bundle_open; do
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  log="$build/$target.log"
  mkdir -p "$corpus" "$crashes"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$crashes/")
  if [[ -f "$here/$target.dict" ]]; then options+=(-dict="$here/$target.dict"); fi
  if "$build/fuzz_$target" "${options[@]}" "$corpus" >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz $target: ok ($runs runs in ${seconds}s)"
  else
    status=1
    echo "fuzz $target: FAILED, see $log and $crashes/"
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -20 || tail -20 "$log"
  fi
done
exit "$status"
