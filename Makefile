# Thin front end over CMake presets: `make run` judges, `make test` tests.
#   SOLUTION=path/to/file.c   judge that file instead of the project's own
#   ARGS=...                  arguments for the judge (ref, or a time in ms)
#   PRESET=default|dev|ci     which CMake preset to build with

PRESET ?= default
BUILD_DIR := $(if $(filter default,$(PRESET)),build,build-$(PRESET))
SOLUTION ?=
ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test clean

all: build

deps:
	@tools/install-deps

configure: deps
	cmake --preset $(PRESET) -DSOLUTION="$(if $(SOLUTION),$(abspath $(SOLUTION)))" >/dev/null

build: configure
	cmake --build --preset $(PRESET)

run: build
	$(BUILD_DIR)/asignarprev-check $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-dev build-ci
