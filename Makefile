# The two entry points of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: setup build run test test-release test-sanitize bench clean

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

run: build
	FOLV=$(CURDIR)/build/release/demo ./build/release/bin/fvstart

test-release: build
	cd build/release && ctest --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B build/sanitize $(GEN) -DCMAKE_BUILD_TYPE=Debug -DFV_SANITIZE=ON
	cmake --build build/sanitize -j $(JOBS)
	cd build/sanitize && ctest --output-on-failure -j $(JOBS)

test: test-release test-sanitize

bench: setup
	cmake -S . -B build/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DFV_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bash bench/run.sh build/bench

clean:
	rm -rf build
