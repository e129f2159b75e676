#!/usr/bin/env bash
# Throughput of the CF data file worker against dd on the same filesystem:
#     scripts/bench-cf.sh [DIR] [MIB]
# DIR (default build/bench-cf/run) must be on the filesystem to measure; MIB (default 1022, even,
# at least 512) is the size of the data file; ROUNDS (default 3) alternating runs of each, after one
# untimed dd, give the median. The files are deleted afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build/bench-cf/run}
mib=${2:-1022}
rounds=${ROUNDS:-3}
if (( mib < 512 || mib > 1022 || mib % 2 != 0 )); then
    echo "MIB must be even, 512..1022" >&2
    exit 2
fi

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target queld-cf-bench >/dev/null
driver=build/release/tools/cf-bench/queld-cf-bench

mkdir -p "$dir/dd" "$dir/cf"
dir=$(cd "$dir" && pwd)
avail=$(df -Pk "$dir" | awk 'NR == 2 { print int($4 / 1024) }')
if (( avail < mib + 64 )); then
    echo "not enough space in $dir: ${avail} MiB free, $((mib + 64)) MiB needed" >&2
    exit 1
fi
cleanup() { rm -f "$dir"/dd/zero.bin "$dir"/cf/QUELD.QD?70; }
trap cleanup EXIT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The first large write after a quiet spell is slow on some disks; leave it out of the figures.
dd if=/dev/zero of="$dir/dd/zero.bin" bs=1M count="$mib" conv=fsync status=none
rm -f "$dir/dd/zero.bin"
sync

dd_times=() cf_times=()
for ((round = 0; round < rounds; ++round)); do
    t0=$(now)
    dd if=/dev/zero of="$dir/dd/zero.bin" bs=1M count="$mib" conv=fsync status=none
    t1=$(now)
    rm -f "$dir/dd/zero.bin"
    sync
    t2=$(now)
    "$driver" "$dir/cf" "$mib" >/dev/null
    t3=$(now)
    rm -f "$dir"/cf/QUELD.QD?70
    sync
    dd_times+=("$(elapsed "$t0" "$t1")")
    cf_times+=("$(elapsed "$t2" "$t3")")
done

fs=$(df -PT "$dir" | awk 'NR == 2 { print $2 }')
awk -v mib="$mib" -v fs="$fs" -v rounds="$rounds" -v dd="$(median "${dd_times[@]}")" \
    -v cf="$(median "${cf_times[@]}")" 'BEGIN {
    ddr = mib / dd; cfr = mib / cf
    printf "filesystem %s, %d MiB per file, median of %d rounds\n", fs, mib, rounds
    printf "dd conv=fsync  : %8.3f s  %8.1f MiB/s\n", dd, ddr
    printf "CF worker      : %8.3f s  %8.1f MiB/s\n", cf, cfr
    printf "ratio worker/dd: %.3f\n", cfr / ddr
}'
