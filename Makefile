# Two commands do everything on a fresh Debian 12 machine:
#   make run    install what is missing, build, start the program with two simulated chassis
#               (and no other port: it opens no serial device of the machine)
#   make test   install what is missing, build, run the whole suite headless, then again under
#               AddressSanitizer and UndefinedBehaviorSanitizer
#   make install [PREFIX=/usr/local]   the program with its menu entry, icon and manual page
# Re-running them only rebuilds what changed.

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
PACKAGES := cmake ninja-build g++ qtbase5-dev libqt5serialport5-dev fonts-dejavu-core
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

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
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARSEL_SANITIZE=ON

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/app/tarsel-control --no-system-ports --simulate tarselx,tarsel

check: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-sanitize: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test: check test-sanitize

# The program, its menu entry, icons and manual page under $(PREFIX) (sudo when it is not writable).
install: build
	@if mkdir -p "$(PREFIX)" 2>/dev/null && [ -w "$(PREFIX)" ]; then \
		cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"; \
	else \
		$(SUDO) cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"; \
	fi

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
