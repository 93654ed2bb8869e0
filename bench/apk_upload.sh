#!/usr/bin/env bash
# An app package upload to a simulated generation-40 terminal (talvix5-termsim) over loopback
# TCP: "XP" and the package by XModem-CRC as a station sends it (the station's port and XModem
# engine), against lrzsz's "sx" sending the same package over a TCP connection of its own to the
# same terminal. Rounds alternate between the two; the median of each is reported with the ratio
# ours / sx (goal: >= 1). The terminal takes every upload whole (its "program received" lines are
# counted). On a loaded machine both rates fall with the load: run it on a quiet one.
#
#   bash bench/apk_upload.sh [MIB=4] [ROUNDS=5]
# Uses bash, lrzsz (sx), head, grep, awk.
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-4}
rounds=${2:-5}

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIX_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target xmodem_throughput talvix5-termsim -j2 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/talvix-apk-XXXXXX")
termsim_pid=
trap '[ -n "$termsim_pid" ] && kill "$termsim_pid" 2>/dev/null; rm -rf "$work"' EXIT
head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/SCAN1124.apk"

build-bench/apps/talvix5-termsim/talvix5-termsim --tcp 0 --generation 40 --ap "SCAN1 1.23" --records 0 --quiet \
    >"$work/termsim.out" 2>&1 &
termsim_pid=$!
while ! grep -q "listening on tcp" "$work/termsim.out"; do sleep 0.05; done
port=$(grep -o "127.0.0.1:[0-9]*" "$work/termsim.out" | head -1 | cut -d: -f2)

read -r ours theirs < <(build-bench/bench/xmodem_throughput upload "$port" "$rounds" "$work/SCAN1124.apk")
received=$(grep -c "program received: $((mib * 1024 * 1024)) bytes" "$work/termsim.out" || true)
echo "app package upload of ${mib} MiB over loopback TCP, median of $rounds (terminal took $received of $((2 * rounds)) whole)"
awk -v o="$ours" -v t="$theirs" 'BEGIN { printf "  ours %9.0f B/s   sx %9.0f B/s   ratio %.2f (goal >= 1)\n", o, t, o / t }'
