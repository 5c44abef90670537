# Thin front end over the CMake presets.
#   make run         build and run the judge
#   make sanitize    the same under AddressSanitizer and UBSan
#   make test        build both and run every test
# Variables:
#   SOLUTION=path/to/file.c   judge that file instead of the project's own
#   ARGS=...                  arguments for the judge (ref, or a time in ms)
#   PRESET=default|dev|ci     the CMake preset of the plain build

PRESET ?= default
SOLUTION ?=
ARGS ?=
JOBS ?= $(shell nproc)

build_dir = $(if $(filter default,$(1)),build,build-$(1))
SANITIZE_PRESET := $(if $(filter ci,$(PRESET)),ci-sanitize,sanitize)

.PHONY: all deps run sanitize test clean

all: preset-$(PRESET)

deps:
	@tools/install-deps

# Configures and builds one preset; SOLUTION is passed every time, so that
# switching it back and forth rebuilds the judge.
preset-%: deps
	cmake --preset $* -DSOLUTION="$(if $(SOLUTION),$(abspath $(SOLUTION)))" >/dev/null
	cmake --build --preset $*

run: preset-$(PRESET)
	$(call build_dir,$(PRESET))/asignarprev-check $(ARGS)

sanitize: preset-$(SANITIZE_PRESET)
	$(call build_dir,$(SANITIZE_PRESET))/asignarprev-check $(ARGS)

test: preset-$(PRESET) preset-$(SANITIZE_PRESET)
	ctest --test-dir $(call build_dir,$(PRESET)) --output-on-failure -j $(JOBS)
	ctest --test-dir $(call build_dir,$(SANITIZE_PRESET)) --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-*
