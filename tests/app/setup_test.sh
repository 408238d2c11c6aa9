#!/usr/bin/env bash
# The set-up: `make run` builds only the program and the data tool and installs only their
# packages, and starts the program with the demo telephone number and no menu program; `make
# install` needs only those packages too, builds only what it installs and installs it;
# scripts/install-deps tells the program's packages from those of the tests and benchmarks,
# so that a user without root who has the first can `make run`. install-deps is run as a user
# without root over a dpkg-query that reports chosen packages missing, from a copy that user
# can read: the checks are made on the source as given and on a copy of it in a folder that
# other users cannot enter (as a clone in an administrator's home). Where the test runs as
# root and cannot become another user, it is reported as skipped (exit status 77).
# Usage: setup_test.sh SOURCE-DIR BUILD-DIR (BUILD-DIR: a build of the program, installed
# from into a temporary folder)
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A dpkg-query that knows of every package but those named in $work/missing.
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
for p; do :; done
grep -qx "$p" "$(dirname "$0")/../missing" && exit 1
echo 'install ok installed'
FAKE
chmod +x "$work/bin/dpkg-query"
: >"$work/missing"
chmod 644 "$work/missing"
as_user=()
if [ "$(id -u)" = 0 ]; then
  if ! setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    echo "SKIP: running as root, and cannot become another user to run install-deps"
    exit 77
  fi
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work" "$work/bin"
  if ! "${as_user[@]}" test -x "$work/bin/dpkg-query"; then
    echo "SKIP: user 65534 cannot enter the temporary folder $work"
    exit 77
  fi
fi

# The source in a folder only its owner can enter, as a fresh clone made there would be.
mkdir -m 700 "$work/private"
mkdir "$work/private/clone"
cp -R "$source_dir/Makefile" "$source_dir/scripts" "$work/private/clone/"

check_source() {  # check_source DIR: the set-up commands of the source in DIR
  local dir=$1 where="($1)"
  # make run: what it would do, in order.
  commands=$(make -s -C "$dir" -n run BUILD_DIR="$work/build")
  grep -qx 'scripts/install-deps run' <<<"$commands" || fail "$where make run does not install the run packages first: $commands"
  build=$(grep -E '^cmake --build ' <<<"$commands" || true)
  [ "$(wc -l <<<"$build")" = 1 ] || fail "$where make run builds more than once: $build"
  [[ "$build" == *"--target renewals renewals-data renewals-preview" ]] || fail "$where make run builds more than it and the first hour run: $build"
  start=$(grep -E '/renewals ' <<<"$commands" | tail -n 1)
  [[ "$start" == *"--phone '(212) 555-0100'"* ]] || fail "$where make run passes no telephone number: $start"
  [[ "$start" == *"--menu-program ''"* ]] || fail "$where make run starts a menu program: $start"
  commands=$(make -s -C "$dir" -n test BUILD_DIR="$work/build")
  grep -qx 'scripts/install-deps all' <<<"$commands" || fail "$where make test does not install every package first"
  grep -qE '^cmake -S . -B .* -DRENEWALS_TESTS=ON' <<<"$commands" || fail "$where make test does not ask for the tests"

  # make install: the program's packages only, and a build of only what it installs.
  commands=$(make -s -C "$dir" -n install BUILD_DIR="$work/build" PREFIX="$work/prefix")
  grep -qx 'scripts/install-deps run' <<<"$commands" || fail "$where make install does not install the run packages first: $commands"
  grep -qE 'install-deps (all|test)' <<<"$commands" && fail "$where make install installs the packages of the tests: $commands"
  grep -qE 'RENEWALS_TESTS=ON' <<<"$commands" && fail "$where make install builds the tests: $commands"
  build=$(grep -E '^cmake --build ' <<<"$commands" || true)
  [ "$(wc -l <<<"$build")" = 1 ] && [[ "$build" == *"--target renewals renewals-data renewals-preview" ]] ||
    fail "$where make install builds other than what it installs: $build"
  tail -n 1 <<<"$commands" | grep -qxF "cmake --install $work/build --prefix $work/prefix" ||
    fail "$where make install does not end by installing: $commands"

  # install-deps as a user without root, from a copy that user can read.
  mkdir -p "$work/run"
  cp "$dir/scripts/install-deps" "$work/run/install-deps"
  chmod 755 "$work/run" "$work/run/install-deps"
  deps() {  # deps SET MISSING...: the status of install-deps SET with MISSING reported missing
    local set=$1
    shift
    printf '%s\n' "$@" >"$work/missing"
    set +e
    env PATH="$work/bin:$PATH" "${as_user[@]}" "$work/run/install-deps" "$set" >"$work/out" 2>"$work/err"
    status=$?
    set -e
  }
  deps run libgtest-dev tmux hyperfine
  [ "$status" = 0 ] || fail "$where install-deps run asks for the packages of the tests: $(cat "$work/err")"
  deps test libgtest-dev tmux hyperfine
  [ "$status" = 1 ] || fail "$where install-deps test with GoogleTest missing: status $status"
  grep -qF "libgtest-dev tmux" "$work/err" || fail "$where install-deps test does not name the packages: $(cat "$work/err")"
  grep -qF hyperfine "$work/err" && fail "$where install-deps test names a package of the benchmarks"
  deps all hyperfine
  [ "$status" = 1 ] && grep -qF hyperfine "$work/err" || fail "$where install-deps all does not name the benchmarks' packages"
  deps run libncurses-dev
  [ "$status" = 1 ] && grep -qF libncurses-dev "$work/err" || fail "$where install-deps run does not name the program's packages"
  deps nonsense
  [ "$status" = 2 ] || fail "$where install-deps with an unknown set: status $status"
  : >"$work/missing"
}
check_source "$source_dir"
check_source "$work/private/clone"

# make install over the build given, into a temporary prefix, every package there (as the
# fake dpkg-query says, so that nothing is installed): the three programs, each of which
# starts, and their manual pages.
set +e
env PATH="$work/bin:$PATH" make -s -C "$source_dir" install BUILD_DIR="$build_dir" PREFIX="$work/prefix" JOBS=1 \
  >"$work/install.out" 2>&1
status=$?
set -e
[ "$status" = 0 ] || fail "make install: status $status: $(tail -n 5 "$work/install.out")"
for tool in renewals renewals-data renewals-preview; do
  [ -x "$work/prefix/bin/$tool" ] || { fail "make install did not install bin/$tool"; continue; }
  "$work/prefix/bin/$tool" --version >/dev/null 2>&1 || fail "the installed $tool does not start"
  [ -f "$work/prefix/share/man/man1/$tool.1" ] || fail "make install did not install the manual page of $tool"
done
if [ "$failures" -ne 0 ]; then exit 1; fi
echo "set-up test passed"
