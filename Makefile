# Two commands do everything on a fresh Debian 12 machine:
#   make run    install what is missing, build, start the program with two simulated chassis
#               (and no other port: it opens no serial device of the machine)
#   make test   install what is missing, build, run the whole suite headless, then again under
#               AddressSanitizer and UndefinedBehaviorSanitizer
#   make install [PREFIX=/usr/local]   the program with its menu entry, icon and manual page
#   make deb    the Debian package (debhelper), checked with lintian, in build-deb/
#   make test-qt6   the suite built with Qt 6 from Debian (build-qt6/)
#   make windows    both programs for Windows and their installer (build-windows/), cross-built
#                   with mingw-w64 against Qt built once from Debian's sources ($(TARSEL_CI_CACHE))
#   make test-windows   the installer, the programs and the portable tests under Wine
# Re-running them only rebuilds what changed.

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
PACKAGES := cmake ninja-build g++ qtbase5-dev libqt5serialport5-dev fonts-dejavu-core dbus-daemon \
	libcivetweb-dev prometheus systemd
# The window's label test runs on an X server as well (xvfb-run needs xauth); the window hears
# an X window manager's close request through libxcb.
PACKAGES += xvfb xauth libxcb1-dev
# rfc2217:// ports: the telnet library, and the serial device server the network tests start.
PACKAGES += libtelnet-dev pkgconf ser2net
# The English translation (lupdate, lrelease) and Qt's own texts in Russian.
PACKAGES += qttools5-dev qttools5-dev-tools qttranslations5-l10n
# SNMP: the agent library, and the agent, trap receiver, tools and MIB checker the tests start.
PACKAGES += libsnmp-dev snmpd snmptrapd snmp smitools
# The manual pages rendered as man shows them.
PACKAGES += groff-base
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
# Most tests spend their time waiting out the protocol's deadlines, not computing: the suites run
# two tests per core (the thread sanitizer's few tests one per core).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
PREFIX ?= /usr/local
# Where ccache is installed the builds use it (see CMakeLists.txt). Paths inside this tree are
# hashed relative to it, so a second clone of the project, wherever it lies, reuses the first one's
# compilations.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= true

.PHONY: deps build run check test test-sanitize install clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(SANITIZE_DIR)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARSEL_SANITIZE=ON \
		-DTARSEL_BUILD_BENCH=OFF

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/app/tarsel-control --no-system-ports --simulate tarselx,tarsel

check: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

test-sanitize: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

test: check test-sanitize

# The program, its menu entry, icons and manual page under $(PREFIX) (sudo when it is not writable).
install: build
	@if mkdir -p "$(PREFIX)" 2>/dev/null && [ -w "$(PREFIX)" ]; then \
		cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"; \
	else \
		$(SUDO) cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"; \
	fi

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(QT6_DIR) $(DEB_DIR) $(WINDOWS_DIR)

# Fuzzing: libFuzzer targets built with clang, ASan and UBSan (Qt from Debian, built with gcc,
# links as it is). `make fuzz` runs every target for FUZZ_RUNS executions, at most FUZZ_SECONDS;
# CI runs each for 15 s (`make fuzz FUZZ_SECONDS=15 FUZZ_RUNS=-1`).
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 900
FUZZ_RUNS ?= 1000000
FUZZ_PACKAGES := clang libclang-rt-14-dev

.PHONY: fuzz-deps fuzz-build fuzz build-tsan test-tsan

fuzz-deps: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"

$(FUZZ_DIR)/build.ninja: | fuzz-deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSEL_FUZZ=ON \
		-DTARSEL_BUILD_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

fuzz-build: fuzz-deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) --target tarsel_fuzzers -j $(JOBS)

fuzz: fuzz-build
	FUZZ_RUNS=$(FUZZ_RUNS) fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# ThreadSanitizer: the link library with its invoker, search and exchange tests.
TSAN_DIR ?= build-tsan
TSAN_TESTS := tst_seriallink tst_transactioninvoker tst_searchdevice tst_tarselexchanges \
	tst_tarselxexchanges tst_exchangesonsim
TSAN_EMPTY :=
TSAN_TEST_REGEX := ^($(subst $(TSAN_EMPTY) $(TSAN_EMPTY),|,$(strip $(TSAN_TESTS))))$$

$(TSAN_DIR)/build.ninja: | deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSEL_TSAN=ON \
		-DTARSEL_BUILD_BENCH=OFF

build-tsan: deps $(TSAN_DIR)/build.ninja
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TESTS)

test-tsan: build-tsan
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 \
		suppressions=$(CURDIR)/tests/tsan.supp" \
		ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TEST_REGEX)'

# Qt 6: the same suite built against Debian's Qt 6 in build-qt6/, with every use of an API that
# Qt 6 deprecates an error. A debug build: it compiles fastest and keeps every assertion on.
QT6_DIR ?= build-qt6
QT6_PACKAGES := qt6-base-dev qt6-serialport-dev
QT6_PACKAGES += qt6-tools-dev qt6-l10n-tools qt6-translations-l10n

.PHONY: qt6-deps build-qt6 test-qt6

qt6-deps: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(QT6_PACKAGES)"

$(QT6_DIR)/build.ninja: | qt6-deps
	cmake -S . -B $(QT6_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARSEL_QT_MAJOR=6 \
		-DTARSEL_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS=-Werror=deprecated-declarations

build-qt6: qt6-deps $(QT6_DIR)/build.ninja
	cmake --build $(QT6_DIR) -j $(JOBS)

test-qt6: build-qt6
	cd $(QT6_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

# The Debian package, built the Debian way (debian/, debhelper) and checked with lintian. The
# files dpkg-buildpackage leaves next to the source tree are moved into $(DEB_DIR).
DEB_DIR ?= build-deb
DEB_PACKAGES := build-essential debhelper dpkg-dev lintian
DEB_VERSION = $(shell dpkg-parsechangelog -SVersion)
DEB_ARCH = $(shell dpkg-architecture -qDEB_HOST_ARCH)
DEB_FILE = $(DEB_DIR)/tarsel-control_$(DEB_VERSION)_$(DEB_ARCH).deb

.PHONY: deb-deps deb test-deb check-deb

deb-deps: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(DEB_PACKAGES)"

deb: deb-deps
	dpkg-buildpackage -us -uc -b -j$(JOBS)
	mkdir -p $(DEB_DIR)
	mv ../tarsel-control_$(DEB_VERSION)_$(DEB_ARCH).deb \
		../tarsel-control-dbgsym_$(DEB_VERSION)_$(DEB_ARCH).deb \
		../tarsel-control_$(DEB_VERSION)_$(DEB_ARCH).buildinfo \
		../tarsel-control_$(DEB_VERSION)_$(DEB_ARCH).changes $(DEB_DIR)/
	lintian --fail-on error,warning --info $(DEB_DIR)/tarsel-control_$(DEB_VERSION)_$(DEB_ARCH).changes

# Builds the package, installs it with apt-get, runs both programs, purges it and checks that
# nothing is left (needs root or sudo: it installs into the machine).
test-deb: deb
	$(MAKE) --no-print-directory check-deb

# The same checks on the package `make deb` built last.
check-deb:
	tests/package/test-deb.sh $(DEB_FILE)

# The monitor's unit under a real systemd: the package installed in a minimal Debian 12 root that
# boots in a container (systemd-nspawn, never systemd on this machine itself). The root is built
# once, outside the clone, into $(TARSEL_CI_CACHE) keyed by its package list (unit-root); the test
# needs root, the package of `make deb` and the simulator of `make build`.
UNIT_PACKAGES := mmdebstrap systemd-container util-linux
export TARSEL_CI_CACHE ?= /var/cache/tarsel-ci

.PHONY: unit-deps unit-root test-unit

unit-deps: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(UNIT_PACKAGES)"

unit-root: unit-deps
	tests/monitoring/unit-root.sh

test-unit: unit-root
	tests/monitoring/unit-in-container.sh $(DEB_FILE) $(BUILD_DIR)/sim/tarsel-sim

# Windows: both programs cross-built with mingw-w64 against Qt 5.15 built from Debian's own source
# packages into $(TARSEL_CI_CACHE) (tools/windows/build-qt.sh: once per source version, compiler
# and configure flags), the portable tests as Windows executables, and the NSIS installer, all in
# $(WINDOWS_DIR). `make test-windows` runs them under Wine in a mount namespace of its own.
WINDOWS_DIR ?= build-windows
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
	mingw-w64-tools nsis dpkg-dev
WINDOWS_TEST_PACKAGES := wine wine64 xvfb xauth util-linux ser2net locales xdotool
WINDOWS_VERSION = $(shell grep -m 1 -o 'TarselControl VERSION [0-9.]*' CMakeLists.txt | cut -d ' ' -f 3)
WINDOWS_INSTALLER = $(WINDOWS_DIR)/tarsel-control-$(WINDOWS_VERSION)-setup.exe

.PHONY: windows-deps windows-qt windows windows-test-deps test-windows

windows-deps: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_PACKAGES)"

windows-qt: windows-deps
	JOBS=$(JOBS) tools/windows/build-qt.sh

windows: windows-qt
	@qt=$$(JOBS=$(JOBS) tools/windows/build-qt.sh | tail -n 1) && \
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARSEL_BUILD_BENCH=OFF \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTARSEL_WINDOWS_QT=$$qt && \
	cmake --build $(WINDOWS_DIR) -j $(JOBS) && \
	tools/windows/stage.sh $(WINDOWS_DIR) $$qt $(WINDOWS_DIR)/stage && \
	makensis -V2 -DSTAGE=$(CURDIR)/$(WINDOWS_DIR)/stage -DVERSION=$(WINDOWS_VERSION) \
		-DOUTFILE=$(CURDIR)/$(WINDOWS_INSTALLER) windows/tarsel-control.nsi

windows-test-deps: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_TEST_PACKAGES)"

# Needs root (a mount namespace) and the simulator of `make build`.
test-windows: windows windows-test-deps build
	tests/windows/test-windows.sh $(WINDOWS_DIR) $(WINDOWS_INSTALLER) $(BUILD_DIR)
