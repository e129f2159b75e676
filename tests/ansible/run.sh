#!/usr/bin/env bash
# The Ansible collection queld.recorder with ansible-core against 20 stand-in recorders on
# 127.0.0.11 to .30 (run it where only loopback can be reached: scripts/loopback-only.sh): roll-out,
# a second run that changes nothing, check mode, diff mode, one failing recorder, a wrong password
# and the backup into git. Exit status 77 (skipped) without ansible-playbook.
#   tests/ansible/run.sh QUELDCTL QUELD_RECORDER_SIM
set -euo pipefail

queldctl=$(realpath "$1")
sim=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
collection=$root/integrations/ansible/ansible_collections/queld/recorder

if ! command -v ansible-playbook >/dev/null 2>&1; then
    echo "skipped: ansible-playbook not found (Debian package ansible-core)"
    exit 77
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A port of its own, below the range the system hands out, so that other tests never meet it.
port=$((20000 + $$ % 10000))
first=11
last=30
hosts() { seq "$first" "$last" | sed 's/^/127.0.0./'; }

# .29 has a password; .30 records, so that it refuses a whole write.
for i in $(seq "$first" "$last"); do
    extra=()
    [ "$i" -eq 29 ] && extra=(--password pw)
    [ "$i" -eq 30 ] && extra=(--state recording)
    "$sim" --bind "127.0.0.$i" --port "$port" "${extra[@]}" >"$work/sim$i.log" 2>&1 &
    pids+=($!)
done
for i in $(seq "$first" "$last"); do
    for _ in $(seq 100); do
        grep -q '^listening on' "$work/sim$i.log" && break
        sleep 0.05
    done
    grep -q '^listening on' "$work/sim$i.log" || { echo "stand-in 127.0.0.$i did not start"; exit 1; }
done

# Whole writes each stand-in took so far.
writes() { cat "$work"/sim*.log | grep -c 'whole image written' || true; }

{
    echo "recorders:"
    echo "  vars:"
    echo "    ansible_connection: local"
    echo "    ansible_python_interpreter: $(command -v python3)"
    echo "    queld_port: $port"
    echo "  children:"
    echo "    site_a:"
    echo "      vars: {queld_site: SITEA}"
    echo "      hosts:"
    for i in $(seq 11 20); do echo "        127.0.0.$i:"; done
    echo "    site_b:"
    echo "      vars: {queld_site: SITEB, queld_sampling_ms: 1000}"
    echo "      hosts:"
    for i in $(seq 21 30); do
        if [ "$i" -eq 29 ]; then echo "        127.0.0.$i: {queld_password: pw}"; else echo "        127.0.0.$i:"; fi
    done
} >"$work/inventory.yml"

export ANSIBLE_COLLECTIONS_PATH=$root/integrations/ansible
export ANSIBLE_LOCAL_TEMP=$work/ansible-tmp
export ANSIBLE_NOCOLOR=1
export ANSIBLE_FORKS=20
export ANSIBLE_RETRY_FILES_ENABLED=0
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export PATH=$(dirname "$queldctl"):$PATH

play() { ansible-playbook -i "$work/inventory.yml" "$@"; }
# "changed=N" of each host in the recap, as "HOST N" lines.
recap() { sed -n 's/^\(127\.0\.0\.[0-9]*\) *: ok=[0-9]* *changed=\([0-9]*\).*failed=\([0-9]*\).*/\1 \2 \3/p' "$1"; }

# --- the module's documentation and the lint ---------------------------------------------------
ansible-doc queld.recorder.settings >"$work/doc.txt" 2>&1 || fail "ansible-doc queld.recorder.settings"
grep -q 'backup_dir' "$work/doc.txt" || fail "ansible-doc does not document backup_dir"
if command -v ansible-lint >/dev/null 2>&1; then
    (cd "$root/integrations/ansible" && ansible-lint --offline -q ansible_collections/queld/recorder) \
        >"$work/lint.txt" 2>&1 || { cat "$work/lint.txt"; fail "ansible-lint"; }
else
    echo "note: ansible-lint not found; the lint is left out"
fi

# --- roll-out: every recorder but the recording one, each with its site's values -----------------
play "$collection/playbooks/rollout.yml" >"$work/rollout.txt" 2>&1 && fail "the roll-out should fail on 127.0.0.30"
recap "$work/rollout.txt" >"$work/recap.txt"
[ "$(wc -l <"$work/recap.txt")" -eq 20 ] || { cat "$work/rollout.txt"; fail "the roll-out did not reach all 20 hosts"; }
[ "$(grep -c ' 1 0$' "$work/recap.txt")" -eq 19 ] || { cat "$work/recap.txt"; fail "19 hosts should have changed"; }
grep -q '^127\.0\.0\.30 0 1$' "$work/recap.txt" || fail "127.0.0.30 should have failed"
grep -q 'QUELD is running!' "$work/rollout.txt" || fail "the failure does not say the recorder records"
[ "$(writes)" -eq 19 ] || fail "19 whole writes expected, $(writes) seen"
"$queldctl" read --ip 127.0.0.21 --port "$port" -o "$work/21.QDP70" >/dev/null 2>&1
"$queldctl" export "$work/21.QDP70" -o "$work/21.yaml"
grep -q 'tag: "SITEB-01"' "$work/21.yaml" || fail "127.0.0.21 lacks its site's tag"
grep -q 'sampling_ms: 1000' "$work/21.yaml" || fail "127.0.0.21 lacks its site's sampling"
grep -q 'ip_address: 127.0.0.21$' "$work/21.yaml" || fail "127.0.0.21 did not keep its address"

# --- a second run changes nothing and writes nothing -------------------------------------------
play "$collection/playbooks/rollout.yml" >"$work/again.txt" 2>&1 || true
recap "$work/again.txt" >"$work/recap.txt"
[ "$(grep -c ' 0 0$' "$work/recap.txt")" -eq 19 ] || { cat "$work/again.txt"; fail "the second run changed something"; }
[ "$(writes)" -eq 19 ] || fail "the second run wrote"

# --- check mode tells and writes nothing; diff mode shows the settings ---------------------------
play "$collection/playbooks/rollout.yml" --check -e queld_sampling_ms=2000 >"$work/check.txt" 2>&1 || true
recap "$work/check.txt" >"$work/recap.txt"
# The recording recorder too: reading it is no write.
[ "$(grep -c ' 1 0$' "$work/recap.txt")" -eq 20 ] || { cat "$work/check.txt"; fail "check mode should report 20 changes"; }
[ "$(writes)" -eq 19 ] || fail "check mode wrote"
play "$collection/playbooks/rollout.yml" --check --diff -e queld_sampling_ms=2000 --limit 127.0.0.11 \
    >"$work/diff.txt" 2>&1 || fail "check and diff mode on 127.0.0.11"
grep -q '^-  Sampling rate: 500msec$' "$work/diff.txt" && grep -q '^+  Sampling rate: 2sec.$' "$work/diff.txt" ||
    { cat "$work/diff.txt"; fail "diff mode does not show the sampling before and after"; }

# --- a wrong password fails its host, says so, and is never shown -------------------------------
play "$collection/playbooks/rollout.yml" -v --limit 127.0.0.29 -e queld_password=wrongx \
    >"$work/password.txt" 2>&1 && fail "a wrong password should fail"
grep -q 'Password failed!' "$work/password.txt" || { cat "$work/password.txt"; fail "no clear message for a wrong password"; }
grep -q 'wrongx' "$work/password.txt" && fail "the password shows in the output"

# --- the nightly backup commits only what changed ----------------------------------------------
repo=$work/backup
play "$collection/playbooks/backup.yml" -e "queld_backup_repo=$repo" >"$work/backup.txt" 2>&1 ||
    { cat "$work/backup.txt"; fail "the backup failed"; }
commits() { git -C "$repo" rev-list --count HEAD 2>/dev/null || echo 0; }
[ "$(commits)" -eq 1 ] || fail "the first backup should make one commit"
[ "$(git -C "$repo" ls-files | wc -l)" -eq 20 ] || fail "the backup should hold 20 recorders"
play "$collection/playbooks/backup.yml" -e "queld_backup_repo=$repo" >"$work/backup.txt" 2>&1 || fail "the second backup failed"
[ "$(commits)" -eq 1 ] || fail "a backup without changes made a commit"
printf 'queld-settings: 1\nstoring:\n  sampling_ms: 2000\n' >"$work/change.yaml"
"$queldctl" write "$work/change.yaml" --ip 127.0.0.12 --port "$port" --yes >/dev/null 2>&1
play "$collection/playbooks/backup.yml" -e "queld_backup_repo=$repo" >"$work/backup.txt" 2>&1 || fail "the third backup failed"
[ "$(commits)" -eq 2 ] || fail "a changed recorder should make a commit"
[ "$(git -C "$repo" show --name-only --format= HEAD)" = "127.0.0.12.yaml" ] || fail "the commit should hold only 127.0.0.12"

# --- start and stop, and the scan ---------------------------------------------------------------
play "$collection/playbooks/recording.yml" --limit site_a -e queld_recording=started >"$work/start.txt" 2>&1 ||
    { cat "$work/start.txt"; fail "starting site_a"; }
[ "$(cat "$work"/sim1[1-9].log "$work"/sim20.log | grep -c 'remote STAR')" -eq 10 ] || fail "site_a was not started"
ansible -i "$work/inventory.yml" localhost -m queld.recorder.scan -a "network=127.0.0.0/27 port=$port" \
    >"$work/scan.txt" 2>&1 || fail "the scan"
[ "$(grep -c '"address": "127.0.0.' "$work/scan.txt")" -eq 20 ] || { cat "$work/scan.txt"; fail "the scan should find 20 recorders"; }

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
