# The project's front door: `make test` and `make demo` set up what is missing, build, and run.
BUILD ?= build
CMAKE_FLAGS ?=
PACKAGES := cmake ninja-build g++ pkg-config googletest libgtest-dev libbenchmark-dev libsdl2-dev \
            libpng-dev libgif-dev xvfb xdotool x11-apps imagemagick python3
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test demo bench clean

all: build

setup:
	@./scripts/setup.sh $(PACKAGES)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DKORVATH_WERROR=$(if $(CI),ON,OFF) $(CMAKE_FLAGS)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@./scripts/demo.sh $(BUILD)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf $(BUILD)
