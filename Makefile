# Quibbleton: `make run` plays in a window, `make test` runs every test. Both set up a fresh
# Debian 12 machine first.
JOBS ?= $(shell nproc)
PRESET ?= release
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test asan bench fuzz soak format clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET) $(CMAKE_ARGS)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./build/$(PRESET)/quibbleton

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan:
	$(MAKE) test PRESET=asan

# The benchmarks (not part of CI): every figure, as JSON under build/bench/results, printed as
# tables and written into docs/performance.md.
bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	python3 bench/run.py build/bench

# Each fuzz target for FUZZ_SECONDS (clang, libFuzzer); the seeds come from the release build's
# assets when the fuzz build has none of its own.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# The long reliability runs under the sanitizers: 1000 kills of a writer, 1 000 000 monkey events
# (and a fiftieth of that on the software renderer).
soak: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	QB_KILLS=1000 QB_MONKEY_EVENTS=1000000 ctest --preset asan -R '^(DurableSave|Monkey)\.' --timeout 7200 --output-on-failure

format:
	find engine game tools tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
