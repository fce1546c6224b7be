#!/usr/bin/env bash
# Installs from Debian what the benchmark needs beyond the project's own build dependencies:
# the contenders ripgrep, sd and rpl, GNU time (for peak memory), Python 3 (the runner) and
# liburing (for the reading strategies).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/scripts/install-deps.sh" ripgrep sd rpl time python3 liburing-dev
