"""Trevolin from Python: the exact world as NumPy arrays, runs as pandas tables
and sweeps on a thread pool or a Dask cluster.

The world, its run and the sweep's tables are those of the program's own core
and tools: ``World`` takes trevolin-batch's options as keywords, ``run`` gives
the numbers trevolin-batch computes, and ``sweep`` the tables trevolin-sweep
writes.
"""

import collections
import concurrent.futures
import io
import os

import pandas

from ._trevolin import MEASURES, StepError, World, _run, _sweep_plan, _sweep_run, _sweep_tables

__all__ = ["MEASURES", "StepError", "SweepTables", "World", "run", "sweep"]

SweepTables = collections.namedtuple("SweepTables", ["runs", "summary", "timings"])
SweepTables.__doc__ = "The tables trevolin-sweep writes: runs.csv, summary.csv and timings.csv."


def run(steps, every=1, **options):
    """Runs a world of the given options (World's keywords) for steps steps, as
    trevolin-batch does, and returns its measures every ``every`` steps and after
    the last completed one as a DataFrame with the columns MEASURES. Its attrs
    hold the outcome: steps_completed and status ("ok" or the message of the
    step that failed)."""
    rows, completed, status = _run(steps, every, **options)
    frame = pandas.DataFrame(rows, columns=list(MEASURES))
    frame.attrs.update(steps_completed=completed, status=status)
    return frame


def _run_planned(args, number):
    """Run number of the plan args; a function of the module so that Dask can
    send it to its workers by name."""
    return _sweep_run(args, number)


def _table(text):
    # Every double as written; the extremes, extended numbers, as their exact text.
    return pandas.read_csv(io.StringIO(text), dtype={"GlobalMin": str, "GlobalMax": str},
                           float_precision="round_trip")


def sweep(plan, seeds=1, first_seed=1, client=None):
    """Runs every combination of the plan's values with seeds seeds each, from
    first_seed on, as trevolin-sweep does, and returns its tables (SweepTables).

    plan maps options (as World's keywords, and steps) to a list of values or
    one value; a text value may be a range FROM:TO:STEP. With a
    dask.distributed Client the runs are tasks on its workers; without one they
    run in a thread pool, one world per thread."""
    args, count = _sweep_plan(plan, seeds, first_seed)
    numbers = range(count)
    if client is None:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
            rows = list(pool.map(_run_planned, [args] * count, numbers))
    else:
        rows = client.gather(client.map(_run_planned, [args] * count, numbers, pure=False))
    runs, summary, timings = _sweep_tables(args, dict(zip(numbers, rows)))
    return SweepTables(_table(runs), _table(summary), _table(timings))
