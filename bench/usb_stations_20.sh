#!/usr/bin/env bash
# 20 USB stations of `talvix5 --headless` against 20 simulated terminals on CP210x bridges
# emulated under umockdev, polled for 60 s: bench/stations_50.sh with TALVIX_BENCH_TRANSPORT=usb
# (see there for what is measured; the goal for the CPU of the polling is < 2 % of one core).
#
#   bash bench/usb_stations_20.sh [SECONDS=60]
#   TALVIX_BENCH_STATIONS=5 bash bench/usb_stations_20.sh 20
set -euo pipefail
cd "$(dirname "$0")/.."
TALVIX_BENCH_TRANSPORT=usb TALVIX_BENCH_STATIONS=${TALVIX_BENCH_STATIONS:-20} exec bash bench/stations_50.sh "$@"
