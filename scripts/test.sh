#!/usr/bin/env bash
# Installs what the tests need (the test and CI kit on top of what building
# Quillet needs) and checks that the run command installs none of that kit;
# builds everything and runs every test headless; builds the program as the
# run command does, where any warning fails; then the crash torture, the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer, and each
# fuzz target for a bounded time. Any failure, sanitizer report, fuzzer
# finding or unsafe path ends it non-zero.
# Every test runs once: a test that fails is a failure, never tried again.
# A test that skips is named; in CI (CI=true, where this script installed every
# tool the tests need) a skip fails the run unless tests/expected-skips.txt
# lists it for that pass with its reason, and the expected ones are listed at
# the end.
# FUZZ_SECONDS (default 60) sets the time of each fuzz run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
fuzz_seconds=${FUZZ_SECONDS:-60}
started=$(date +%s)
logs=$(mktemp -d /tmp/quillet-test.XXXXXX)
expected_skips="$here/tests/expected-skips.txt"
skips_seen="$logs/skips"
: >"$skips_seen"

step() {
  echo
  echo "=================================================================="
  echo "== $* ($(($(date +%s) - started)) s so far)"
  echo "=================================================================="
}

# Runs ctest (its arguments follow the pass's name) and then looks at the
# tests that did not run. In CI a skip that tests/expected-skips.txt does not
# list for this pass fails the step, naming the test.
run_ctest() {
  local pass=$1 log="$logs/ctest-$1.log" rc=0
  shift
  "$@" 2>&1 | tee "$log" || rc=$?
  local unexpected=0 name
  # ctest's list: "<tab> 12 - Suite.Name (Skipped)"
  while IFS= read -r name; do
    if awk -F ' [|] ' -v p="$pass" -v n="$name" '$1 == p && $2 == n { found = 1 } END { exit !found }' "$expected_skips"; then
      echo "$pass | $name" >>"$skips_seen"
    else
      echo "!! $name skipped in the $pass pass, and it is not an expected skip"
      unexpected=1
    fi
  done < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(Skipped\|Disabled\|Not Run\))$/\1/p' "$log")
  if [ "$rc" -ne 0 ]; then
    echo "!! the $pass pass failed; the failed tests are listed above"
    return "$rc"
  fi
  if [ "$unexpected" -ne 0 ] && [ "${CI:-}" = true ]; then
    echo "!! in CI every tool is installed, so a test that skips did not check what it is there for"
    return 1
  fi
}

step "1/6 install packages, and check that the run command would install no test tool"
bash "$here/scripts/install-deps.sh" --test
bash "$here/scripts/check-deps.sh"

step "2/6 build and run every test"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$jobs"
# The crash torture has a step of its own, so its figures are shown.
run_ctest plain ctest --test-dir "$here/build" --output-on-failure -j"$jobs" -E '^CrashTorture\.'

step "2/6 (again) the printing tests with a print queue: a private CUPS daemon with a cups-pdf queue"
# The run above used whatever queues the machine has (CI has none); printing must
# hold with a queue too. The machine's own CUPS, if any, is left alone.
run_ctest queue bash "$here/scripts/cups-queue.sh" ctest --test-dir "$here/build" --output-on-failure \
  -j"$jobs" -R '^(Print|PageSetup)'

step "2/6 (package) the Debian package from build/: lintian, appstream, installed, started as nobody, removed"
# Packs the program step 2 built, so nothing is compiled again.
bash "$here/scripts/package-test.sh" "$here/build"

step "2/6 (release) the program built as the run command builds it: Release, no tests, no warning"
cmake -S "$here" -B "$here/build-release-check" -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$here/build-release-check" -j"$jobs" --target quillet

step "3/6 crash torture: saves killed with SIGKILL at random moments"
"$here/build/tests/quillet_core_tests" --gtest_filter='CrashTorture.*'

step "4/6 every test again under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$here" -B "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=ON >/dev/null
cmake --build "$here/build-asan" -j"$jobs"
# Every report ends the process that made it, so the test fails.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The end-to-end desktop tests (label "desktop") ran in step 2; they drive the
# same code through X and would only be slow here.
run_ctest asan ctest --test-dir "$here/build-asan" --output-on-failure -j"$jobs" -LE desktop
unset ASAN_OPTIONS UBSAN_OPTIONS

step "5/6 build the fuzz targets with clang"
CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLET_FUZZ=ON -DQUILLET_TESTS=OFF >/dev/null
cmake --build "$here/build-fuzz" -j"$jobs" --target quillet_fuzzers

step "6/6 fuzz each target for $fuzz_seconds seconds"
fuzz_failed=0
for target in FormatStamp TreeFile Options NoteFile; do
  name=$(echo "$target" | tr '[:upper:]' '[:lower:]')
  # New inputs go to a scratch copy; the seeds in the repository stay as they are.
  work=$here/build-fuzz/corpus/$name
  artifacts=$here/build-fuzz/artifacts/$name
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  echo "-- Fuzz$target"
  set +e
  "$here/build-fuzz/fuzz/Fuzz$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$here/fuzz/corpus/$name" \
    >"$artifacts.log" 2>&1
  rc=$?
  set -e
  grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb)' "$artifacts.log" || true
  if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
    echo "!! Fuzz$target failed (exit $rc); the end of its log:"
    tail -n 60 "$artifacts.log"
    ls -l "$artifacts"
    fuzz_failed=1
  fi
done
[ "$fuzz_failed" -eq 0 ]

step "all passed in $(($(date +%s) - started)) s"
echo "Expected skips ($(wc -l <"$skips_seen") in all), each with its reason:"
while IFS= read -r seen; do
  pass=${seen%% | *}
  name=${seen#* | }
  awk -F ' [|] ' -v p="$pass" -v n="$name" '$1 == p && $2 == n { print "  " p ": " n ": " $3 }' "$expected_skips"
done <"$skips_seen"
rm -rf "$logs"
