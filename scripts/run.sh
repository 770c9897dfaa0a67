#!/usr/bin/env bash
# Installs what building and running need, builds Zedix into build/ and starts it.
# The program keeps the pupils' files in ./Eleves/TAVEX/ under the directory it is
# started from, so it runs in the caller's working directory: start this script
# from the folder where the class's data should live.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$ROOT/scripts/install-deps.sh"
# The tests and benchmarks need packages that only scripts/test.sh installs.
cmake -S "$ROOT" -B "$ROOT/build" -DZEDIX_BUILD_TESTS=OFF -DZEDIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$ROOT/build" --target zedix zedix-bilan -j 2
exec "$ROOT/build/zedix"
