#!/usr/bin/env bash
# Sets everything up, builds, and runs every test twice: in the plain build (build/) and in the
# sanitized build (build-asan/, see scripts/build-sanitized.sh), where a report of AddressSanitizer,
# LeakSanitizer or UndefinedBehaviorSanitizer, in a test or in a program a test starts, fails that
# test. Both runs happen even when the first fails. TALVIX_SANITIZERS=0 leaves out the sanitized
# build for a quick run by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
status=0
ctest --test-dir build --output-on-failure -j2 --timeout 300 || status=1
if [ "${TALVIX_SANITIZERS:-1}" != 0 ]; then
  bash scripts/build-sanitized.sh
  ctest --test-dir build-asan --output-on-failure -j2 --timeout 300 || status=1
fi
exit $status
