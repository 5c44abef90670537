# Thin front end over the CMake presets.
#   make run         build and run the judge
#   make ref         record the reference time of this build
#   make judge       judge SOLUTION against the project's own solution
#   make sanitize    run the judge under AddressSanitizer and UBSan
#   make extra       the extended checks and linking profile of SOLUTION
#   make test        build the tests and run them all
#   make bench       time the phases of the judge's timed loop
#   make bench-busy  check make judge's verdicts on a loaded machine
#   make grade       grade every submission in SUBMISSIONS=dir [JOBS=N]
#   make merge       join the shard reports REPORTS="a.json b.json" into one
#   make grade-id    build the grader and print what its reports must match
#   make bench-grade time grading 60 and 200 submissions at -j cores, 60 at -j 1
#   make bench-grade-class a class of 1000 against three floors [COUNT=N GRADINGS=N FLOORS=first]
#   make bench-grade-busy the grader's verdicts with 0, 6 and 14 judges busy beside it
#   make bench-profile the extended checks' profile over repeated runs
#   make bench-sandbox what the sandbox costs a judge run
#   make bench-similarity the similarity pass, sim_c and Dolos on a planted class; 2000 files timed
#   make bench-ssh   the GNU parallel recipe on two ssh hosts of this machine
#   make bench-slurm the Slurm recipe on a one-node cluster of this machine
# Variables:
#   SOLUTION=path/to/file.c   judge that file instead of the project's own
#   ARGS=...                  arguments for the judge (ref, or a time in ms) or the
#                             grader, read as shell words: quotes honoured, nothing expanded
#   PRESET=default|ci|dev     the CMake preset of the plain build
#   BUILD_DIR=dir             where the plain build goes

PRESET ?= default
JOBS ?= $(shell nproc)
# Recipes read these from the environment, never from make's text, and make
# does not expand them, so that a path with blanks, quotes, $ or & arrives
# whole.
override SOLUTION := $(value SOLUTION)
override ARGS := $(value ARGS)
override SUBMISSIONS := $(value SUBMISSIONS)
override REPORTS := $(value REPORTS)
export SOLUTION ARGS SUBMISSIONS REPORTS JOBS

build_dir = $(if $(filter default,$(1)),build,build-$(1))
# The plain build's folder reaches the recipes so too, or the preset's.
override BUILD_DIR := $(or $(value BUILD_DIR),$(call build_dir,$(PRESET)))
export BUILD_DIR
SANITIZE_PRESET := sanitize
# The tests need a build with them: default has none, so test takes its own.
TEST_PRESET := $(if $(filter default,$(PRESET)),test,$(PRESET))
TEST_SANITIZE_PRESET := $(if $(filter ci,$(PRESET)),ci-sanitize,test-sanitize)

.PHONY: run ref judge extra sanitize grade merge grade-id test bench bench-busy bench-grade bench-grade-class bench-grade-busy \
	bench-profile bench-sandbox bench-similarity bench-ssh bench-slurm clean

run ref judge extra:
	@tools/install-deps judge
	@tools/asignarprev $@ $(PRESET) "$$BUILD_DIR"

grade merge:
	@tools/install-deps grade
	@tools/asignarprev $@ $(PRESET) "$$BUILD_DIR"

grade-id:
	@tools/install-deps host
	@tools/asignarprev id $(PRESET) "$$BUILD_DIR"

sanitize:
	@tools/install-deps judge
	@tools/asignarprev sanitize $(SANITIZE_PRESET) $(call build_dir,$(SANITIZE_PRESET))

# Configures and builds a preset with its tests.
tested-%:
	@tools/install-deps test
	@tools/asignarprev build $* $(call build_dir,$*)

# The tests run make themselves, each with a build folder of its own: this
# make's folder stays out of their environment. The sanitized build and its
# tests run beside the plain tests, on what those leave idle.
test: tested-$(TEST_PRESET)
	env -u BUILD_DIR tools/test-presets $(call build_dir,$(TEST_PRESET)) $(TEST_SANITIZE_PRESET) \
		$(call build_dir,$(TEST_SANITIZE_PRESET)) $(JOBS)

bench: tested-$(TEST_PRESET)
	$(call build_dir,$(TEST_PRESET))/bench/asignarprev-bench --benchmark_enable_random_interleaving=true

bench-busy: tested-$(TEST_PRESET)
	bench/busy_machine.sh $(call build_dir,$(TEST_PRESET))

bench-grade: tested-$(TEST_PRESET)
	bench/grade_parallel.sh $(call build_dir,$(TEST_PRESET))

# A first deadline's class against three floors measured beside it.
bench-grade-class: tested-$(TEST_PRESET)
	bench/grade_class.sh $(call build_dir,$(TEST_PRESET)) "$${COUNT:-1000}" "$${GRADINGS:-1}" "$${FLOORS:-all}"

bench-sandbox: tested-$(TEST_PRESET)
	$(call build_dir,$(TEST_PRESET))/bench/asignarprev-sandbox-cost \
		"$$($(call build_dir,$(TEST_PRESET))/asignarprev-build-judge linking/asignar_prev.cpp)"

# The single-run grader to compare with: PLAIN_BUILD=dir (optional).
bench-grade-busy: tested-$(TEST_PRESET)
	bench/grade_busy.sh $(call build_dir,$(TEST_PRESET)) $(PLAIN_BUILD)

bench-profile: tested-$(TEST_PRESET)
	bench/profile_spread.sh $(call build_dir,$(TEST_PRESET))

# STUDENTS=N and SEED=S choose the planted class; Dolos is installed by npm
# outside the project (DOLOS_DIR).
bench-similarity: tested-$(TEST_PRESET)
	bench/similarity_peers.sh $(call build_dir,$(TEST_PRESET)) "$${STUDENTS:-67}" "$${SEED:-39}"

bench-ssh bench-slurm:
	@tools/install-deps cluster
	bench/recipe_$(subst bench-,,$@).sh

clean:
	rm -rf build build-*
