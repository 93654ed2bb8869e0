#!/usr/bin/env bash
# Configures and builds the sanitized build into build-asan/ (Ninja): everything the tests need,
# instrumented with AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer, at -O1
# with line tables, which keeps the build and the instrumented tests quick while every report
# still names its source line. Extra arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DTALVIX_SANITIZE=address,undefined -DTALVIX_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "$@" >/dev/null
cmake --build build-asan
