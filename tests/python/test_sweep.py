"""Sweeps from Python against trevolin-sweep: the same tables for the same plan,
on a thread pool and on a Dask cluster of two worker processes."""

import pandas
import pytest
from dask.distributed import Client, LocalCluster

import trevolin
from conftest import read_table

# A plan with runs that stop with an error, as a dict and on the command line.
PLAN = {"diffuse": [0.04, 1e300], "mode": ["hill", "random"], "steps": 30, "size": (120, 120)}
ARGS = ["--diffuse", "0.04,1e300", "--mode", "hill,random", "--steps", 30, "--size", "120x120"]
SEEDS, FIRST_SEED = 2, 5


@pytest.fixture(scope="module")
def tables():
    return trevolin.sweep(PLAN, seeds=SEEDS, first_seed=FIRST_SEED)


def test_sweep_gives_the_tables_of_trevolin_sweep(tables, sweep_program, tmp_path):
    done = sweep_program(*ARGS, "--seeds", SEEDS, "--seed", FIRST_SEED, "--jobs", 2,
                         "--out", tmp_path)
    assert done.returncode == 0, done.stderr
    assert set(tables.runs.status) == {"ok", "Floating point overflow"}
    pandas.testing.assert_frame_equal(tables.runs, read_table(tmp_path / "runs.csv"))
    pandas.testing.assert_frame_equal(tables.summary, read_table(tmp_path / "summary.csv"))
    assert list(tables.timings.run) == list(range(8))


def test_a_dask_cluster_gives_the_same_tables(tables):
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        on_cluster = trevolin.sweep(PLAN, seeds=SEEDS, first_seed=FIRST_SEED, client=client)
        workers = client.run(lambda: "trevolin" in __import__("sys").modules)
    assert len(workers) == 2 and all(workers.values())
    pandas.testing.assert_frame_equal(on_cluster.runs, tables.runs)
    pandas.testing.assert_frame_equal(on_cluster.summary, tables.summary)


# Bad plans and the same on trevolin-sweep's command line.
BAD_PLANS = [
    pytest.param({"png": ["a.png"]}, 1, ["--png", "a.png"], id="unknown"),
    pytest.param({"threshold": []}, 1, ["--threshold="], id="empty"),
    pytest.param({"threshold": "30:10:5"}, 1, ["--threshold", "30:10:5"], id="range"),
    pytest.param({"agents": [10, 100001]}, 1, ["--agents", "10,100001"], id="agents"),
    pytest.param({"agents": [10]}, 0, ["--seeds", 0], id="seeds"),
]


@pytest.mark.parametrize("plan,seeds,args", BAD_PLANS)
def test_a_bad_plan_raises_the_sweep_message(sweep_program, tmp_path, plan, seeds, args):
    done = sweep_program(*args, "--out", tmp_path)
    assert done.returncode == 2
    with pytest.raises(ValueError) as error:
        trevolin.sweep(plan, seeds=seeds)
    assert f"trevolin-sweep: {error.value} (see --help)\n" in done.stderr
