#!/usr/bin/env bash
# The M16C boot loader's download of a program file against the simulated boot monitor at 38400
# baud (3840 bytes/s), paced as bench/xmodem_throughput.sh paces its link: in virtual time over an
# in-memory line (machine load plays no part), then in real time over TCP through a relay paced to
# the microsecond. The program file: KIB KiB of random bytes (ESC among them) from 0xC0000 as S2
# records of 16 bytes, made by objcopy. The line limit is the time the line needs for every byte
# the dialogue moves (frames, hex digits, ESC stuffing, answers; question and answer one after the
# other); goal: limit / time >= 0.9.
#
#   bash bench/m16c_download.sh [KIB=256]
# Uses bash, objcopy (binutils), head, printf.
set -euo pipefail
cd "$(dirname "$0")/.."
kib=${1:-256}

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIX_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target m16c_download -j2 >/dev/null
tool=$PWD/build-bench/bench/m16c_download

work=$(mktemp -d "${TMPDIR:-/tmp}/talvix-m16c-XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c $((kib * 1024)) /dev/urandom >"$work/program.bin"
objcopy -I binary -O srec --change-addresses 0xC0000 --srec-len 16 "$work/program.bin" "$work/PROG1100.mot"
printf 4711 >"$work/PROG1100.sky"

line() {
    read -r seconds to_terminal to_station limit ratio
    printf '  %-13s %8.1f s for %d bytes out, %d back; line limit %8.1f s; ratio %.3f (goal >= 0.9)\n' \
        "$1" "$seconds" "$to_terminal" "$to_station" "$limit" "$ratio"
}
echo "M16C download of ${kib} KiB at 38400 baud"
"$tool" virtual 3840 "$work/PROG1100.mot" | line "virtual time"
"$tool" paced 3840 "$work/PROG1100.mot" | line "real time"
