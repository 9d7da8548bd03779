# The two entry points for a fresh Debian machine: `make demo` and `make test`. A bare `make`
# installs nothing: it says what they do.
.PHONY: help deps build demo test web

help:
	@echo "make demo   set up, build and run Quorvel on the simulated phone (installs only"
	@echo "            what the demo needs, with scripts/install-deps --demo)"
	@echo "make test   set up, build and pass all tests, as CI does (installs everything the"
	@echo "            tests need, with scripts/install-deps)"
	@echo "make build  build everything, once the packages are in (installs nothing)"
	@echo "make web    set up, build and serve the phone in a web page on 127.0.0.1 (installs"
	@echo "            what it needs, with scripts/install-deps --web)"

deps:
	./scripts/install-deps

build:
	cmake --preset default
	cmake --build --preset default

demo:
	./scripts/demo

test: deps
	./scripts/test-all

web:
	./scripts/web
