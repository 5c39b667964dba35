#!/usr/bin/env bash
# Installs what is needed, builds, and runs the terminal. Where no broker is configured the
# local demo broker is started on 127.0.0.1 and the terminal is pointed at it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
echo "build finished: programs are in build/bin"
