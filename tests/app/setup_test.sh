#!/usr/bin/env bash
# The set-up: `make run` builds only the program and the data tool and installs only their
# packages, and starts the program with the demo telephone number and no menu program;
# scripts/install-deps tells the program's packages from those of the tests and benchmarks,
# so that a user without root who has the first can `make run`. install-deps is run as a user
# without root over a dpkg-query that reports chosen packages missing; where the test runs as
# root and cannot become another user, it is reported as skipped (exit status 77).
# Usage: setup_test.sh SOURCE-DIR
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# make run: what it would do, in order.
commands=$(make -s -C "$source_dir" -n run BUILD_DIR="$work/build")
grep -qx 'scripts/install-deps run' <<<"$commands" || fail "make run does not install the run packages first: $commands"
build=$(grep -E '^cmake --build ' <<<"$commands" || true)
[ "$(wc -l <<<"$build")" = 1 ] || fail "make run builds more than once: $build"
[[ "$build" == *"--target renewals renewals-data renewals-preview" ]] || fail "make run builds more than it and the first hour run: $build"
start=$(grep -E '/renewals ' <<<"$commands" | tail -n 1)
[[ "$start" == *"--phone '(212) 555-0100'"* ]] || fail "make run passes no telephone number: $start"
[[ "$start" == *"--menu-program ''"* ]] || fail "make run starts a menu program: $start"
commands=$(make -s -C "$source_dir" -n test BUILD_DIR="$work/build")
grep -qx 'scripts/install-deps all' <<<"$commands" || fail "make test does not install every package first"
grep -qE '^cmake -S . -B .* -DRENEWALS_TESTS=ON' <<<"$commands" || fail "make test does not ask for the tests"

# install-deps as a user without root, over a dpkg-query that knows of every package but
# those named in $work/missing.
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
for p; do :; done
grep -qx "$p" "$(dirname "$0")/../missing" && exit 1
echo 'install ok installed'
FAKE
chmod +x "$work/bin/dpkg-query"
as_user=()
if [ "$(id -u)" = 0 ]; then
  if ! setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    echo "SKIP: running as root, and cannot become another user to run install-deps"
    exit 77
  fi
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work" "$work/bin"
fi
deps() {  # deps SET MISSING...: the status of install-deps SET with MISSING reported missing
  local set=$1
  shift
  printf '%s\n' "$@" >"$work/missing"
  chmod 644 "$work/missing"
  set +e
  env PATH="$work/bin:$PATH" "${as_user[@]}" "$source_dir/scripts/install-deps" "$set" >"$work/out" 2>"$work/err"
  status=$?
  set -e
}
deps run libgtest-dev tmux hyperfine
[ "$status" = 0 ] || fail "install-deps run asks for the packages of the tests: $(cat "$work/err")"
deps test libgtest-dev tmux hyperfine
[ "$status" = 1 ] || fail "install-deps test with GoogleTest missing: status $status"
grep -qF "libgtest-dev tmux" "$work/err" || fail "install-deps test does not name the packages: $(cat "$work/err")"
grep -qF hyperfine "$work/err" && fail "install-deps test names a package of the benchmarks"
deps all hyperfine
[ "$status" = 1 ] && grep -qF hyperfine "$work/err" || fail "install-deps all does not name the benchmarks' packages"
deps run libncurses-dev
[ "$status" = 1 ] && grep -qF libncurses-dev "$work/err" || fail "install-deps run does not name the program's packages"
deps nonsense
[ "$status" = 2 ] || fail "install-deps with an unknown set: status $status"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "set-up test passed"
