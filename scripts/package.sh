#!/usr/bin/env bash
# Builds the Debian packages of Talvix5 into dist/: talvix5, talvix5-termsim, talvix5-udev and,
# where the tree has it, kvusbconfig. Builds only what they hold (the programs, the manual pages,
# the icons) in build/ (TALVIX_BUILD_DIR moves it), then runs cpack. With --check it then checks
# them as well (scripts/check-package.sh): unpacked into a scratch folder, the programs run,
# desktop entries, metainfo, service unit and lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--check]" >&2; exit 2 ;;
esac

bash scripts/setup.sh --packaging
build=${TALVIX_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
targets=(talvix5 talvix5-termsim talvix_docs)
cmake --build "$build" --target help | grep -q '^kvusbconfig:' && targets+=(kvusbconfig)
cmake --build "$build" --target "${targets[@]}"

dist=$PWD/dist
rm -rf "$dist"
mkdir -p "$dist"
(cd "$build" && cpack -G DEB -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"
ls -1 "$dist"/*.deb
[ "$check" = 1 ] && bash scripts/check-package.sh "$dist"/*.deb
exit 0
