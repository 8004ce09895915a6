# Quibbleton: `make run` plays in a window, `make test` runs every test. Both set up a fresh
# Debian 12 machine first.
JOBS ?= $(shell nproc)
PRESET ?= release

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

format:
	find engine game tools tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
