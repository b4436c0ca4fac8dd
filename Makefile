# The two commands a new user needs:
#   make run    installs what is missing, builds, and starts the program on the sample handbook
#   make test   installs what is missing, builds, and runs every test (normal and sanitizer builds)
.PHONY: all deps build run check test test-default test-asan asan fuzz bench sample screenshots clean \
	install deb prove-deb screenshot

JOBS ?= $(shell nproc)
# The program folder `make install` fills (the menu entry and icons go to /usr/share for a
# folder under /opt, else under $(PREFIX)/share).
PREFIX ?= /opt/handbook
FUZZ_SECONDS ?= 30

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

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target handbook_fuzzers
	scripts/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# Checks of the source itself: the direction of the includes between the layers, the format, POSIX
# calls kept in the platform files, and
# clang-tidy, which reads the default build's compile commands and generated headers.
check: deps
	scripts/check-layers.sh
	scripts/check-format.sh
	scripts/check-platform.sh
	$(MAKE) --no-print-directory build
	scripts/check-tidy.sh build/default

test: check test-default test-asan fuzz

bench: build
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
