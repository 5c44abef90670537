"""What the grading benchmarks count in a grader's JSON report."""


def timed_again(submission):
    """Whether a submission was timed again after its first timing: a single
    run followed by rounds, or more than one round."""
    rounds = submission.get("rounds") or []
    return (submission.get("first_overhead_pct") is not None and bool(rounds)) or len(rounds) > 1
