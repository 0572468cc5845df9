# Set-up and everyday commands. Every target installs what it needs first, so each one works on a
# fresh machine.
JOBS ?= $(shell nproc)
# Tests run one more at a time than there are cores: a fifth of a test run is spent waiting (programs
# starting, the display server, child processes), and the extra test fills that time.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) + 1 )))
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
DEMO_BUILD ?= build-demo
CMAKE_FLAGS ?=
# Optimised builds carry line tables only (enough for backtraces and profiles, a fifth less compile
# time than full debug information); the address-sanitizer build is optimised lightly, which runs
# its tests several times faster than no optimisation and still reports every line exactly.
OPT_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
ASAN_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
FUZZ_SECONDS ?= 20
# The fuzz harnesses' sanitizers: "undefined" alone runs the readers faster, without ASan's checks.
FUZZ_SANITIZERS ?= address,undefined
FUZZ_CONFIGURE = CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAVO_FUZZ=ON -DKAVO_FUZZ_SANITIZERS=$(FUZZ_SANITIZERS) -DKAVO_GUI=OFF -DKAVO_TESTS=OFF -DKAVO_BENCH=OFF
# The sanitizer builds are compiled by clang, each library as one unit: clang builds them in about
# half the time g++ takes, and their tests run faster under its instrumentation. A folder an older
# checkout configured for g++ is configured afresh, since CMake cannot change the compiler of a
# configured folder.
SANITIZER_COMPILERS = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKAVO_UNITY=ON
clang_folder = @if [ -f $(1)/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' $(1)/CMakeCache.txt; then \
  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; fi

.PHONY: deps deps-cli install build test test-asan test-tsan format-check demo gui bench fuzz fuzz-smoke smoke clean

deps:
	bash scripts/install-deps.sh all

# Only what kavo-cli needs: make demo's first run stays short.
deps-cli:
	bash scripts/install-deps.sh cli

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(OPT_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: deps format-check
	cmake -S . -B $(BUILD) -G Ninja $(OPT_FLAGS) -DKAVO_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)
	$(MAKE) test-asan test-tsan fuzz-smoke

test-asan: deps
	$(call clang_folder,$(ASAN_BUILD))
	cmake -S . -B $(ASAN_BUILD) -G Ninja $(SANITIZER_COMPILERS) $(ASAN_FLAGS) -DKAVO_SANITIZE=address -DKAVO_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(TEST_JOBS) -LE slow

# Threading logic lives in the Qt-free core, so the thread sanitizer runs the core's tests only.
test-tsan: deps
	$(call clang_folder,$(TSAN_BUILD))
	cmake -S . -B $(TSAN_BUILD) -G Ninja $(SANITIZER_COMPILERS) $(OPT_FLAGS) -DKAVO_SANITIZE=thread -DKAVO_GUI=OFF -DKAVO_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(TEST_JOBS) -LE slow

format-check:
	@files=$$(git ls-files '*.cpp' '*.h'); \
	if [ -n "$$files" ]; then clang-format --dry-run --Werror $$files; fi

# The road a new user takes, in minutes: only kavo-cli is built (no desktop, tests or benchmarks, in a
# folder of its own), then detect finds the board in the bundled photos and compute gives the focal
# length, printed beside the truth.
demo: deps-cli
	cmake -S . -B $(DEMO_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVO_GUI=OFF -DKAVO_TESTS=OFF -DKAVO_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(DEMO_BUILD) -j $(JOBS) --target kavo-cli
	bash scripts/demo.sh $(DEMO_BUILD)

# Installs the programs stripped, with their manual pages, completion and desktop files (PREFIX as
# configured, /usr/local by default).
install: build
	cmake --install $(BUILD) --strip

gui: build
	./$(BUILD)/src/gui/kavo

bench: deps
	cmake -S . -B $(BUILD) -G Ninja $(OPT_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	bash scripts/bench.sh $(BUILD)

fuzz: deps
	$(FUZZ_CONFIGURE)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kavo_fuzz_harnesses
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(or $(FUZZ_TIME),300) $(FUZZ_HARNESSES)

fuzz-smoke: deps
	@if [ -d fuzz ] && [ -f fuzz/CMakeLists.txt ]; then \
	  $(FUZZ_CONFIGURE) && \
	  cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kavo_fuzz_harnesses && \
	  bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS); \
	fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(DEMO_BUILD)
