# Thin front end over the CMake presets.
#   make run         build and run the judge
#   make ref         record the reference time of the project's own solution
#   make judge       judge SOLUTION against that reference
#   make sanitize    run the judge under AddressSanitizer and UBSan
#   make test        build both and run every test
#   make bench       time the phases of the judge's timed loop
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

.PHONY: all deps run ref judge sanitize test bench clean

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

# The reference is recorded with the project's own solution, in this build,
# on this machine: it is valid only here.
REF_FILE := tiempo-ref.txt

ref:
	$(MAKE) --no-print-directory preset-$(PRESET) SOLUTION=
	$(call build_dir,$(PRESET))/asignarprev-check ref
	@echo "Referencia en $(REF_FILE): $$(cat $(REF_FILE)) milisegundos"

judge:
	@[ -n "$(SOLUTION)" ] || { echo "Use: make judge SOLUTION=ruta/al/archivo.c" >&2; exit 2; }
	@[ -f $(REF_FILE) ] || $(MAKE) --no-print-directory ref
	$(MAKE) --no-print-directory preset-$(PRESET)
	$(call build_dir,$(PRESET))/asignarprev-check "$$(cat $(REF_FILE))"

sanitize: preset-$(SANITIZE_PRESET)
	$(call build_dir,$(SANITIZE_PRESET))/asignarprev-check $(ARGS)

test: preset-$(PRESET) preset-$(SANITIZE_PRESET)
	ctest --test-dir $(call build_dir,$(PRESET)) --output-on-failure -j $(JOBS)
	ctest --test-dir $(call build_dir,$(SANITIZE_PRESET)) --output-on-failure -j $(JOBS)

bench: preset-$(PRESET)
	$(call build_dir,$(PRESET))/bench/asignarprev-bench --benchmark_enable_random_interleaving=true

clean:
	rm -rf build build-*
