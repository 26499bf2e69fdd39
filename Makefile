# Brevane: the commands README.md and docs/DEVELOPING.md name (every target: DEVELOPING.md).
#   make demo    install dependencies if needed, build, render the built-in demo
#   make test    every test stage (setup, build, suite, package-check, asan, fuzz-smoke, tsan,
#                arm64-engine, windows), ending with a table of the stages' verdicts and costs
#   make check   build and run the suite alone (the inner loop; make suite is the same)
#   make setup   run scripts/setup.sh (make runs it by itself only when its lists changed)
#   make fresh-check  the project's set-up and make test in a new minimal Debian 12 root (root);
#                make fresh-check-ci  the same with every stage but the sanitizer builds (CI)
#   make bench   install the peer plug-ins, run the benchmarks (report also in build/bench-report.md)
#   make bench-streaming  the streaming comparison alone: our LV2 and CLAP against MDA Stereo at
#                blocks 32, 64 and 512, settled and automated (a few seconds; build/bench-streaming.md)
#   make artwork redraw the editor's pictures (Resources/*.png, docs/*.png)
#   make font    remake the embedded typeface from Debian's fonts-dosis
#   make install copy the built plug-ins into ~/.vst3, ~/.lv2, ~/.clap (and ~/.vst when VST2 is built)
#   make uninstall  remove what `cmake --install build` installed (build/install_manifest.txt)
#   make package the Debian package and a .tar.gz of the same tree (CPack, in build/)
#   make package-check  lintian on the .deb, install it with apt-get, check, remove it (root; make test)
#   make asan    the whole suite built by clang with AddressSanitizer + UBSan in build-asan (make test)
#   make fuzz-smoke  the fuzz targets (same build) for a fixed seed and number of inputs (make test)
#   make tsan    the threaded tests built with ThreadSanitizer in build-tsan (make test runs it)
#   make fuzz    the fuzz targets for FUZZ_RUNS inputs each (10 million by default), randomly seeded
#   make web     the browser page (engine in WebAssembly) in build-web/; make web-serve serves it
#   make web-test  the page's tests alone: the WebAssembly engine against the native one, and
#                the page in headless Chromium (make test runs them with the rest)
#   make web-shots the page's screenshots at 1x and 2x into docs/
#   make test-arm64-engine  the engine and its dispatch test cross-built for 64-bit ARM without the
#                framework, run under qemu-aarch64 (make test)
#   make test-arm64  the whole tree cross-built for 64-bit ARM in build-arm64, its tests run under
#                qemu-aarch64 (docs/DEVELOPING.md: 64-bit ARM)
#   make windows the VST3, CLAP, Standalone and renderer cross-built for 64-bit Windows with
#                MinGW-w64 in build-windows, with the installer and the zip (DEVELOPING.md: Windows)
#   make test-windows  the Windows tests under Wine in a fresh Wine prefix, the installer's among
#                them (make test)
#   make reproducible-check  the packages built twice in two scratch clones (other path, user, time,
#                zone, locale, umask, no compiler cache) and compared byte for byte; REPRO_PARTS
#                picks linux, windows, arm64 (docs/REPRODUCIBLE.md)
#   make reproducible-check-self-test  the same check must catch a build path and time let into
#                a binary
#   make clean   remove every build folder

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ASAN_DIR ?= build-asan
SANITIZE ?= address;undefined
TSAN_DIR ?= build-tsan
FUZZ_RUNS ?= 10000000
FUZZ_SMOKE_RUNS ?= 200000
FUZZ_SMOKE_SEED ?= 20261213
WEB_DIR ?= build-web
ARM64_DIR ?= build-arm64
ARM64_ENGINE_DIR ?= build-arm64-engine
ARM64_TOOLCHAIN = $(CURDIR)/cmake/toolchain-aarch64-linux-gnu.cmake
WINDOWS_DIR ?= build-windows
WINDOWS_TOOLCHAIN = $(CURDIR)/cmake/toolchain-x86_64-w64-mingw32.cmake
# What make test-arm64 leaves out under emulation: the tests that start an AArch64 program as a
# child process or from a script (brevane-render, the Standalone), which the kernel cannot run
# without qemu registered with binfmt_misc, and the native LV2 hosts (jalv, its GUI, lv2file) and
# Qtractor's CLAP scanner, which cannot load an AArch64 plug-in. Everything else, the GUI tests included, runs (README:
# 64-bit ARM).
ARM64_SKIP ?= ^(RenderFiles\.|SystemInstall\.PutsEachFileWhereItBelongs|Lv2Tools\.jalv$$|Lv2Tools\.jalv-gui$$|Lv2Tools\.lv2file$$|Qtractor\.scansClap$$|Standalone\.starts$$|StandaloneEndToEnd$$|StandaloneChromeReadable$$|AppPlayerEndToEnd$$|App\.Player\.ExportsTheRenderersBytes$$)
WEB_PORT ?= 8321
# The tests that run threads against each other: what the thread sanitizer build runs.
TSAN_TESTS ?= RunTogether|StateSurvivesSaveAndRestoreWhileProcessing|SixtyFour|RateChangesWhileProcessing

.PHONY: all setup configure build demo test suite check fresh-check fresh-check-ci bench bench-streaming asan tsan fuzz fuzz-smoke clean install uninstall package package-check web web-serve web-test web-shots
.PHONY: setup-arm64 setup-arm64-engine test-arm64 test-arm64-engine setup-windows windows test-windows
.PHONY: reproducible-check reproducible-check-self-test

all: build

# Set-up runs when asked for (make setup, the README's first command, CI's script) and when its
# package lists changed since it last ran here, not on every build.
SETUP_STAMP = $(BUILD_DIR)/.setup-done
setup:
	@bash scripts/setup.sh
	@mkdir -p $(BUILD_DIR) && touch $(SETUP_STAMP)

$(SETUP_STAMP): scripts/setup.sh web/tests/package-lock.json
	bash scripts/setup.sh
	@mkdir -p $(BUILD_DIR) && touch $@

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: $(SETUP_STAMP) configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	@mkdir -p $(BUILD_DIR)/demo
	$(BUILD_DIR)/tools/brevane-render --output $(BUILD_DIR)/demo/brevane-demo-wide.wav
	@echo
	@echo "demo: widened clip  $(BUILD_DIR)/demo/brevane-demo-wide.wav"
	@echo "demo: dry clip      $(BUILD_DIR)/demo/brevane-demo-dry.wav"
	@echo "demo: picture       $(BUILD_DIR)/demo/brevane-demo-wide.png"

# Every stage of the whole check, each one run even when an earlier one failed; the table at the
# end gives each stage's verdict and cost, and make test fails if any stage did.
TEST_STAGES = setup=setup build=build suite=suite package-check=package-check asan=asan \
	fuzz-smoke=fuzz-smoke tsan=tsan arm64-engine=test-arm64-engine windows=test-windows
test:
	@bash scripts/stages.sh "make test" $(TEST_STAGES)

# The set-up proven on a new machine: a minimal Debian 12 root, the project's own set-up in it,
# then FRESH_TARGETS (every stage of make test by default) inside it (scripts/fresh-check.sh).
FRESH_TARGETS ?= test
fresh-check:
	@bash scripts/timed.sh fresh-check bash scripts/fresh-check.sh $(FRESH_TARGETS)

# The part of it that fits CI's time beside make test: every stage but the sanitizer builds (asan
# with fuzz-smoke, tsan), whose only packages beyond the others' are clang's and which cost most
# of the time in a new root.
FRESH_CI_STAGES = setup=setup build=build suite=suite package-check=package-check \
	arm64-engine=test-arm64-engine windows=test-windows
fresh-check-ci:
	@bash scripts/timed.sh fresh-check bash scripts/fresh-check.sh test "TEST_STAGES=$(FRESH_CI_STAGES)"

# The build's own test list under one virtual X server (the window and keyboard-focus tests need
# a display).
suite: build
	cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure -j $(JOBS)

# The inner loop: build and the suite, without the other stages.
check: suite

# One clang build with AddressSanitizer and UndefinedBehaviorSanitizer serves both the whole suite
# and the libFuzzer targets (every object also carries the fuzzer's coverage counters), so the
# framework is compiled once for the two. The allocation-counting program is left out of it: it
# replaces what the sanitizers replace.
$(ASAN_DIR)/build.ninja:
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ "-DBREVANE_SANITIZE=$(SANITIZE)" -DBREVANE_FUZZ=ON \
		-DBREVANE_FUZZ_SMOKE_SEED=$(FUZZ_SMOKE_SEED) -DBREVANE_FUZZ_SMOKE_RUNS=$(FUZZ_SMOKE_RUNS) \
		-DBREVANE_BUILD_BENCH=OFF $(CMAKE_FLAGS)

asan: $(SETUP_STAMP) $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && xvfb-run -a ctest --output-on-failure -j $(JOBS) -LE fuzz

# The fuzz targets for a fixed number of inputs from a fixed seed over the committed corpus: the
# same commit gives the same verdict on every machine.
fuzz-smoke: $(SETUP_STAMP) $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS) --target brevane_fuzz
	@echo "fuzz smoke: seed $(FUZZ_SMOKE_SEED), $(FUZZ_SMOKE_RUNS) inputs per target"
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS) -L fuzz

# The thread sanitizer on the tests whose threads run against each other.
tsan: $(SETUP_STAMP)
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBREVANE_SANITIZE=thread \
		-DBREVANE_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target brevane_tests brevane_vst2_tests brevane_lv2_tests
	cd $(TSAN_DIR) && xvfb-run -a ctest --output-on-failure -j 1 -R '$(TSAN_TESTS)'

# The long campaign: FUZZ_RUNS inputs for each target from a random seed (libFuzzer prints it),
# starting from the seed corpus. The corpus each run grows stays in $(ASAN_DIR)/fuzz/corpus-<name>;
# an input that fails is kept in fuzz/corpus/<name>/ as well, so that it is committed with its
# fix and every smoke run replays it from then on.
fuzz: $(SETUP_STAMP) $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS) --target brevane_fuzz
	for name in state text audiofile; do \
		limits=-max_len=64; \
		[ $$name = audiofile ] && limits="-max_len=16384 -rss_limit_mb=1024 -malloc_limit_mb=512 -timeout=20"; \
		mkdir -p $(ASAN_DIR)/fuzz/corpus-$$name; \
		$(ASAN_DIR)/fuzz/fuzz_$$name -runs=$(FUZZ_RUNS) $$limits -print_final_stats=1 \
			-artifact_prefix=$(ASAN_DIR)/fuzz/$$name- \
			$(ASAN_DIR)/fuzz/corpus-$$name $$(test -d $(ASAN_DIR)/fuzz/seeds-$$name && echo $(ASAN_DIR)/fuzz/seeds-$$name) fuzz/corpus/$$name || { \
			for f in $(ASAN_DIR)/fuzz/$$name-crash-* $(ASAN_DIR)/fuzz/$$name-timeout-* $(ASAN_DIR)/fuzz/$$name-oom-*; do \
				[ -f "$$f" ] && cp "$$f" fuzz/corpus/$$name/ && echo "kept $$f in fuzz/corpus/$$name/"; \
			done; exit 1; }; \
	done

bench: build web
	@bash scripts/setup.sh --bench
	$(BUILD_DIR)/bench/brevane_bench | tee $(BUILD_DIR)/bench-report.md
	$(BUILD_DIR)/bench/brevane_render_bench | tee -a $(BUILD_DIR)/bench-report.md
	node web/bench/wasm-bench.mjs $(WEB_DIR) $(BUILD_DIR)/web/brevane-web-reference | tee -a $(BUILD_DIR)/bench-report.md

# Only what the comparison runs is built: the bench program and the two plug-ins it loads.
bench-streaming: $(SETUP_STAMP) configure
	@bash scripts/setup.sh --bench
	cmake --build $(BUILD_DIR) -j $(JOBS) --target brevane_bench
	$(BUILD_DIR)/bench/brevane_bench --streaming | tee $(BUILD_DIR)/bench-streaming.md

install: build
	@bash tools/install-plugins.sh $(BUILD_DIR)/Brevane_artefacts/$(BUILD_TYPE)

# The system-wide install is `cmake --install $(BUILD_DIR)` (or the package); this undoes it.
uninstall:
	cmake --build $(BUILD_DIR) --target uninstall

package: build
	cmake --build $(BUILD_DIR) --target package

# The .deb checked as a user meets it (scripts/check-package.sh): installed system-wide with
# apt-get, then removed again.
package-check: package
	bash scripts/check-package.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(WEB_DIR) $(ARM64_DIR) $(ARM64_ENGINE_DIR) $(WINDOWS_DIR)

# The browser page: Debian's emscripten builds the engine, the width control's geometry and the
# demo clip into WebAssembly; the folder can be served by any static web server.
web: $(SETUP_STAMP)
	bash web/build.sh $(WEB_DIR)

web-serve: web
	node web/serve.mjs $(WEB_DIR) $(WEB_PORT)

# The same tests make test runs (they are in the build's CTest list), alone.
web-test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -R '^web_'

web-shots: build
	cd $(BUILD_DIR) && ctest -R '^web_(build|test_deps)$$' --output-on-failure
	node web/tests/browser.test.mjs --page $(BUILD_DIR)/web-page --render $(BUILD_DIR)/tools/brevane-render \
		--chromium $$(command -v chromium) --work $(BUILD_DIR)/web-browser-test --shots docs

# Remakes the embedded typeface (Resources/BrevaneSans-Regular.ttf) and its licence text from
# Debian's fonts-dosis. Debian's own interpreter, because it is the one that has fonttools.
.PHONY: font
font:
	/usr/bin/python3 tools/make-font.py

.PHONY: artwork
artwork: $(SETUP_STAMP) configure
	cmake --build $(BUILD_DIR) --target artwork

# 64-bit ARM: Debian's cross compiler and :arm64 libraries (setup.sh --arm64), and the programs run
# under qemu-aarch64 (the toolchain file makes it the emulator for ctest and for build steps).
setup-arm64:
	@bash scripts/timed.sh setup-arm64 bash scripts/setup.sh --arm64

setup-arm64-engine:
	@bash scripts/timed.sh setup-arm64-engine bash scripts/setup.sh --arm64-engine

# The framework-free engine and the dispatch test: every kernel the emulated CPU offers (scalar and
# NEON) bit for bit against the scalar path and the reference model. A few units, so make test runs it.
test-arm64-engine: setup-arm64-engine
	cmake -S tests/engine -B $(ARM64_ENGINE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DCMAKE_TOOLCHAIN_FILE=$(ARM64_TOOLCHAIN)
	cmake --build $(ARM64_ENGINE_DIR) -j $(JOBS)
	cd $(ARM64_ENGINE_DIR) && ctest --output-on-failure -j $(JOBS)

# The whole tree for 64-bit ARM (plug-ins included: the VST3 and LV2 binaries are aarch64 ones), then
# its tests under emulation, with the ones listed in ARM64_SKIP left out (README: 64-bit ARM says why).
$(ARM64_DIR)/build.ninja:
	cmake -S . -B $(ARM64_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_TOOLCHAIN_FILE=$(ARM64_TOOLCHAIN) \
		$(CMAKE_FLAGS)

test-arm64: setup-arm64 $(ARM64_DIR)/build.ninja
	cmake --build $(ARM64_DIR) -j $(JOBS)
	@for f in $(ARM64_DIR)/Brevane_artefacts/$(BUILD_TYPE)/VST3/Brevane.vst3/Contents/aarch64-linux/*.so \
			$(ARM64_DIR)/Brevane_artefacts/$(BUILD_TYPE)/LV2/Brevane.lv2/*.so \
			$(ARM64_DIR)/Brevane_artefacts/$(BUILD_TYPE)/CLAP/Brevane.clap; do \
		file -L "$$f"; file -L "$$f" | grep -q 'ARM aarch64' || { echo "$$f: not an AArch64 binary"; exit 1; }; \
	done
	cd $(ARM64_DIR) && xvfb-run -a ctest --output-on-failure -j $(JOBS) -E '$(ARM64_SKIP)'

# Windows. The setup builds the static libraries the framework needs (scripts/windows-deps.sh,
# cached outside the tree); configuring again each time follows that folder when the script
# changes. The Linux tree (make build) is what the renderer's and the installer's outputs are
# compared with.
setup-windows:
	@bash scripts/timed.sh setup-windows bash scripts/setup.sh --windows

windows: setup-windows
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) -DBREVANE_WINDOWS_DEPS="$$(bash scripts/windows-deps.sh)" \
		-DBREVANE_BUILD_BENCH=OFF -DBREVANE_LINUX_BUILD_DIR=$(abspath $(BUILD_DIR)) $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)
	cmake --build $(WINDOWS_DIR) --target windows-package

# Every run starts from a new Wine prefix, made before the tests start so that none of them pays
# for it (or races another to make it): tests/windows/run-tests.sh.
test-windows: build windows
	xvfb-run -a bash tests/windows/run-tests.sh $(WINDOWS_DIR)

# Reproducible builds (docs/REPRODUCIBLE.md): the committed HEAD built twice in scratch clones under
# different conditions (scripts/reproducible-check.sh), every package compared by its SHA-256.
REPRO_PARTS ?= linux windows
reproducible-check:
	@bash scripts/setup.sh --reproducible
	@if echo "$(REPRO_PARTS)" | grep -qw arm64; then bash scripts/setup.sh --arm64; fi
	@bash scripts/timed.sh reproducible-check bash scripts/reproducible-check.sh $(REPRO_PARTS)

reproducible-check-self-test:
	@bash scripts/setup.sh --reproducible
	@bash scripts/timed.sh reproducible-check-self-test bash scripts/reproducible-check.sh --self-test
