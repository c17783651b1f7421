#!/usr/bin/env bash
# Builds Корвель as Debug with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (no benchmarks) and runs every test there: a memory error or undefined
# behaviour or a leak fails the test that meets it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVEL_ASAN_BUILD_DIR:-$top/build-asan}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON \
    -DKORVEL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
# Undefined behaviour stops the program with its stack; a leak fails the test at its exit.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
