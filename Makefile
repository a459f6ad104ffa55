# Two commands do everything: `make run` and `make test`.
# Each installs the Debian packages it needs and no more (scripts/install-deps:
# `run` for the player, `test` adds the test tools), configures and builds what
# it needs, then runs.
# `make test SANITIZE=1` builds and tests with ASan + UBSan in build-asan/.
# `make test PIPEWIRE=1` installs PipeWire (it then starts at every login) and
# runs the real-sound tests through a private one as well.
# `make fuzz` builds the libFuzzer targets with clang in build-fuzz/ and runs
# each for FUZZ_SECONDS (default 60), one per core; `make fuzz FUZZ_SECONDS=600` runs longer.
# `make install` / `make uninstall` (PREFIX=/usr/local, DESTDIR honoured) and
# `make package` (a .deb in build/) work from build/.
# On a terminal the build shows Ninja's status line; in a pipe, a log or CI
# (CI=true) only the compiler's messages (scripts/build).

BUILD_DIR   := build
CMAKE_FLAGS :=
ifeq ($(SANITIZE),1)
BUILD_DIR   := build-asan
CMAKE_FLAGS += -DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
endif
# PIPEWIRE=1: the real-sound tests run through a private PipeWire as well.
PIPEWIRE_TIER :=
ifeq ($(PIPEWIRE),1)
PIPEWIRE_TIER := pipewire
CMAKE_FLAGS   += -DVELMORA_PIPEWIRE_TESTS=ON
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
export JOBS
FUZZ_DIR     := build-fuzz
FUZZ_SECONDS ?= 60
PREFIX       ?= /usr/local
DEPS         := scripts/install-deps

# $(call configure,DIR,OPTIONS): configures DIR when it is new or its cache
# lacks one of the -DNAME=VALUE OPTIONS; objects already built stay. A new
# build directory builds no tests or benchmarks until a target asks for them.
# CMake's own output goes to a log.
define configure
	@ok=1; test -f $(1)/build.ninja || ok=0; \
	for o in $(2); do kv=$${o#-D}; \
	  grep -q "^$${kv%%=*}:[A-Z]*=$${kv#*=}$$" $(1)/CMakeCache.txt 2>/dev/null || ok=0; done; \
	if [ $$ok = 0 ]; then \
	  echo "configuring $(1)"; mkdir -p $(1); \
	  cmake -S . -B $(1) -G Ninja $(2) >$(1)/configure.log 2>&1 || { cat $(1)/configure.log; exit 1; }; \
	fi
endef

# $(call build,DIR,TARGETS): builds TARGETS (all when empty), with Ninja's
# status line on a terminal.
define build
	@scripts/build $(1) $(2)
endef

.PHONY: all run test bench fuzz fuzz-build install uninstall package clean

all: run-build

.PHONY: run-build
run-build:
	@$(DEPS) run
	$(call configure,$(BUILD_DIR),$(CMAKE_FLAGS))
	$(call build,$(BUILD_DIR),velmora-player)

# Only the player is built: tests, tools and benchmarks wait for their own targets.
run: run-build
	$(BUILD_DIR)/bin/velmora-player

# The tests package the build and check the .deb: they need the package tier.
test:
	@$(DEPS) run package test $(PIPEWIRE_TIER)
	$(call configure,$(BUILD_DIR),-DBUILD_TESTING=ON $(CMAKE_FLAGS))
	$(call build,$(BUILD_DIR),)
	@cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS); status=$$?; \
	  ../scripts/skip-reasons Testing/Temporary/LastTest.log; exit $$status

bench:
	@$(DEPS) run bench $(PIPEWIRE_TIER)
	$(call configure,$(BUILD_DIR),-DVELMORA_BENCH=ON $(CMAKE_FLAGS))
	$(call build,$(BUILD_DIR),)
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b"; done

fuzz-build:
	@$(DEPS) run fuzz
	@test -f $(FUZZ_DIR)/build.ninja || { mkdir -p $(FUZZ_DIR) && CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -G Ninja \
	  -DVELMORA_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >$(FUZZ_DIR)/configure.log 2>&1 \
	  || { cat $(FUZZ_DIR)/configure.log; exit 1; }; }
	$(call build,$(FUZZ_DIR),fuzzers)

fuzz: fuzz-build
	@FUZZ_BUILD_DIR=$(FUZZ_DIR) FUZZ_JOBS=$${FUZZ_JOBS:-$(JOBS)} scripts/run-fuzzers $(FUZZ_SECONDS)

# Both programs, the desktop entry, icons, AppStream file, man pages, copyright
# and changelog. build/install-record.txt keeps what the install put in place
# and which folders and desktop caches it created (scripts/install-prefix).
INSTALL_RECORD := build/install-record.txt
install:
	@$(DEPS) run
	$(call configure,build,)
	$(call build,build,velmora-player velmora-info velmora-desktop-files)
	@DESTDIR="$(DESTDIR)" scripts/install-prefix build "$(PREFIX)" $(INSTALL_RECORD)

# Takes back what the last `make install` put in place and the folders and
# caches it created, leaving the prefix as it was; give the same DESTDIR.
uninstall:
	@DESTDIR="$(DESTDIR)" scripts/uninstall-prefix $(INSTALL_RECORD)

package:
	@$(DEPS) run package
	$(call configure,build,)
	$(call build,build,velmora-player velmora-info velmora-desktop-files)
	@cd build && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls build/velmora-player_*.deb

clean:
	rm -rf build build-asan build-fuzz
