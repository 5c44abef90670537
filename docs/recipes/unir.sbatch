#!/bin/bash
# Merges the shares' reports into clase.json, clase.html and clase.xml. Submit
# it with --dependency=afterany:JOB, so that it runs once every task of the
# grading has ended however it ended (afterok never would after a failed or
# requeued task): the merge itself refuses, naming them, shares that are
# missing or of another grading, and the job then fails.
#SBATCH --job-name=unir
#SBATCH --output=unir.log
export LC_ALL=C.UTF-8
exec build/asignarprev-grade merge parte*.json --json clase.json --html clase.html --junit clase.xml
