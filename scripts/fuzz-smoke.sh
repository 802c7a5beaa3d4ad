#!/usr/bin/env bash
# Builds the fuzz targets, replays their committed corpora and fuzzes each for
# about 15 seconds (FUZZ_SECONDS), so that a reader change that crashes on bad
# input is caught before it is merged. Needs clang and libclang-rt-14-dev.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/fuzz/run.sh" "${FUZZ_SECONDS:-15}" "$@"
