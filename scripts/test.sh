#!/usr/bin/env bash
# Installs what is missing, builds and runs every test of Zedix:
#   1. build/      the program, the unit tests and the benchmarks (built, not run);
#                  the unit tests run through ctest;
#   2. build-asan/ the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. tests/e2e/  each end-to-end script, against build/zedix in a virtual X server;
#                  test_package.py builds the .deb, installs it with apt and purges it
#                  again (skipped, and counted so, without root or passwordless sudo).
# Prints a summary and ends with the line "N passed, N failed, N skipped";
# exits non-zero when anything failed. Works as root or as a user with sudo.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
ASAN_BUILD="$ROOT/build-asan"
JOBS=2
XVFB_ARGS='-screen 0 1024x768x24 -noreset'
E2E_TIMEOUT=600

bash "$ROOT/scripts/install-deps.sh" test || { echo "installing the dependencies failed"; echo "0 passed, 1 failed"; exit 1; }

LOGS="$BUILD/test-logs"
mkdir -p "$LOGS"

total_passed=0
total_failed=0
total_skipped=0
summary=()

record() {  # suite passed failed skipped
  summary+=("$(printf '  %-32s %4d passed, %d failed, %d skipped' "$1" "$2" "$3" "$4")")
  total_passed=$((total_passed + $2))
  total_failed=$((total_failed + $3))
  total_skipped=$((total_skipped + $4))
}

section() { printf '\n=== %s ===\n' "$*"; }

# configure_and_build TREE LOG [cmake options...]
configure_and_build() {
  local tree=$1 log=$2
  shift 2
  { cmake -S "$ROOT" -B "$tree" "$@" && cmake --build "$tree" -j "$JOBS"; } 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}

# run_ctest SUITE TREE: runs the tree's tests and records ctest's counts.
run_ctest() {
  local suite=$1 tree=$2 log="$LOGS/$1.log"
  ctest --test-dir "$tree" --output-on-failure --timeout 300 -j "$JOBS" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local line total failed skipped
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    if grep -q 'No tests were found' "$log"; then
      echo "$suite: ctest found no tests"
    fi
    record "$suite" 0 1 0
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failed=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .*\((Skipped|Disabled)\)[[:space:]]*$' "$log")
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  record "$suite" $((total - failed - skipped)) "$failed" "$skipped"
}

# 1. The program, the unit tests and the benchmarks.
section "build (build/: program, unit tests, benchmarks)"
program_ok=0
if configure_and_build "$BUILD" "$LOGS/build.log" -DZEDIX_BUILD_TESTS=ON -DZEDIX_BUILD_BENCH=ON; then
  summary+=("  build: ok")
  program_ok=1
  section "unit tests"
  run_ctest "unit tests" "$BUILD"
else
  record "build FAILED" 0 1 0
  # The end-to-end tests need only the program: run them if it builds on its own.
  cmake --build "$BUILD" --target zedix -j "$JOBS" >>"$LOGS/build.log" 2>&1 && program_ok=1
fi

# 2. The unit tests under the sanitizers. fontconfig keeps its caches until exit:
# the suppressions file names that library only, so real leaks still fail.
section "build (build-asan/: AddressSanitizer + UndefinedBehaviorSanitizer)"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if configure_and_build "$ASAN_BUILD" "$LOGS/build-asan.log" \
     -DCMAKE_BUILD_TYPE=Debug -DZEDIX_SANITIZE=ON -DZEDIX_BUILD_TESTS=ON -DZEDIX_BUILD_BENCH=OFF; then
  summary+=("  build (sanitizers): ok")
  section "unit tests (sanitizers)"
  run_ctest "unit tests (sanitizers)" "$ASAN_BUILD"
else
  record "build (sanitizers) FAILED" 0 1 0
fi
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

# 3. End to end, each script in a virtual X server and a D-Bus session of its own
# (the accessibility bus that the tests read texts and states from).
export ZEDIX_BINARY="$BUILD/zedix"
export ZEDIX_E2E_ARTIFACTS="$BUILD/e2e-artifacts"
shopt -s nullglob
e2e_scripts=("$ROOT"/tests/e2e/test_*.py)
if [ "$program_ok" -ne 1 ]; then
  echo "end-to-end tests not run: the program does not build"
elif [ "${#e2e_scripts[@]}" -eq 0 ]; then
  echo "no end-to-end test scripts"
else
  for script in "${e2e_scripts[@]}"; do
    name=$(basename "$script" .py)
    log="$LOGS/e2e-$name.log"
    section "end to end: $name"
    timeout -k 10 "$E2E_TIMEOUT" xvfb-run -a -s "$XVFB_ARGS" \
      dbus-run-session -- /usr/bin/python3 "$script" </dev/null 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    line=$(grep -E '^[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$' "$log" | tail -n 1)
    if [ -z "$line" ]; then
      echo "$name ended (status $status) without its summary line"
      record "e2e $name" 0 1 0
      continue
    fi
    read -r passed failed skipped < <(sed -E 's/^([0-9]+) passed, ([0-9]+) failed(, ([0-9]+) skipped)?$/\1 \2 \4/' <<<"$line")
    skipped=${skipped:-0}
    if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
      echo "$name exited with status $status"
      failed=1
    fi
    record "e2e $name" "$passed" "$failed" "$skipped"
  done
  echo "screenshots and program output: $ZEDIX_E2E_ARTIFACTS"
fi

section "summary"
printf '%s\n' "${summary[@]}"
echo "logs: $LOGS"
echo "$total_passed passed, $total_failed failed, $total_skipped skipped"
[ "$total_failed" -eq 0 ]
