# The two entry points for a fresh Debian machine: `make demo` and `make test`.
.PHONY: deps build demo test

deps:
	./scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default

demo: build
	./build/default/quorvel-sim

test: deps
	./scripts/test-all
