# Sourced by the demo and the benchmarks: writes the settings of stations for talvix5.
# Run from the repository's top folder.

# station_section NUMBER DATA_FOLDER KEY=VALUE...
# Prints the section [STATION<NUMBER>]: the station template of data/Talvix5.def ([DEFAULT]) with
# the given keys in place of the template's, and DataPath set to DATA_FOLDER.
station_section() {
  local n=$1 data=$2
  shift 2
  echo
  echo "[STATION$n]"
  sed -n '/^\[DEFAULT\]/,/^$/{/^\[/d;/^$/d;p}' data/Talvix5.def |
    grep -v -E "^($(printf '%s|' "${@%%=*}")DataPath)="
  printf '%s\n' "$@" "DataPath=$data/"
}

# usb_section DATA_FOLDER KEY=VALUE... (a filter: the factory settings in, the same out)
# Gives the section [USB], which every USB station shares, the given keys in place of its own
# and DataPath set to DATA_FOLDER.
usb_section() {
  local data=$1
  shift
  awk -v keys="$(printf '%s\n' "$@" "DataPath=$data/")" '
    BEGIN { n = split(keys, set, "\n"); for (i = 1; i <= n; ++i) { split(set[i], kv, "="); drop[kv[1]] = 1 } }
    /^\[/ { inUsb = ($0 == "[USB]") }
    inUsb && /^[^;[]/ { split($0, kv, "="); if (kv[1] in drop) next }
    { print }
    $0 == "[USB]" { for (i = 1; i <= n; ++i) if (set[i] != "") print set[i] }'
}
