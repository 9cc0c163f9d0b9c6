# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS  ?= $(shell nproc)
# `make install` puts the program under PREFIX (DESTDIR is honoured, for staging);
# `make package` builds the Debian package in its own tree, PKG_BUILD, always for /usr.
PREFIX    ?= /usr/local
PKG_BUILD ?= build-pkg

.PHONY: all deps configure build run test test-asan fuzz fuzz-smoke soak bench screenshot install uninstall package clean

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "velmora: no display found; on a headless machine run: xvfb-run -a make run"; exit 1; fi
	./$(BUILD)/velmora

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) --timeout 300

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD ?= build-asan
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS) -- --no-print-directory
	@cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(JOBS) --timeout 600

# libFuzzer targets (clang), each run for FUZZ_SECONDS; fuzz-smoke is the short run CI makes.
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS)

fuzz-smoke: deps
	@JOBS=$(JOBS) bash scripts/fuzz.sh 10

bench: build
	@bash scripts/deps-bench.sh
	@bash bench/run.sh $(BUILD)

# Half an hour of looping with region edits through the real player; not part of bench or CI.
DURATION ?= 1800
soak: configure
	@cmake --build $(BUILD) -j$(JOBS) --target soak -- --no-print-directory
	@QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/soak --duration=$(DURATION)

screenshot: build
	@bash scripts/readme-shots.sh $(BUILD)

install: configure
	@cmake --build $(BUILD) -j$(JOBS) --target velmora -- --no-print-directory
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Removes what the last `make install` from $(BUILD) put in place (CMake keeps the list).
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing installed from $(BUILD)"; exit 1; }
	xargs -d '\n' rm -f -- < $(BUILD)/install_manifest.txt
	-rmdir --ignore-fail-on-non-empty $(DESTDIR)$(PREFIX)/share/velmora/samples $(DESTDIR)$(PREFIX)/share/velmora $(DESTDIR)$(PREFIX)/share/doc/velmora

package: deps
	@cmake -S . -B $(PKG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DVELMORA_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
	@cmake --build $(PKG_BUILD) -j$(JOBS) --target velmora -- --no-print-directory
	cd $(PKG_BUILD) && cpack -G DEB
	@ls -l $(PKG_BUILD)/velmora_*.deb

clean:
	rm -rf $(BUILD)
