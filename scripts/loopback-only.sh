#!/usr/bin/env bash
# Runs a command where only loopback can be reached: in a network namespace of its own whose one
# interface, lo, is up. Tests talk to stand-in recorders on 127.0.0.x; here no mistake in a test
# can reach a real recorder (such as one at its factory address) or any other host.
#
#   scripts/loopback-only.sh COMMAND [ARG...]
#
# Making the namespace needs root (or CAP_SYS_ADMIN) and `unshare` and `ip`. Where the system
# refuses it, the command runs with the system's network as it is, after a note on standard error.
# Nothing that needs the network (installing packages) belongs inside.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

# Tried first on its own, so that a refusal is told apart from the command's own failure.
if command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 &&
    unshare --net -- ip link set lo up >/dev/null 2>&1; then
    exec unshare --net -- bash -c 'ip link set lo up && exec "$@"' loopback-only "$@"
fi

echo "loopback-only: no network namespace here (unshare --net refused, or unshare or ip" \
    "missing); running with the system's network" >&2
exec "$@"
