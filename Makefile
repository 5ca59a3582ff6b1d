# The project's front door: `make test` and `make demo` set up what is missing, build, and run.
BUILD ?= build
CMAKE_FLAGS ?=
PACKAGES := cmake ninja-build g++ pkg-config googletest libgtest-dev libsdl2-dev \
            libpng-dev libgif-dev libcli11-dev help2man man-db xvfb xdotool x11-apps x11-utils openbox imagemagick python3 emscripten chromium \
            clang libfuzzer-14-dev libclang-rt-14-dev \
            dpkg-dev desktop-file-utils appstream
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test demo bench clean web web-serve sanitize-build fuzz package

all: build

setup:
	@./scripts/setup.sh $(PACKAGES)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DKORVATH_WERROR=$(if $(CI),ON,OFF) $(CMAKE_FLAGS)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build sanitize-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests under the address and undefined-behaviour sanitizers (clang), with the fuzz targets,
# whose corpora the test run replays; `make fuzz` runs each target for FUZZ_SECONDS.
SANITIZE_BUILD ?= build-sanitize
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 1

$(SANITIZE_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DKORVATH_SANITIZE=ON \
	  -DKORVATH_WERROR=$(if $(CI),ON,OFF) $(CMAKE_FLAGS)

sanitize-build: setup $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

fuzz: sanitize-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_PARALLEL=$(FUZZ_PARALLEL) ./scripts/fuzz.sh $(SANITIZE_BUILD)

# Debian packages of the demo and of the library's development files, in $(BUILD)/packages/.
package: build
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/packages

demo: build
	@./scripts/demo.sh $(BUILD)

bench: build
	@status=0; $(BUILD)/bench/korvath-bench --json $(BUILD)/bench.json || status=$$?; \
	if [ -f $(WEB_BUILD)/korvath.wasm ] && command -v chromium >/dev/null; then \
	  echo "== web page: time to title"; node --no-warnings --experimental-websocket web/bench/time_to_title.mjs $(WEB_BUILD); fi; \
	exit $$status

# The demo as a web page in build-web/: the native build makes it with emscripten (web/native).
WEB_BUILD := $(if $(filter build,$(BUILD)),build-web,$(BUILD)/web)
WEB_PORT ?= 8320

web: build
	@test -f $(WEB_BUILD)/korvath.wasm || { echo "No web page in $(WEB_BUILD)/: emscripten is missing (make setup installs it)"; exit 1; }

# A port that cannot be served (not a number, or taken) is said in one line, before anything is built.
ifneq ($(filter web-serve,$(MAKECMDGOALS)),)
  web_port_problem := $(shell node web/serve.mjs --check-port '$(WEB_PORT)' 2>&1)
  ifneq ($(web_port_problem),)
    $(error $(web_port_problem))
  endif
endif

web-serve: web
	@node web/serve.mjs $(WEB_BUILD) $(WEB_PORT)

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(SANITIZE_BUILD)
