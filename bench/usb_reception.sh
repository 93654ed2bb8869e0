#!/usr/bin/env bash
# Time per XModem block of a reception over USB against the serial engine over loopback TCP.
#
# One talvix5-termsim serves a simulated terminal on a TCP port and another on a CP210x bridge
# emulated under umockdev, both with the same data memory. bench/PortReception.cpp receives it
# through the station's port object: over TCP with the serial/network port and its XModem engine,
# over USB with the USB port, its threads and its XModem through the real libusb (under
# umockdev-wrapper). Median wall time of interleaved rounds for a large and a small data memory;
# the difference over the difference in blocks is the time per block (the USB engine's start,
# which asks for the first block only after 100 passes, and both ends fall out of it). Goal: the
# USB time per block at most that of the serial engine (ratio <= 1.0).
#
# Every USB request of the emulation is relayed by umockdev over a socket to the simulator's
# process, several per block; the figure is that of the emulation, not of a real bridge (whose
# UART at 19200 baud needs about 70 ms for a block anyway).
#
#   bash bench/usb_reception.sh [LARGE_KIB=1024] [ROUNDS=5] [SMALL_KIB=8]
# Uses bash, cmake, umockdev-wrapper, head, base64, sort, awk, cmp.
set -euo pipefail
cd "$(dirname "$0")/.."
large_kib=${1:-1024}
rounds=${2:-5}
small_kib=${3:-8}

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIX_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target port_reception talvix5-termsim -j2 >/dev/null
tool=$PWD/build-bench/bench/port_reception
termsim=$PWD/build-bench/apps/talvix5-termsim/talvix5-termsim
command -v umockdev-wrapper >/dev/null && "$termsim" --help | grep -- --usb >/dev/null ||
    { echo "usb_reception: needs umockdev (scripts/setup.sh installs it)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/talvix-usb-reception-XXXXXX")
termsim_pid=
stop_termsim() { [ -n "$termsim_pid" ] && kill "$termsim_pid" 2>/dev/null && wait "$termsim_pid" 2>/dev/null || true; termsim_pid=; }
trap 'stop_termsim; rm -rf "$work"' EXIT
cd "$work"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A data memory of printable lines, as records are.
head -c $((large_kib * 1024)) /dev/urandom | base64 -w 76 >lines.dat
head -c $((large_kib * 1024)) lines.dat >large.dat
head -c $((small_kib * 1024)) large.dat >small.dat

declare -A times
for size in small large; do
    "$termsim" --tcp 0 --usb 1 --records-file "$size.dat" --quiet >termsim.out 2>&1 &
    termsim_pid=$!
    for _ in $(seq 100); do grep -q 'plugged in as' termsim.out && break; sleep 0.1; done
    port=$(sed -n 's/.*listening on tcp 127\.0\.0\.1:\([0-9]*\).*/\1/p' termsim.out)
    testbed=$(sed -n 's/^usb testbed UMOCKDEV_DIR=//p' termsim.out)
    [ -n "$port" ] && [ -n "$testbed" ] || { cat termsim.out >&2; exit 1; }
    for transport in tcp usb; do : >"$size.$transport"; done
    for _ in $(seq "$rounds"); do
        "$tool" tcp "$port" rx.dat | awk '{ print $1 }' >>"$size.tcp"
        cmp -s rx.dat "$size.dat" || { echo "usb_reception: TCP received another file" >&2; exit 1; }
        UMOCKDEV_DIR=$testbed umockdev-wrapper "$tool" usb rx.dat | awk '{ print $1 }' >>"$size.usb"
        cmp -s rx.dat "$size.dat" || { echo "usb_reception: USB received another file" >&2; exit 1; }
    done
    stop_termsim
    for transport in tcp usb; do times[$size.$transport]=$(median <"$size.$transport"); done
done

blocks() { echo $(((${1} * 1024 + 127) / 128)); }
awk -v lb="$(blocks "$large_kib")" -v sb="$(blocks "$small_kib")" -v tl="${times[large.tcp]}" -v ts="${times[small.tcp]}" \
    -v ul="${times[large.usb]}" -v us="${times[small.usb]}" -v kib="$large_kib" -v rounds="$rounds" 'BEGIN {
    tcp = (tl - ts) / (lb - sb) / 1e3; usb = (ul - us) / (lb - sb) / 1e3
    printf "reception of %d KiB (%d blocks), median of %d rounds\n", kib, lb, rounds
    printf "  serial engine over loopback TCP: %8.1f us per block, %6.2f s in all\n", tcp, tl / 1e9
    printf "  USB engine over emulated USB:    %8.1f us per block, %6.2f s in all\n", usb, ul / 1e9
    verdict = "GOAL MISSED"
    if (tcp > 0 && usb / tcp <= 1.0)
        verdict = "goal met"
    printf "  ratio USB / TCP per block:       %8.2f  goal <= 1.0: %s\n", (tcp > 0 ? usb / tcp : 0), verdict
}'
