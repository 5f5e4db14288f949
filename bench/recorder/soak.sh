#!/usr/bin/env bash
# The real recorder records an hour from the file capture device (WAV output) while a busy loop
# runs on every core, then every song it kept is compared with the programme sample for sample.
# Usage: soak.sh [minutes]   (default 60; needs the build: bash scripts/build)
set -euo pipefail
cd "$(dirname "$0")/../.."
exec build/tests/recorder_soak --minutes="${1:-60}"
