#!/usr/bin/env bash
# Checks the Debian packages scripts/package.sh made: unpacks them into a scratch folder, runs
# the unpacked programs (--version; talvix5 --headless makes its settings from the unpacked
# factory file, starts and stops on SIGTERM), validates the desktop entries, the metainfo and the
# service unit, and runs lintian, whose errors fail the check (its warnings are printed).
# Usage: scripts/check-package.sh dist/*.deb
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: scripts/check-package.sh PACKAGE.deb..." >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
for deb in "$@"; do dpkg -x "$deb" "$root"; done
failures=0
fail() { echo "check-package: FAILED: $*" >&2; failures=$((failures + 1)); }
ok() { echo "check-package: ok: $*"; }

for program in talvix5 talvix5-termsim kvusbconfig; do
  [ -e "$root/usr/bin/$program" ] || { [ "$program" = kvusbconfig ] && continue; fail "$program is not in the packages"; continue; }
  version=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --version 2>&1) && ok "$version" || fail "$program --version: $version"
  gzip -t "$root/usr/share/man/man1/$program.1.gz" 2>/dev/null && ok "manual page of $program" || fail "no manual page of $program"
done

# A first start of the unpacked program: its settings come from the unpacked factory file.
home=$scratch/home
mkdir -p "$home"
XDG_DATA_HOME=$home TALVIX5_USB=off "$root/usr/bin/talvix5" --headless >"$scratch/headless.out" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q 'talvix5 headless: running' "$scratch/headless.out" && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if grep -q 'talvix5 headless: running' "$scratch/headless.out"; then
  kill -TERM $pid
  if wait $pid; then
    cmp -s "$home/Talvix5/settings/Talvix5.ini" "$root/usr/share/talvix5/Talvix5.def" \
      && [ -f "$home/Talvix5/settings/Talvix5.lng" ] && ok "talvix5 --headless started from the factory settings and stopped" \
      || fail "talvix5 --headless did not make its settings from the factory file"
  else
    fail "talvix5 --headless exited with $? on SIGTERM"
  fi
else
  kill -KILL $pid 2>/dev/null || true
  fail "talvix5 --headless did not start: $(cat "$scratch/headless.out")"
fi

for entry in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" && ok "$(basename "$entry")" || fail "desktop-file-validate $(basename "$entry")"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  for file in scalable/apps/$icon.svg 48x48/apps/$icon.png 128x128/apps/$icon.png 256x256/apps/$icon.png; do
    [ -s "$root/usr/share/icons/hicolor/$file" ] || fail "$(basename "$entry"): no icon $file"
  done
done
for info in "$root"/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$info" >"$scratch/appstream.out" 2>&1 && ok "$(basename "$info")" \
    || fail "appstreamcli $(basename "$info"): $(cat "$scratch/appstream.out")"
done
if command -v systemd-analyze >/dev/null; then
  # The unit names the installed program: here the unpacked one stands in for it.
  for unit in "$root"/usr/lib/systemd/system/*.service "$root"/lib/systemd/system/*.service; do
    [ -e "$unit" ] || continue
    sed "s|=/usr/bin/|=$root/usr/bin/|" "$unit" >"$scratch/$(basename "$unit")"
    systemd-analyze verify --man=no "$scratch/$(basename "$unit")" && ok "$(basename "$unit")" \
      || fail "systemd-analyze verify $(basename "$unit")"
  done
fi
if command -v lintian >/dev/null; then
  lintian --fail-on error --suppress-tags-from-file /dev/null "$@" && ok "lintian: no errors" || fail "lintian found errors"
fi

[ $failures -eq 0 ] || { echo "check-package: $failures failed" >&2; exit 1; }
echo "check-package: all passed"
