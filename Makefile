# The two set-up commands: `make run` builds and starts the program, `make test` builds and runs
# every test, once plainly and once under AddressSanitizer and UndefinedBehaviorSanitizer.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
SAMPLE     ?= samples/boarding-pass.gif

.PHONY: all deps build run test test-plain test-sanitize bench clean

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/cli/kelvaro-cli --verbose $(SAMPLE)

test: test-plain test-sanitize

test-plain: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_SANITIZE=ON -DKELVARO_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

bench: build
	$(BUILD)/bench/kelvaro-bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
