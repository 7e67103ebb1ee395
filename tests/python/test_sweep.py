"""Sweeps from Python against trevolin-sweep: the same tables for the same plan,
on a thread pool and on a Dask cluster of two worker processes, the same folder,
resumed as the tool resumes it, and plans from any iterable."""

import filecmp

import numpy
import pandas
import pytest
from dask.distributed import Client, LocalCluster

import trevolin
from conftest import keyword_message, read_table

# A plan with runs that stop with an error and a baseline, sampled into a
# series, as a dict and on the command line.
PLAN = {"diffuse": [0.04, 1e300], "mode": ["hill", "random"], "steps": 30, "size": (120, 120)}
ARGS = ["--diffuse", "0.04,1e300", "--mode", "hill,random", "--steps", 30, "--size", "120x120"]
SEEDS, FIRST_SEED, EVERY = 2, 5, 10
# The tables and the tool's files they hold.
FILES = {"runs": "runs.csv", "summary": "summary.csv", "baseline": "baseline.csv",
         "series": "series.csv", "series_summary": "series-summary.csv"}


@pytest.fixture(scope="module")
def tables():
    return trevolin.sweep(PLAN, seeds=SEEDS, first_seed=FIRST_SEED, every=EVERY)


@pytest.fixture(scope="module")
def tool_folder(sweep_program, tmp_path_factory):
    """The folder trevolin-sweep writes for the plan."""
    folder = tmp_path_factory.mktemp("tool")
    done = sweep_program(*ARGS, "--seeds", SEEDS, "--seed", FIRST_SEED, "--every", EVERY,
                         "--jobs", 2, "--out", folder)
    assert done.returncode == 0, done.stderr
    return folder


def tool_table(path):
    """A table of the tool's as the module gives it: its columns in snake_case."""
    table = read_table(path)
    return table.rename(columns=trevolin._snake)


@pytest.mark.parametrize("table,file", FILES.items())
def test_sweep_gives_the_tables_of_trevolin_sweep(tables, tool_folder, table, file):
    pandas.testing.assert_frame_equal(getattr(tables, table), tool_table(tool_folder / file))


def test_every_table_has_snake_case_columns(tables):
    assert set(tables.runs.status) == {"ok", "Floating point overflow"}
    assert list(tables.timings.run) == list(range(8))
    for name in tables._fields:
        assert all(column == column.lower() and "-" not in column
                   for column in getattr(tables, name).columns), name


def test_a_folder_holds_the_files_of_trevolin_sweep(tables, tool_folder, tmp_path):
    in_folder = trevolin.sweep(PLAN, seeds=SEEDS, first_seed=FIRST_SEED, every=EVERY,
                               max_workers=1, folder=tmp_path)
    for table, file in FILES.items():
        assert filecmp.cmp(tmp_path / file, tool_folder / file, shallow=False), file
        pandas.testing.assert_frame_equal(getattr(in_folder, table), getattr(tables, table))
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(p.name for p in tool_folder.iterdir())


def test_a_folder_is_resumed_as_the_tool_resumes_it(tables, tmp_path):
    trevolin.sweep(PLAN, seeds=SEEDS, first_seed=FIRST_SEED, every=EVERY, folder=tmp_path)
    # A run whose picture is missing is run again; the others are kept.
    picture = tmp_path / "pictures" / "run-000002.png"
    picture.unlink()
    before = read_table(tmp_path / "timings.csv")
    resumed = trevolin.sweep(PLAN, seeds=SEEDS, first_seed=FIRST_SEED, every=EVERY,
                             folder=tmp_path)
    assert picture.exists()
    after = read_table(tmp_path / "timings.csv")
    kept = before.run != 2
    pandas.testing.assert_frame_equal(after[kept], before[kept])
    assert after.wall_seconds[2] != before.wall_seconds[2]
    for table in FILES:
        pandas.testing.assert_frame_equal(getattr(resumed, table), getattr(tables, table))


def test_a_folder_of_another_plan_is_refused(tmp_path):
    trevolin.sweep({"steps": 2, "size": (60, 60)}, folder=tmp_path)
    with pytest.raises(ValueError, match="^folder: '.*' holds steps 2, this plan steps 3: "
                                         "a sweep grows only by added values and seeds$"):
        trevolin.sweep({"steps": 3, "size": (60, 60)}, folder=tmp_path)


def test_a_dask_cluster_gives_the_same_tables(tables):
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        on_cluster = trevolin.sweep(PLAN, seeds=SEEDS, first_seed=FIRST_SEED, every=EVERY,
                                    client=client)
        workers = client.run(lambda: "trevolin" in __import__("sys").modules)
    assert len(workers) == 2 and all(workers.values())
    for table in FILES:
        pandas.testing.assert_frame_equal(getattr(on_cluster, table), getattr(tables, table))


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
    assert str(error.value) == keyword_message(done.stderr, "trevolin-sweep")


# Values of a plan as any iterable and the same as a list; sizes as pairs.
ITERABLES = [
    pytest.param("threshold", numpy.array([30, 45]), [30, 45], id="numpy-array"),
    pytest.param("threshold", (30, 45), [30, 45], id="tuple"),
    pytest.param("threshold", range(30, 46, 15), [30, 45], id="range"),
    pytest.param("threshold", pandas.Series([30, 45]), [30, 45], id="series"),
    pytest.param("threshold", {45}, [45], id="set"),
    pytest.param("threshold", numpy.int64(45), [45], id="numpy-integer"),
    pytest.param("diffuse", numpy.float64(0.04), [0.04], id="numpy-float"),
    pytest.param("diffuse", numpy.array([0.04, 0.5]), [0.04, 0.5], id="numpy-floats"),
    pytest.param("size", (60, 40), ["60x40"], id="size-pair"),
    pytest.param("size", numpy.array([60, 40]), ["60x40"], id="size-numpy-pair"),
    pytest.param("size", [(60, 40), [40, 60]], ["60x40", "40x60"], id="size-pairs"),
    pytest.param("size", numpy.array([[60, 40], [40, 60]]), ["60x40", "40x60"],
                 id="size-numpy-pairs"),
]


@pytest.mark.parametrize("option,values,as_list", ITERABLES)
def test_plan_values_from_any_iterable(option, values, as_list):
    plan = {"steps": 3, "size": (60, 60), option: values}
    listed = dict(plan, **{option: as_list})
    pandas.testing.assert_frame_equal(trevolin.sweep(plan).runs, trevolin.sweep(listed).runs)


def test_a_world_takes_its_size_from_any_pair():
    assert trevolin.World(size=numpy.array([60, 40])).cols == trevolin.World(size="60x40").cols


# Bad values and the message naming the keyword.
BAD_KEYWORDS = [
    pytest.param({"plan": {"cell_size": [11]}}, "^cell_size: 11 is not in 1..10$", id="cell_size"),
    pytest.param({"plan": {}, "first_seed": -1}, "^first_seed: '-1' is not", id="first_seed"),
    pytest.param({"plan": {}, "every": -1}, "^every: -1 is not 0 or more$", id="every"),
]


@pytest.mark.parametrize("keywords,message", BAD_KEYWORDS)
def test_messages_name_the_keywords(keywords, message):
    with pytest.raises(ValueError, match=message):
        trevolin.sweep(**keywords)
