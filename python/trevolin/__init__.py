"""Trevolin from Python: the exact world as NumPy arrays, runs as pandas tables
and sweeps on a thread pool or a Dask cluster.

The world, its run and the sweep's tables are those of the program's own core
and tools: ``World`` takes trevolin-batch's options as keywords, ``run`` gives
the numbers trevolin-batch computes, and ``sweep`` the tables trevolin-sweep
writes.

Ctrl-C (KeyboardInterrupt, in Jupyter the kernel's Interrupt) stops
``World.step``, ``run`` and ``sweep`` between two steps. The world stays at its
last completed step; ``run`` and ``sweep`` attach what they completed to the
exception as its ``result``: the frame of the completed samples, and the tables
of the completed runs.
"""

import collections
import concurrent.futures
import io
import os
import re
from typing import Tuple, Union

from . import _trevolin
from ._trevolin import (MEASURES, StepError, _run, _SweepFolder, _Stop, _sweep_plan, _sweep_run,
                        _sweep_tables, __version__)

__all__ = ["MEASURES", "StepError", "SweepTables", "World", "load", "run", "sweep", "__version__"]

SweepTables = collections.namedtuple(
    "SweepTables", ["runs", "summary", "timings", "baseline", "series", "series_summary"])
SweepTables.__doc__ = """The tables trevolin-sweep writes, as DataFrames with snake_case columns:
runs.csv, summary.csv, timings.csv, baseline.csv (None unless the plan holds
mode random and a steering mode), series.csv and series-summary.csv (None
without every)."""


class World(_trevolin.World):
    __doc__ = _trevolin.World.__doc__

    # The defaults are the tools' own; the tests hold them to the tools' table.
    def __init__(self, *, agents: int = 10, cell_size: int = 4, threshold: int = 157,
                 wiggle: int = 0, mode: str = "hill", diffuse: Union[float, str] = 0.04,
                 noise: Union[float, str] = 4.0, dscale: Union[float, str] = 0.1,
                 size: Union[Tuple[int, int], str] = (404, 404), seed: int = 1) -> None:
        super().__init__(agents=agents, cell_size=cell_size, threshold=threshold, wiggle=wiggle,
                         mode=mode, diffuse=diffuse, noise=noise, dscale=dscale, size=size,
                         seed=seed)

    def copy(self) -> "World":
        """A world of its own in exactly this world's state: stepped on, it gives
        what this world gives, bit for bit. pickle, copy.copy and copy.deepcopy
        keep the same state."""
        return _kept(self.__getstate__(), "the copied world")


def _kept(state: bytes, name: str) -> World:
    world = World.__new__(World)
    _trevolin.World.__init__(world, state, name)
    return world


def load(path: "Union[str, os.PathLike[str]]") -> World:
    """The world a World.save or trevolin-batch --state-out file keeps, as it was
    between two steps. A file that is not one, is damaged or was written by
    another version raises ValueError saying which."""
    name = os.fspath(path)
    with open(name, "rb") as file:
        return _kept(file.read(), name)


def _frames():
    # pandas is imported where frames are made alone, so that a World needs none.
    import pandas
    return pandas


def _snake(name):
    """A column's name in snake_case: cell-size is cell_size, GlobalMin global_min."""
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", name).replace("-", "_").lower()


def run(steps, every=1, film=None, **options):
    """Runs a world of the given options (World's keywords) for steps steps, as
    trevolin-batch does, and returns its measures every ``every`` steps and after
    the last completed one as a DataFrame with the columns MEASURES. Its attrs
    hold the outcome: steps_completed and status ("ok", "interrupted", or the
    message of the step that failed). Ctrl-C raises KeyboardInterrupt whose
    ``result`` is that frame for the steps completed.

    With film, a path, the run films its picture every ``every`` steps there, as
    trevolin-batch --film does: MP4 (H.264), or lossless FFV1 for .mkv."""
    path = None if film is None else os.fspath(film)
    rows, completed, status, interruption = _run(steps, every, path, **options)
    frame = _frames().DataFrame(rows, columns=list(MEASURES))
    frame.attrs.update(steps_completed=completed, status=status)
    if interruption is not None:
        interruption.result = frame
        raise interruption
    return frame


def _run_planned(args, number, stop=None):
    """Run number of the plan args; a function of the module so that Dask can
    send it to its workers by name."""
    return _sweep_run(args, number, stop)


def _table(text):
    if text is None:
        return None
    # Every double as written; the extremes, extended numbers, as their exact text.
    frame = _frames().read_csv(io.StringIO(text), dtype={"GlobalMin": str, "GlobalMax": str},
                               float_precision="round_trip")
    return frame.rename(columns=_snake)


def _finished(future):
    """The record of a finished run's future; None for one cut short or not run.
    A run that raised raises here."""
    done = future.done() if hasattr(future, "done") else future.status == "finished"
    cancelled = future.cancelled() if hasattr(future, "cancelled") else False
    return future.result() if done and not cancelled else None


# How long the main thread waits for a run at a time: the longest Ctrl-C waits.
_SIGNAL_POLL = 0.1


def _as_completed(futures):
    """The futures as they finish, waited for a short while at a time. Ctrl-C's
    signal may reach a worker thread, and then it does not wake a main thread
    that waits without end; its handler runs only once the wait returns."""
    pending = set(futures)
    while pending:
        done, pending = concurrent.futures.wait(
            pending, timeout=_SIGNAL_POLL, return_when=concurrent.futures.FIRST_COMPLETED)
        yield from done


def _on_threads(args, numbers, max_workers, keep):
    stop = _Stop()
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=max_workers or os.cpu_count())
    futures = {pool.submit(_run_planned, args, number, stop): number for number in numbers}
    try:
        for future in _as_completed(futures):
            keep(futures[future], future.result())
    except KeyboardInterrupt:
        # The runs under way stop at their next step; those done are kept.
        stop.set()
        pool.shutdown(wait=True, cancel_futures=True)
        for future, number in futures.items():
            keep(number, _finished(future))
        raise
    finally:
        pool.shutdown(wait=True, cancel_futures=True)


def _on_cluster(args, numbers, client, keep):
    from dask.distributed import as_completed
    futures = client.map(_run_planned, [args] * len(numbers), numbers, pure=False)
    by_future = dict(zip(futures, numbers))
    try:
        for future in as_completed(futures):
            keep(by_future[future], future.result())
    except KeyboardInterrupt:
        client.cancel(futures)
        for future, number in by_future.items():
            if future.status == "finished":
                keep(number, future.result())
        raise


def sweep(plan, seeds=1, first_seed=1, *, every=0, max_workers=None, folder=None, client=None):
    """Runs every combination of the plan's values with seeds seeds each, from
    first_seed on, as trevolin-sweep does, and returns its tables (SweepTables).

    plan maps options (World's keywords, and steps) to one value or any
    iterable of values (a list, tuple, range, NumPy array, pandas Series); a
    text value may be a range FROM:TO:STEP; size takes a (width, height) pair
    or a list of them. every > 0 samples each run's measures every that many
    steps into the series tables.

    Without a client the runs go on a pool of max_workers threads (the number
    of cores), one world per thread; with a dask.distributed Client they are
    tasks on its workers. With a folder the sweep writes trevolin-sweep's
    folder there, and a folder that holds the same sweep is resumed as
    ``trevolin-sweep --resume`` does: only the runs it lacks are run.

    Ctrl-C stops the runs under way and raises KeyboardInterrupt whose
    ``result`` holds the tables of the completed runs; a folder keeps them for
    the next sweep() of the same plan."""
    path = None if folder is None else os.fspath(folder)
    args, count = _sweep_plan(plan, seeds, first_seed, every, path)
    held = _SweepFolder(args) if path is not None else None
    records = held.held() if held is not None else {}

    def keep(number, record):
        if record is None:
            return
        records[number] = record
        if held is not None:
            held.keep(number, record)

    numbers = [number for number in range(count) if number not in records]
    try:
        if client is None:
            _on_threads(args, numbers, max_workers, keep)
        else:
            _on_cluster(args, numbers, client, keep)
    except KeyboardInterrupt as interruption:
        interruption.result = _sweep_frames(args, records, held)
        raise
    return _sweep_frames(args, records, held)


def _sweep_frames(args, records, held):
    if held is not None:
        held.finish(records)
    texts = _sweep_tables(args, records)
    return SweepTables(**{name: _table(texts[name]) for name in SweepTables._fields})
