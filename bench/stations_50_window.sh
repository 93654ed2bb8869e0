#!/usr/bin/env bash
# 50 network stations of the windowed talvix5 (50 station windows on a virtual display, Xvfb)
# against 50 simulated terminals: bench/stations_50.sh with TALVIX_BENCH_WINDOW=1, which says
# what is measured. Goals: CPU < 3 % of one core, peak memory < 150 MB, all online < 3.5 s.
#
#   bash bench/stations_50_window.sh [SECONDS=60]
set -euo pipefail
TALVIX_BENCH_WINDOW=1 exec bash "$(dirname "$0")/stations_50.sh" "$@"
