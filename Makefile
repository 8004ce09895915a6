# Quibbleton: `make run` plays in a window, `make test` runs every test, `make web` builds the
# game for the browser into build/web/. Each sets up a fresh Debian 12 machine first.
JOBS ?= $(shell nproc)
PRESET ?= release
FUZZ_SECONDS ?= 60

WEB_PORT ?= 8000

.PHONY: all deps build run test asan bench fuzz soak format clean deps-web web web-serve web-test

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

deps-web:
	@bash scripts/install-deps.sh --web

# The browser build: the wasm libraries once from Debian's sources (cached), the assets from the
# native asset compiler, then the site in build/web/.
web: deps-web
	cmake --preset $(PRESET) $(CMAKE_ARGS)
	cmake --build --preset $(PRESET) -j $(JOBS) --target assets
	bash scripts/build-web.sh build/$(PRESET)/assets build/web-build build/web $(JOBS)

# Serves build/web on http://127.0.0.1:$(WEB_PORT)/ for a browser on this machine; LAN=1 also
# lets a phone on the same network in (docs/web.md).
web-serve: web
	python3 scripts/web-serve.py build/web --port $(WEB_PORT) $(if $(LAN),--lan,)

# The browser test: headless Chromium plays the site (tests/web/README in docs/web.md).
web-test: web
	bash scripts/build-web.sh --bare build/web-build build/web-bare $(JOBS)
	/usr/bin/python3 -B tests/web/browser_test.py --site build/web --bare build/web-bare \
	  --out build/web-test --walkthroughs walkthroughs

format:
	find engine game tools tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
