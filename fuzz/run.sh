#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (with ASan and UBSan) into build-fuzz/ and runs them,
# one at a time and niced, for a while each. Run by hand; CI does not run them.
#
#   bash fuzz/run.sh                        every target, 120 s each
#   bash fuzz/run.sh xmodem_faults 300      one target for 300 s
#   bash fuzz/run.sh received_files 60 -jobs=2   extra arguments go to libFuzzer
#   bash fuzz/run.sh list                   the targets
#
# The corpus grows in build-fuzz/corpus/<target>/ (seeded from fuzz/corpus/<target>/); a
# finding is saved in build-fuzz/findings/<target>/ and replayed with
#   build-fuzz/fuzz/fuzz_<target> build-fuzz/findings/<target>/crash-...
# The targets' scratch files go to /dev/shm when it is there (TMPDIR set), which is much faster.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(profile_file status_lines xmodem_faults received_files target_naming config_file config30)
if [ "${1:-}" = list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
chosen=("${targets[@]}")
if [ $# -gt 0 ] && [ "$1" != all ]; then
  chosen=("$1")
fi
seconds=${2:-120}
shift $(( $# < 2 ? $# : 2 ))

command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (apt-get install clang)" >&2; exit 1; }
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTALVIX_BUILD_FUZZERS=ON \
  -DTALVIX_SANITIZE=address,undefined -DTALVIX_BUILD_TESTS=OFF -DTALVIX_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${chosen[@]/#/fuzz_}"

if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
found=()
for target in "${chosen[@]}"; do
  corpus=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -artifact_prefix="$findings/" -print_final_stats=1)
  [ -f "fuzz/dict/$target.dict" ] && options+=(-dict="fuzz/dict/$target.dict")
  seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds+=("fuzz/corpus/$target")
  echo "fuzz: $target for $seconds s"
  nice "build-fuzz/fuzz/fuzz_$target" "${options[@]}" "$@" "$corpus" "${seeds[@]}" || found+=("$target")
done
if [ ${#found[@]} -gt 0 ]; then
  echo "fuzz: findings in ${found[*]} (see build-fuzz/findings/)" >&2
  exit 1
fi
