#!/usr/bin/env bash
# Builds a release build of Vellamor and starts it, passing on the arguments.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target vellam32
exec ./build/release/vellam32/vellam32 "$@"
