#!/usr/bin/env bash
# One settings lookup in a 200,000-line file (most lines in one section, the key missing, so the
# whole section is searched) against `grep` finding the same key in the same file: median wall
# time of several interleaved rounds of whole processes, and their ratio (goal: at most 3x grep).
# A lookup that is quadratic in the section's size takes seconds here. grep runs in the C locale,
# its fastest case-insensitive match (keys match without regard to ASCII case). Uses bash, grep,
# date, sort and awk.
#
#   bash bench/profile_lookup.sh [LINES=200000] [ROUNDS=15]
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-200000}
rounds=${2:-15}

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIX_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target profile_lookup --parallel 2 >/dev/null
tool=build-bench/bench/profile_lookup

work=$(mktemp -d "${TMPDIR:-/tmp}/talvix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
file="$work/Talvix5.ini"
"$tool" generate "$file" "$lines"

nanos() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

[ "$("$tool" read "$file" LABEL msg_Missing)" = "<missing>" ] || { echo "lookup gave a value" >&2; exit 1; }
[ "$("$tool" read "$file" STATION2 ComPort)" = "2" ] || { echo "lookup after the section failed" >&2; exit 1; }

grep_times=()
lookup_times=()
for ((round = 1; round <= rounds; ++round)); do
    start=$(nanos)
    LC_ALL=C grep -i -c '^msg_Missing=' "$file" >/dev/null || true
    grep_times+=($(($(nanos) - start)))

    start=$(nanos)
    "$tool" read "$file" LABEL msg_Missing >/dev/null
    lookup_times+=($(($(nanos) - start)))
done

grep_ms=$(printf '%s\n' "${grep_times[@]}" | median | awk '{ printf "%.2f", $1 / 1e6 }')
lookup_ms=$(printf '%s\n' "${lookup_times[@]}" | median | awk '{ printf "%.2f", $1 / 1e6 }')
echo "file: $(wc -l <"$file") lines, $(($(stat -c %s "$file") / 1024)) KiB, rounds: ${rounds} (medians)"
echo "grep:           ${grep_ms} ms"
echo "settings read:  ${lookup_ms} ms"
awk -v s="$lookup_ms" -v g="$grep_ms" 'BEGIN { printf "ratio:          %.2f x grep (goal <= 3)\n", s / g }'
