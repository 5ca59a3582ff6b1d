# The project's front door: `make test` and `make demo` set up what is missing, build, and run.
BUILD ?= build
CMAKE_FLAGS ?=
PACKAGES := cmake ninja-build g++ pkg-config googletest libgtest-dev libbenchmark-dev libsdl2-dev \
            libpng-dev libgif-dev xvfb xdotool x11-apps imagemagick python3 emscripten chromium
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test demo bench clean web web-serve

all: build

setup:
	@./scripts/setup.sh $(PACKAGES)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DKORVATH_WERROR=$(if $(CI),ON,OFF) $(CMAKE_FLAGS)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@./scripts/demo.sh $(BUILD)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# The demo as a web page in $(WEB_BUILD)/, built with emscripten from the native build's generated
# font store and sample data. Debian's emscripten finds its JavaScript optimizer's parser through NODE_PATH.
WEB_BUILD ?= build-web
WEB_PORT ?= 8320
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs

$(WEB_BUILD)/build.ninja:
	$(EMSCRIPTEN_ENV) emcmake cmake -S web -B $(WEB_BUILD) -G Ninja -DKORVATH_NATIVE_BUILD=$(abspath $(BUILD))

web: build $(WEB_BUILD)/build.ninja
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	@echo "Serving the demo on http://localhost:$(WEB_PORT)/ (Ctrl+C ends)"
	@node web/serve.mjs $(WEB_BUILD) $(WEB_PORT)

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
