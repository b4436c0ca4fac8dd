# The two commands a new user needs:
#   make run    installs what is missing, builds, and starts the program on the sample handbook
#   make test   installs what is missing, builds, and runs every test (normal and sanitizer builds)
.PHONY: all deps build run check check-source tidy test test-default test-asan asan fuzz fuzz-build test-fuzz bench sample screenshots clean \
	install deb prove-deb screenshot

JOBS ?= $(shell nproc)
# The program folder `make install` fills (the menu entry and icons go to /usr/share for a
# folder under /opt, else under $(PREFIX)/share).
PREFIX ?= /opt/handbook
FUZZ_SECONDS ?= 30
# The fuzzers' share of `make test`: all of them side by side, each over its seed corpus and then
# mutating it for this long.
FUZZ_TEST_SECONDS ?= 15

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

run: build
	cd sample && ../build/default/program/handbook

test-default: build
	scripts/with-xvfb.sh ctest --preset default -j 2

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# The sanitizer options the web engine needs are set per test (cmake/HandbookTest.cmake).
test-asan: asan
	scripts/with-xvfb.sh ctest --preset asan -j 2

fuzz-build: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target handbook_fuzzers

fuzz: fuzz-build
	scripts/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

test-fuzz: fuzz-build
	scripts/run-fuzzers.sh build/fuzz $(FUZZ_TEST_SECONDS)

# Checks of the source itself: the direction of the includes between the layers, the format, POSIX
# calls kept in the platform files, and clang-tidy.
check: deps check-source tidy

check-source:
	scripts/check-layers.sh
	scripts/check-format.sh
	scripts/check-platform.sh

# clang-tidy reads the default build's compile commands and generated headers.
tidy: build
	scripts/check-tidy.sh build/default

# The stages one after another; at the end, also when one fails, the time each took.
test:
	@scripts/run-stages.sh \
		"packages" "$(MAKE) --no-print-directory deps" \
		"layers, format, platform" "$(MAKE) --no-print-directory check-source" \
		"default build" "$(MAKE) --no-print-directory build" \
		"clang-tidy" "$(MAKE) --no-print-directory tidy" \
		"default tests" "$(MAKE) --no-print-directory test-default" \
		"sanitizer build" "$(MAKE) --no-print-directory asan" \
		"sanitizer tests" "$(MAKE) --no-print-directory test-asan" \
		"fuzz build" "$(MAKE) --no-print-directory fuzz-build" \
		"fuzzers" "$(MAKE) --no-print-directory test-fuzz"

bench: build
	cmake --build --preset default -j $(JOBS) --target handbook_benchmarks
	scripts/with-xvfb.sh scripts/run-benchmarks.sh build/default

# The windows for docs/, shot under Xvfb: skinned (main-window.png, help-window.png), without the
# skin (*-plain.png), the main window on a 1024x600 screen and at scale factor 2.
screenshots: build
	cmake --build --preset default -j $(JOBS) --target handbook_screenshots
	scripts/screenshots.sh build/default docs

install: build
	cmake --install build/default --prefix $(PREFIX) --strip

# The Debian package, in build/default/packages/.
deb: build
	cd build/default && cpack -G DEB

# Installs the package into a scratch Debian 12 root and starts it there (slow; not part of test).
prove-deb: deb
	scripts/prove-deb.sh build/default/packages

# The README's picture: the program under Xvfb on the sample handbook, both panes shown.
screenshot: build
	scripts/screenshot.sh build/default/program/handbook sample docs/screenshot.png

sample:
	python3 tools/make_sample.py sample

clean:
	rm -rf build
