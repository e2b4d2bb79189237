# The two entry points of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deb setup build run format format-check lint test test-release test-sanitize test-fuzz fuzz fuzz-build bench clean

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

run: build
	FOLV=$(CURDIR)/build/release/demo ./build/release/bin/fvstart

# The tests build with warnings as errors, and the sources must be formatted.
test-release: setup format-check
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DFV_WERROR=ON
	cmake --build build/release -j $(JOBS)
	cd build/release && ctest --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B build/sanitize $(GEN) -DCMAKE_BUILD_TYPE=Debug -DFV_SANITIZE=ON -DFV_WERROR=ON
	cmake --build build/sanitize -j $(JOBS)
	cd build/sanitize && ctest --output-on-failure -j $(JOBS)

# The fuzz targets, built with clang (libFuzzer, ASan, UBSan): `make test` runs each over its
# seed corpus for a few seconds; `make fuzz` for FUZZ_SECONDS each (FUZZ_TARGETS to choose).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

fuzz-build: setup
	cmake -S . -B build/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DFV_FUZZ=ON -DFV_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets

test-fuzz: fuzz-build
	cd build/fuzz && ctest --output-on-failure -j $(JOBS) -L fuzz

fuzz: fuzz-build
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Every C++ source and header git knows of, in the house style of .clang-format.
FORMAT_FILES = $(shell git ls-files '*.cc' '*.h' 2>/dev/null)

format:
	clang-format -i $(FORMAT_FILES)

format-check: setup
	@if [ -n "$(FORMAT_FILES)" ]; then clang-format --dry-run --Werror $(FORMAT_FILES); fi

# shellcheck over the scripts (.shellcheckrc), and clang-tidy (.clang-tidy) over src/ on the
# compile commands of the release build.
SHELL_SCRIPTS = $(wildcard scripts/*.sh tests/terminal/*.sh)

lint: test-release
	shellcheck $(SHELL_SCRIPTS)
	run-clang-tidy -quiet -p build/release -j $(JOBS) -extra-arg=-Wno-unknown-warning-option \
	  "$(CURDIR)/src/"

test: test-release lint test-sanitize test-fuzz deb

bench: setup
	cmake -S . -B build/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DFV_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bash bench/run.sh build/bench

clean:
	rm -rf build

# The Debian package folivane_<version>_<arch>.deb in $(DEB_BUILD), hardened and stripped,
# checked by lintian and by the package test (which also installs and removes it with dpkg
# where FV_PACKAGE_INSTALL=1, as CI sets it, and it runs as root).
DEB_BUILD ?= build/deb
deb: setup
	cmake -S . -B $(DEB_BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Release -DFV_TESTS=OFF -DFV_DEB=ON \
	  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
	  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/folivane_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error,warning $(DEB_BUILD)/folivane_*.deb
	FV_PACKAGE_INSTALL=$${FV_PACKAGE_INSTALL:-$${CI:+1}} bash tests/package/test_package.sh $(DEB_BUILD)
