# The two commands: `make run` builds and starts DAYLO, `make test` builds and runs every test.
WERROR ?= OFF
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAYLO_WERROR=$(WERROR)
ASAN_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DDAYLO_WERROR=$(WERROR) -DDAYLO_SANITIZE=ON
FUZZ_SECONDS ?= 20
# After each ctest run: how many test cases were skipped, and why (those that need root,
# when another user runs the tests).
SKIPPED = python3 tests/skipped.py

.PHONY: run check test build deb bench clang fuzz fuzz-build fuzz-check random-input clean

# bin/ is the program's home: CAL.DAT is kept beside bin/daylo, out of the build tree.
run: build
	@mkdir -p bin
	@cp build/release/daylo bin/daylo.new && mv -f bin/daylo.new bin/daylo
	@exec bin/daylo $(ARGS)

build:
	@scripts/deps.sh build
	@cmake -S . -B build/release $(CMAKE_FLAGS) -DDAYLO_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS) --target daylo

# The quick round while working: the release tree and its unit tests (the GoogleTest
# cases of tests/<folder>/), without the terminal, sanitizer, clang and fuzz stages of
# `make test`.
check:
	@scripts/deps.sh test
	@cmake -S . -B build/release $(CMAKE_FLAGS) -DDAYLO_TESTS=ON -DDAYLO_BENCH=ON >/dev/null
	@cmake --build build/release -j $(JOBS)
	@ctest --test-dir build/release --output-on-failure -j $(JOBS) -L unit; s=$$?; $(SKIPPED) build/release; exit $$s

test:
	@scripts/deps.sh test
	cmake -S . -B build/release $(CMAKE_FLAGS) -DDAYLO_TESTS=ON -DDAYLO_BENCH=ON >/dev/null
	cmake --build build/release -j $(JOBS)
	ctest --test-dir build/release --output-on-failure -j $(JOBS); s=$$?; $(SKIPPED) build/release; exit $$s
	cmake -S . -B build/asan $(ASAN_FLAGS) >/dev/null
	cmake --build build/asan -j $(JOBS)
	ctest --test-dir build/asan --output-on-failure -j $(JOBS); s=$$?; $(SKIPPED) build/asan; exit $$s
	$(MAKE) --no-print-directory clang
	$(MAKE) --no-print-directory fuzz-check

# The whole tree (program, tests, benchmarks) built with clang as well, where a
# warning is an error whatever WERROR says: it builds without one under both
# compilers. Nothing is run from it.
clang:
	@scripts/deps.sh test
	CXX=clang++ cmake -S . -B build/clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAYLO_WERROR=ON -DDAYLO_TESTS=ON -DDAYLO_BENCH=ON >/dev/null
	cmake --build build/clang -j $(JOBS)

# The fuzz targets in `make test`: over their corpus and a fixed number of inputs from
# a fixed seed, so that a tree gives the same answer every time. `make fuzz` looks for
# new faults for FUZZ_SECONDS per target from a random seed; an input that crashes is
# copied into tests/fuzz/corpus/ (commit it with its fix).
fuzz-build:
	CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAYLO_WERROR=$(WERROR) -DDAYLO_TESTS=OFF -DDAYLO_FUZZ=ON >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target load_notes_fuzz key_decoder_fuzz text_box_fuzz import_ics_fuzz

fuzz-check: fuzz-build
	tests/fuzz/run.sh build/fuzz --check

fuzz: fuzz-build
	tests/fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# The Debian package, daylo_VERSION_ARCH.deb in $(DEB_DIR) (README, "The Debian
# package"). The date in it is SOURCE_DATE_EPOCH's, else the last commit's (the time of
# the build outside a git checkout), so that a build of the same tree gives the same bytes.
DEB_DIR ?= build/deb
# The compiler and linker get Debian's flags (dpkg-buildflags), every hardening among them.
deb:
	@scripts/deps.sh deb
	@export SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct 2>/dev/null || date +%s)} && \
	  export DEB_BUILD_MAINT_OPTIONS=hardening=+all && \
	  cmake -S . -B $(DEB_DIR) -DCMAKE_BUILD_TYPE=Release -DDAYLO_WERROR=$(WERROR) -DDAYLO_TESTS=OFF \
	    -DDAYLO_DEB=ON -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null && \
	  cmake --build $(DEB_DIR) -j $(JOBS) && \
	  cd $(DEB_DIR) && cpack -G DEB >/dev/null && ls "$$PWD"/daylo_*.deb

# The random-input test at its full length, under AddressSanitizer and
# UndefinedBehaviorSanitizer (`make test` runs it with 3,000 events).
# RANDOM_SEED picks another stream of events.
RANDOM_EVENTS ?= 100000
RANDOM_SEED ?= 20261101
random-input:
	@scripts/deps.sh test
	cmake -S . -B build/asan $(ASAN_FLAGS) >/dev/null
	cmake --build build/asan -j $(JOBS) --target program_tests
	DAYLO_RANDOM_EVENTS=$(RANDOM_EVENTS) DAYLO_RANDOM_SEED=$(RANDOM_SEED) \
	  build/asan/tests/program_tests --gtest_filter='RandomInput.*'

# Not part of `make test`: the benchmarks and their goals (README, "Benchmarks").
# BENCH_ARGS go to bench/terminal_bench.py, e.g. BENCH_ARGS="--runs 5 --sizes empty,100k".
bench:
	@scripts/deps.sh bench
	cmake -S . -B build/release $(CMAKE_FLAGS) -DDAYLO_BENCH=ON >/dev/null
	cmake --build build/release -j $(JOBS)
	bench/run.sh build/release $(BENCH_ARGS)

clean:
	rm -rf build
