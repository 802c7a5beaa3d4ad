#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) into build-fuzz/, replays the committed corpora, then fuzzes each
# target for SECONDS (default 60; 0 only replays).
#
#   fuzz/run.sh [SECONDS] [TARGET...]     targets: usgsdat e00 psutxt mif dxf shape numbers bdy
#
# New inputs go to fuzz/corpus-work/<target>/ (not committed); a crash, leak or
# hang is written to build-fuzz/artifacts/ and makes the script fail.
# FUZZ_JOBS (default: number of cores) targets run at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(usgsdat e00 psutxt mif dxf shape numbers bdy)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSALINE_FUZZ=ON -DTESSALINE_BUILD_TESTS=OFF -DTESSALINE_BUILD_DESKTOP=OFF > /dev/null
cmake --build "$build" --target fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
artifacts="$build/artifacts"
logs="$build/logs"
mkdir -p "$artifacts" "$logs"
# A run may not take more than 10 s per input, nor one allocation more than 256 MB.
common=(-timeout=10 -malloc_limit_mb=256 -rss_limit_mb=2048 -print_final_stats=1)

status=0
echo "== replaying the committed corpora"
for t in "${targets[@]}"; do
  mapfile -t files < <(find "$root/fuzz/corpus/$t" -type f | sort)
  if ! "$build/fuzz/fuzz_$t" "${common[@]}" -artifact_prefix="$artifacts/$t-" "${files[@]}" \
      > "$logs/$t-replay.log" 2>&1; then
    echo "FAIL replay $t: see $logs/$t-replay.log"
    status=1
  else
    echo "ok   replay $t (${#files[@]} inputs)"
  fi
done
((seconds > 0)) || exit $status

fuzz_one() {
  local t=$1 dict=()
  [ -f "$root/fuzz/dict/$t.dict" ] && dict=(-dict="$root/fuzz/dict/$t.dict")
  mkdir -p "$root/fuzz/corpus-work/$t"
  if "$build/fuzz/fuzz_$t" "${common[@]}" "${dict[@]}" -max_total_time="$seconds" \
      -artifact_prefix="$artifacts/$t-" "$root/fuzz/corpus-work/$t" "$root/fuzz/corpus/$t" \
      > "$logs/$t.log" 2>&1; then
    echo "ok   fuzz $t: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$logs/$t.log" | cut -d' ' -f2) runs in ${seconds}s"
  else
    echo "FAIL fuzz $t: see $logs/$t.log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|artifact_prefix)' "$logs/$t.log" | head -5 | sed 's/^/     /'
    return 1
  fi
}

echo "== fuzzing each target for ${seconds}s, $jobs at a time"
failed="$logs/failed"
rm -f "$failed"
for t in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
  { fuzz_one "$t" || echo "$t" >> "$failed"; } &
done
wait
[ -f "$failed" ] && status=1
exit $status
