#!/usr/bin/env bash
# Throughput of the CF data file creation against dd on the same filesystem:
#     scripts/bench-cf.sh [DIR]
# DIR (default build/bench-cf/run) must be on the filesystem to measure and have at least 1 GiB
# free. Each pair runs `queldctl cf-create` (which sizes the data file from the free space: 1022 MiB)
# and `dd bs=1M conv=fsync` of the same total size as the four files, the order switching from pair
# to pair after one untimed run of each; the figure is the median of the pairs' ratios of
# throughput, against the bound 0.95. PAIRS (default 5) sets the number of pairs; WRITER=worker
# measures the worker alone (the queld-cf-bench driver, also 1022 MiB); VERBOSE=1 prints every
# pair. The load is printed before and after. The files are deleted afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build/bench-cf/run}
pairs=${PAIRS:-5}
writer=${WRITER:-queldctl}
bound=0.95
mib=1022

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target queldctl queld-cf-bench >/dev/null
ctl=build/release/tools/queldctl/queldctl
driver=build/release/tools/cf-bench/queld-cf-bench

mkdir -p "$dir/dd" "$dir/cf"
dir=$(cd "$dir" && pwd)
avail=$(df -Pk "$dir" | awk 'NR == 2 { print int($4 / 1024) }')
if ((avail < 1024 + 64)); then
    echo "not enough space in $dir: ${avail} MiB free, $((1024 + 64)) MiB needed" >&2
    exit 1
fi
settings=$dir/settings.QDP70
cleanup() { rm -f "$dir"/dd/zero.bin "$dir"/cf/QUELD.QD?70 "$settings"; }
trap cleanup EXIT
"$ctl" factory -o "$settings" >/dev/null 2>&1

case "$writer" in
queldctl) create() { "$ctl" cf-create "$settings" --dir "$dir/cf" --yes >/dev/null 2>&1; } ;;
worker) create() { "$driver" "$dir/cf" "$mib" >/dev/null; } ;;
*)
    echo "WRITER must be queldctl or worker" >&2
    exit 2
    ;;
esac

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds for one run of each, the files removed and the cache written back afterwards.
time_cf() {
    local t0 t1
    t0=$(now)
    create
    t1=$(now)
    rm -f "$dir"/cf/QUELD.QD?70
    sync
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }'
}
time_dd() {
    local t0 t1
    t0=$(now)
    dd if=/dev/zero of="$dir/dd/zero.bin" bs=1M count="$bytes" iflag=count_bytes conv=fsync \
        status=none
    t1=$(now)
    rm -f "$dir/dd/zero.bin"
    sync
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }'
}

echo "load: $(uptime)"
# The untimed first run gives the total size of the four files; the first large write after a
# quiet spell is slow on some disks, and it is left out of the figures.
create
bytes=$(stat -c %s "$dir"/cf/QUELD.QD?70 | awk '{ s += $1 } END { print s }')
rm -f "$dir"/cf/QUELD.QD?70
sync
time_dd >/dev/null

cfs=() dds=() rs=()
for ((i = 0; i < pairs; ++i)); do
    if ((i % 2 == 0)); then
        c=$(time_cf)
        d=$(time_dd)
    else
        d=$(time_dd)
        c=$(time_cf)
    fi
    cfs+=("$c") dds+=("$d")
    # Throughput ratio: the same bytes, so dd's time over the writer's.
    rs+=("$(awk -v c="$c" -v d="$d" 'BEGIN { printf "%.4f", d / c }')")
done
if [[ -n "${VERBOSE:-}" ]]; then
    for ((i = 0; i < pairs; ++i)); do
        echo "pair $i: $writer ${cfs[i]} s, dd ${dds[i]} s" >&2
    done
fi

fs=$(df -PT "$dir" | awk 'NR == 2 { print $2 }')
awk -v label="$writer / dd, $fs (s)" -v n="$pairs" -v bound="$bound" -v bytes="$bytes" \
    -v r="$(printf '%s\n' "${rs[@]}" | median)" -v c="$(printf '%s\n' "${cfs[@]}" | median)" \
    -v d="$(printf '%s\n' "${dds[@]}" | median)" 'BEGIN {
    printf "%-44s %3d %6.3f  %10.3f %10.3f   >= %.2f  %s   (%d bytes, %.0f MiB/s)\n", label, n, r,
           c, d, bound, (r >= bound ? "ok" : "MISSED"), bytes, bytes / 1048576 / c
}'
echo "load: $(uptime)"
