# The two entry points for a fresh Debian machine: `make demo` and `make test`. A bare `make`
# installs nothing: it says what they do.
.PHONY: help deps configure build demo test web

# Where `make build` builds: the default preset's tree.
BUILD_DIR ?= build/default

help:
	@echo "make demo   set up, build and run Quorvel on the simulated phone (installs only"
	@echo "            what the demo needs, with scripts/install-deps --demo)"
	@echo "make test   set up, build and pass all tests, as CI does (installs everything the"
	@echo "            tests need, with scripts/install-deps)"
	@echo "make build  build everything, the tests and benchmarks too, once the packages are"
	@echo "            in (installs nothing: scripts/install-deps --build does)"
	@echo "make web    set up, build and serve the phone in a web page on 127.0.0.1 (installs"
	@echo "            what it needs, with scripts/install-deps --web)"

deps:
	./scripts/install-deps

# Everything, whatever made the tree first: `make demo` makes it without the tests and the
# benchmarks, and a tree keeps a switch as it was until it is given again.
configure:
	@./scripts/install-deps --build --check || \
	  { echo "make build: scripts/install-deps --build installs them" >&2; exit 1; }
	cmake --preset default -B $(BUILD_DIR) -DBUILD_TESTING=ON -DQUORVEL_BENCHMARKS=ON \
	  -DQUORVEL_WINDOW=ON

build: configure
	cmake --build $(BUILD_DIR)

demo:
	./scripts/demo

test: deps
	./scripts/test-all

web:
	./scripts/web
