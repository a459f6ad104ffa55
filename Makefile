# Two commands do everything: `make run` and `make test`.
# Both install what is missing (scripts/install-deps), configure and build first.
# `make test SANITIZE=1` builds and tests with ASan + UBSan in build-asan/.

BUILD_DIR   := build
CMAKE_FLAGS :=
ifeq ($(SANITIZE),1)
BUILD_DIR   := build-asan
CMAKE_FLAGS += -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test bench clean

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

clean:
	rm -rf build build-asan
