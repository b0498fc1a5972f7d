# The two set-up commands: `make run` builds and opens the window on the sample picture, `make test` builds and runs
SHELL := /bin/bash
# every test, once plainly and once under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# thread tests under ThreadSanitizer.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
PACKAGE_BUILD ?= build-package
FUZZ_SECONDS ?= 20
FUZZ_SEED    ?= 1
JOBS       ?= $(shell nproc)
SAMPLE     ?= samples/boarding-pass.gif

.PHONY: all deps build run test test-plain test-sanitize test-tsan fuzz-smoke fuzz bench package clean

all: build

deps:
	@bash tools/install-deps.sh

# The plain build makes the shared libraries and the Python module, and tests them as others use them.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_WERROR=ON -DBUILD_SHARED_LIBS=ON \
	  -DKELVARO_PYTHON=ON -DKELVARO_PACKAGE_DIR=$(abspath $(PACKAGE_BUILD))
	cmake --build $(BUILD) -j $(JOBS)

# Without a display there is no window to show: the terminal tool reads the sample instead.
run: build
	@if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then $(BUILD)/app/kelvaro $(SAMPLE); \
	else echo "No display: recognizing $(SAMPLE) with kelvaro-cli"; $(BUILD)/cli/kelvaro-cli $(SAMPLE); fi

test: test-plain test-sanitize test-tsan fuzz-smoke

# The plain tests include unpacking the package and using it.
test-plain: build package
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_WERROR=ON -DKELVARO_SANITIZE=ON -DKELVARO_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# Reads on several threads at once, under ThreadSanitizer; only the library, no window.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_WERROR=ON -DKELVARO_TSAN=ON -DKELVARO_BUILD_APP=OFF \
	  -DKELVARO_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target read_barcodes_threads_tests decoder_threads_tests shared_pool_tests
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) -L threads --output-on-failure

# A short bounded run of every fuzz target, when clang is there to build them.
fuzz-smoke: deps
	@if command -v clang++ >/dev/null; then $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SECONDS); \
	else echo "clang++ not found: fuzz targets skipped"; fi

fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_WERROR=ON -DKELVARO_SANITIZE=ON \
	  -DKELVARO_BUILD_FUZZ=ON -DKELVARO_BUILD_BENCH=OFF -DBUILD_TESTING=OFF -DKELVARO_BUILD_APP=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target picture_fuzz raster_pass_fuzz decoder_fuzz \
	  erasure_fuzz one_sided_pass_fuzz read_barcodes_fuzz document_fuzz correction_diff_fuzz
	@for t in picture raster_pass decoder erasure one_sided_pass read_barcodes document correction_diff; do \
	  case $$t in \
	    raster_pass|one_sided_pass|read_barcodes) extra="-dict=fuzz/pixels.dict -max_len=20000";; \
	    decoder) extra=-dict=fuzz/codewords.dict;; \
	    picture) extra=-dict=fuzz/picture.dict;; \
	    *) extra=;; \
	  esac; \
	  work=$$(mktemp -d); \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -seed=$(FUZZ_SEED) -rss_limit_mb=4096 -timeout=10 \
	    $$extra -print_final_stats=1 $$work fuzz/corpus/$$t 2>&1 | grep -E "^(stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY)" ; \
	  status=$${PIPESTATUS[0]}; rm -rf $$work; \
	  if [ $$status -ne 0 ]; then echo "fuzz target $$t failed"; exit 1; fi; \
	done

# kelvaro_1.0.0_amd64.deb, from a Release build of its own with the prefix /usr. Its tests are built
# too, so that a Release build of everything is checked; the library's own tests run there.
package: deps
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DKELVARO_WERROR=ON -DBUILD_SHARED_LIBS=ON \
	  -DKELVARO_PYTHON=ON -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB
	ctest --test-dir $(PACKAGE_BUILD) -j $(JOBS) -L package --output-on-failure

bench: build
	$(BUILD)/bench/kelvaro-bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(PACKAGE_BUILD)
