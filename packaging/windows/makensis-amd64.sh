#!/bin/sh
# makensis for a 64-bit Unicode installer: the target must be set before the script starts, and
# CPack would split the option at its space.
exec makensis "-XTarget amd64-unicode" "$@"
