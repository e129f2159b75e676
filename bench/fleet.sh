#!/usr/bin/env bash
# Times a write of one template to 100 stand-in recorders on 127.0.1.1 to .100 that wait 10 ms
# before each reply: by ansible-playbook (forks 25, the collection's settings module) and by
# queldctl write --jobs 25, the first as a plain write and then as the module writes (read to
# compare, write, read back). Also the module's own run for one recorder, and its share of the
# playbook per recorder. Runs where only loopback can be reached:
#   scripts/loopback-only.sh bench/fleet.sh [BUILD_DIR]     (default build/debug)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/debug}")
queldctl=$build/tools/queldctl/queldctl
sim=$build/tools/recorder-sim/queld-recorder-sim
count=${FLEET_COUNT:-100}
delay=10
port=$((20000 + $$ % 10000))

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for i in $(seq "$count"); do
    "$sim" --bind "127.0.1.$i" --port "$port" --reply-delay "$delay" >"$work/sim$i.log" 2>&1 &
    pids+=($!)
done
for i in $(seq "$count"); do
    until grep -q '^listening on' "$work/sim$i.log"; do sleep 0.05; done
done
seq "$count" | sed 's/^/127.0.1./' >"$work/recorders.txt"

seconds() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

template() { printf 'queld-settings: 1\nstoring:\n  sampling_ms: %s\n' "$1" >"$work/t.yaml"; }

template 1000
t0=$(seconds)
"$queldctl" write "$work/t.yaml" --ip-file "$work/recorders.txt" --port "$port" --jobs 25 --yes \
    >/dev/null
t1=$(seconds)
echo "queldctl write --jobs 25 (write only):                       $(elapsed "$t0" "$t1") s"

template 2000
t0=$(seconds)
"$queldctl" write "$work/t.yaml" --ip-file "$work/recorders.txt" --port "$port" --jobs 25 --yes \
    --only-changed --verify >/dev/null
t1=$(seconds)
echo "queldctl write --jobs 25 --only-changed --verify:            $(elapsed "$t0" "$t1") s"

{
    echo "recorders:"
    echo "  vars:"
    echo "    ansible_connection: local"
    echo "    ansible_python_interpreter: $(command -v python3)"
    echo "  hosts:"
    seq "$count" | sed 's/^/    127.0.1./; s/$/:/'
} >"$work/inventory.yml"
cat >"$work/write.yml" <<PLAY
---
- name: Write all
  hosts: recorders
  gather_facts: false
  tasks:
    - name: Write the template
      queld.recorder.settings:
        port: $port
        src: $work/t.yaml
PLAY
export ANSIBLE_COLLECTIONS_PATH=$root/integrations/ansible ANSIBLE_NOCOLOR=1
export ANSIBLE_LOCAL_TEMP=$work/ansible-tmp PATH=$(dirname "$queldctl"):$PATH

template 5000
t0=$(seconds)
ansible-playbook -i "$work/inventory.yml" -f 25 "$work/write.yml" >"$work/play.txt" || { tail -20 "$work/play.txt"; exit 1; }
t1=$(seconds)
play=$(elapsed "$t0" "$t1")
echo "ansible-playbook -f 25 (settings module, writes all):        $play s"
t0=$(seconds)
ansible-playbook -i "$work/inventory.yml" -f 25 "$work/write.yml" >"$work/play.txt" || { tail -20 "$work/play.txt"; exit 1; }
t1=$(seconds)
echo "ansible-playbook -f 25 (second run, nothing to write):       $(elapsed "$t0" "$t1") s"

# The module's own run for one recorder: what the module does, on its own.
template 10000
t0=$(seconds)
"$queldctl" write "$work/t.yaml" --ip 127.0.1.1 --port "$port" --only-changed --yes --verify \
    --json >/dev/null 2>&1
t1=$(seconds)
echo "one recorder as the module writes it (3 exchanges of 83 replies): $(elapsed "$t0" "$t1") s"
echo "playbook per recorder (wall time / $count):                   $(echo "scale=3; $play / $count" | bc) s"

# The module on its own, outside Ansible, against a stand-in that answers at once: our own cost
# (Python, queldctl, the three exchanges on loopback) without the link's waits.
"$sim" --bind 127.0.2.1 --port "$port" >"$work/fast.log" 2>&1 &
pids+=($!)
until grep -q '^listening on' "$work/fast.log"; do sleep 0.05; done
# The Python that runs Ansible has its libraries.
ansible_python=$(head -1 "$(command -v ansible-playbook)" | sed 's/^#! *//; s/ .*//')
module=$root/integrations/ansible/ansible_collections/queld/recorder/plugins/modules/settings.py
run_module() {
    printf '{"ANSIBLE_MODULE_ARGS": {"address": "%s", "port": %s, "src": "%s"}}' \
        "$1" "$port" "$work/t.yaml" >"$work/args.json"
    PYTHONPATH=$root/integrations/ansible "$ansible_python" "$module" "$work/args.json" >/dev/null
}
for sampling in 100 500; do
    template "$sampling"
    t0=$(seconds)
    run_module 127.0.2.1
    t1=$(seconds)
    echo "the module alone, writing, no link delay:                     $(elapsed "$t0" "$t1") s"
done
t0=$(seconds)
run_module 127.0.2.1
t1=$(seconds)
echo "the module alone, unchanged, no link delay:                   $(elapsed "$t0" "$t1") s"
template 1000
t0=$(seconds)
run_module 127.0.1.1
t1=$(seconds)
echo "the module alone, writing, 10 ms reply delay:                 $(elapsed "$t0" "$t1") s"
