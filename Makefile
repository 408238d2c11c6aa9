# The two set-up commands: `make run` and `make test`. Both install what is missing first:
# `make run` (and `make install`) only the packages of the program and the data tool, `make
# test` those of the tests, the benchmarks and the fuzz targets too (scripts/install-deps).
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
# The office telephone number of the demo office, printed on mode 5's garage form.
DEMO_PHONE ?= (212) 555-0100

# The builds say what they build, not which directory each of CMake's own makes enters.
MAKEFLAGS += --no-print-directory

.PHONY: all deps deps-run build build-run test test-asan test-tsan run demo demo-reset clean install format-check

all: build

deps:
	@scripts/install-deps all

deps-run:
	@scripts/install-deps run

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENEWALS_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what `make run` and the README's first hour run: the program, the data tool and the
# print preview tool.
build-run: deps-run $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target renewals renewals-data renewals-preview

test: build
	cd $(BUILD_DIR) && $(CURDIR)/scripts/ctest-short --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DRENEWALS_SANITIZE=ON -DRENEWALS_WERROR=ON -DRENEWALS_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && $(CURDIR)/scripts/ctest-short --output-on-failure -j $(JOBS)

# The same under ThreadSanitizer, in a build of its own (RelWithDebInfo: the sanitizer's cost
# on top of a Debug build would double the run). TSAN_TESTS narrows it to the tests whose
# names match (ctest -R), as on a machine too small for the whole suite twice over.
# TSAN_SKIP: tests to leave out (ctest -E), none by default: the signal handler only notes the
# signal and every wait returns at it, so the signal tests run under it too.
# Every report of every process the tests start (the program run by a shell test too, whose
# standard error the test may not show) goes to a file of tsan-reports/: one there fails the run.
TSAN_TESTS ?=
TSAN_SKIP ?=
TSAN_REPORTS = $(abspath $(TSAN_DIR))/tsan-reports
test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENEWALS_TSAN=ON -DRENEWALS_WERROR=ON -DRENEWALS_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS)
	rm -rf $(TSAN_REPORTS) && mkdir -p $(TSAN_REPORTS)
	cd $(TSAN_DIR) && TSAN_OPTIONS='halt_on_error=1 log_path=$(TSAN_REPORTS)/report' \
	  $(CURDIR)/scripts/ctest-short --output-on-failure -j $(JOBS) $(if $(TSAN_TESTS),-R '$(TSAN_TESTS)') $(if $(TSAN_SKIP),-E '$(TSAN_SKIP)')
	@if [ -n "$$(ls -A $(TSAN_REPORTS))" ]; then cat $(TSAN_REPORTS)/*; echo "ThreadSanitizer reports in $(TSAN_REPORTS)"; exit 1; fi

# The demo office lives in demo/; it is written once and kept between runs. A run changes it
# (a mode-3 update rewrites tenants, the letter editor its letter texts): `make demo-reset`
# writes it afresh.
demo: build-run
	@if [ ! -f demo/A-APT.TAB ]; then $(BUILD_DIR)/renewals-data demo demo/; fi

demo-reset: build-run
	$(BUILD_DIR)/renewals-data demo --force demo/
	rm -f demo/RENEWALS.DB demo/RENEWALS.DB-wal demo/RENEWALS.DB-shm demo/RENEWALS.DB-journal demo/LPT1.PRN demo/LPT1.pdf

# The demo office's telephone number lets mode 5 print; with no menu program "E" ends the
# program.
run: demo
	$(BUILD_DIR)/renewals --printer demo/LPT1.PRN --preview demo/LPT1.pdf --phone '$(DEMO_PHONE)' --menu-program '' --stationery-new-york forms/new-york.form --stationery-new-york-laser forms/new-york-laser.form --stationery-new-york-state forms/new-york-state.form demo/

# Every C++ file of the repository as .clang-format lays it out (CI checks it).
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# What is installed, and only that is built: the program, the data tool and the preview tool
# (and the manual pages); only the program's packages are needed.
install: deps-run $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target renewals renewals-data renewals-preview
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR)
