# Two commands do everything: `make run` and `make test`.
# Both install what is missing (scripts/install-deps), configure and build first.
# `make test SANITIZE=1` builds and tests with ASan + UBSan in build-asan/.
# `make fuzz` builds the libFuzzer targets with clang in build-fuzz/ and runs
# each for FUZZ_SECONDS (default 60); `make fuzz FUZZ_SECONDS=600` runs longer.

BUILD_DIR   := build
CMAKE_FLAGS :=
ifeq ($(SANITIZE),1)
BUILD_DIR   := build-asan
CMAKE_FLAGS += -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_DIR     := build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build run test bench fuzz fuzz-build clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/bin/velmora-player

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b"; done

fuzz-build: deps
	@test -f $(FUZZ_DIR)/build.ninja || CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -G Ninja \
	  -DVELMORA_FUZZ=ON -DBUILD_TESTING=OFF -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(FUZZ_DIR) --target fuzzers

fuzz: fuzz-build
	@FUZZ_BUILD_DIR=$(FUZZ_DIR) scripts/run-fuzzers $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-fuzz
