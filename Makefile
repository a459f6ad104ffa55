# Two commands do everything: `make run` and `make test`.
# Each installs the Debian packages it needs and no more (scripts/install-deps:
# `run` for the player, `test` adds the test tools), configures and builds what
# it needs, then runs.
# `make test SANITIZE=1` builds and tests with ASan + UBSan in build-asan/.
# `make fuzz` builds the libFuzzer targets with clang in build-fuzz/ and runs
# each for FUZZ_SECONDS (default 60); `make fuzz FUZZ_SECONDS=600` runs longer.
# `make install` / `make uninstall` (PREFIX=/usr/local, DESTDIR honoured) and
# `make package` (a .deb in build/) work from build/.

BUILD_DIR   := build
CMAKE_FLAGS :=
ifeq ($(SANITIZE),1)
BUILD_DIR   := build-asan
CMAKE_FLAGS += -DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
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

# $(call build,DIR,TARGETS): builds TARGETS; Ninja's line per step only where a terminal shows it in place.
define build
	@cmake --build $(1) -j $(JOBS) $(if $(2),--target $(2)) -- $$([ -t 1 ] || echo --quiet)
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

test:
	@$(DEPS) run test
	$(call configure,$(BUILD_DIR),-DBUILD_TESTING=ON $(CMAKE_FLAGS))
	$(call build,$(BUILD_DIR),)
	@cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS); status=$$?; \
	  ../scripts/skip-reasons Testing/Temporary/LastTest.log; exit $$status

bench:
	@$(DEPS) run bench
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
	@FUZZ_BUILD_DIR=$(FUZZ_DIR) scripts/run-fuzzers $(FUZZ_SECONDS)

# Both programs, the desktop entry, icons, AppStream file and man pages.
install:
	@$(DEPS) run
	$(call configure,build,)
	$(call build,build,velmora-player velmora-info velmora-desktop-files)
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

# Removes what the last `make install` put in place (build/install_manifest.txt
# lists it without DESTDIR); give the same DESTDIR.
uninstall:
	@test -f build/install_manifest.txt || { echo "uninstall: nothing installed from build/"; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do if [ -e "$(DESTDIR)$$f" ]; then rm -f "$(DESTDIR)$$f" && echo "removed $(DESTDIR)$$f"; fi; \
	  done < build/install_manifest.txt
	@[ -n "$(DESTDIR)" ] || scripts/update-desktop-caches "$(PREFIX)"
	@rm -f build/install_manifest.txt

package:
	@$(DEPS) run
	$(call configure,build,)
	$(call build,build,velmora-player velmora-info velmora-desktop-files)
	@cd build && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls build/velmora-player_*.deb

clean:
	rm -rf build build-asan build-fuzz
