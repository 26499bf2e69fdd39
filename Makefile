# Brevane: the commands the README names.
#   make demo    install dependencies, build, render the built-in demo
#   make test    install dependencies, build, run every test
#   make bench   install the peer plug-ins, run the benchmark (report also in build/bench-report.md)
#   make artwork redraw the editor's pictures (Resources/*.png, docs/*.png)
#   make install copy the built plug-ins into ~/.vst3, ~/.lv2 (and ~/.vst when VST2 is built)
#   make asan    build the sanitizer checks in build-asan and run them (make test runs them too)

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ASAN_DIR ?= build-asan
SANITIZE ?= address;undefined

.PHONY: all setup configure build demo test bench asan clean install

all: build

setup:
	@bash scripts/setup.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: setup configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	@mkdir -p $(BUILD_DIR)/demo
	$(BUILD_DIR)/tools/brevane-render --output $(BUILD_DIR)/demo/brevane-demo-wide.wav
	@echo
	@echo "demo: widened clip  $(BUILD_DIR)/demo/brevane-demo-wide.wav"
	@echo "demo: dry clip      $(BUILD_DIR)/demo/brevane-demo-dry.wav"
	@echo "demo: picture       $(BUILD_DIR)/demo/brevane-demo-wide.png"

# One virtual X server for the whole run: the window and keyboard-focus tests need a display.
test: build
	cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure -j $(JOBS)
	$(MAKE) asan

# Every target built with the sanitizers, in a build folder of its own; runs the tests labelled
# "sanitize" (the target brevane_sanitize_checks builds what they need).
asan: setup
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) "-DBREVANE_SANITIZE=$(SANITIZE)" \
		-DBREVANE_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS) --target brevane_sanitize_checks
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS) -L sanitize

bench: build
	@bash scripts/setup.sh --bench
	$(BUILD_DIR)/bench/brevane_bench | tee $(BUILD_DIR)/bench-report.md

install: build
	@bash tools/install-plugins.sh $(BUILD_DIR)/Brevane_artefacts/$(BUILD_TYPE)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)

# Remakes the embedded typeface (Resources/BrevaneSans-Regular.ttf) and its licence text from
# Debian's fonts-dosis. Debian's own interpreter, because it is the one that has fonttools.
.PHONY: font
font:
	/usr/bin/python3 tools/make-font.py

.PHONY: artwork
artwork: setup configure
	cmake --build $(BUILD_DIR) --target artwork
