# Brevane: the commands the README names.
#   make demo    install dependencies, build, render the built-in demo
#   make test    install dependencies, build, run every test
#   make bench   install the peer plug-ins, run the benchmark (report also in build/bench-report.md)
#   make artwork redraw the editor's pictures (Resources/*.png, docs/*.png)
#   make install copy the built plug-ins into ~/.vst3, ~/.lv2 (and ~/.vst when VST2 is built)
#   make asan    the whole suite built with AddressSanitizer + UBSan in build-asan (make test runs it)
#   make tsan    the threaded tests built with ThreadSanitizer in build-tsan (make test runs it)
#   make fuzz-smoke  the fuzz targets (clang, build-fuzz) for a bounded number of inputs (make test)
#   make fuzz    the fuzz targets for FUZZ_RUNS inputs each (10 million by default)

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ASAN_DIR ?= build-asan
SANITIZE ?= address;undefined
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
FUZZ_RUNS ?= 10000000
# The tests that run threads against each other: what the thread sanitizer build runs.
TSAN_TESTS ?= RunTogether|StateSurvivesSaveAndRestoreWhileProcessing|SixtyFour|ChunksSurviveWhileProcessing

.PHONY: all setup configure build demo test bench asan tsan fuzz fuzz-smoke clean install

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
# Then the sanitizer builds and a bounded fuzz run (see README: Reliability checks).
test: build
	cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure -j $(JOBS)
	$(MAKE) asan
	$(MAKE) tsan
	$(MAKE) fuzz-smoke

# Every target built with the sanitizers, in a build folder of its own; runs the whole suite
# (the allocation-counting program is left out of such builds: it replaces what they replace).
asan: setup
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) "-DBREVANE_SANITIZE=$(SANITIZE)" \
		-DBREVANE_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && xvfb-run -a ctest --output-on-failure -j $(JOBS)

# The thread sanitizer on the tests whose threads run against each other.
tsan: setup
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBREVANE_SANITIZE=thread \
		-DBREVANE_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target brevane_tests brevane_vst2_tests brevane_lv2_tests
	cd $(TSAN_DIR) && xvfb-run -a ctest --output-on-failure -j 1 -R '$(TSAN_TESTS)'

# The fuzz targets, built with clang (libFuzzer) in their own folder.
$(FUZZ_DIR)/build.ninja:
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DBREVANE_FUZZ=ON -DBREVANE_BUILD_TESTS=OFF -DBREVANE_BUILD_BENCH=OFF $(CMAKE_FLAGS)

fuzz-smoke: setup $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target brevane_fuzz
	cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS) -L fuzz

# FUZZ_RUNS inputs for each target, one after the other, starting from the seed corpus; the
# corpus each run grows stays in $(FUZZ_DIR)/fuzz/corpus-<name>, an input that fails goes to
# $(FUZZ_DIR)/fuzz/crash-*.
fuzz: setup $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target brevane_fuzz
	for name in state text; do \
		$(FUZZ_DIR)/fuzz/fuzz_$$name -runs=$(FUZZ_RUNS) -max_len=64 -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_DIR)/fuzz/ \
			$(FUZZ_DIR)/fuzz/corpus-$$name fuzz/corpus/$$name || exit 1; \
	done

bench: build
	@bash scripts/setup.sh --bench
	$(BUILD_DIR)/bench/brevane_bench | tee $(BUILD_DIR)/bench-report.md

install: build
	@bash tools/install-plugins.sh $(BUILD_DIR)/Brevane_artefacts/$(BUILD_TYPE)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)

# Remakes the embedded typeface (Resources/BrevaneSans-Regular.ttf) and its licence text from
# Debian's fonts-dosis. Debian's own interpreter, because it is the one that has fonttools.
.PHONY: font
font:
	/usr/bin/python3 tools/make-font.py

.PHONY: artwork
artwork: setup configure
	cmake --build $(BUILD_DIR) --target artwork
