"""The world from Python against trevolin-batch: the same numbers, picture and
file for the same options and seed, its errors, and its arrays."""

import copy
import pickle
import subprocess
import threading

import numpy
import pytest
from PIL import Image

import trevolin
from conftest import keyword_message, read_table

# Options as World takes them, the same as trevolin-batch's command line, the steps.
RUNS = [
    pytest.param(({"seed": 1}, ["--seed", 1], 30), id="defaults"),
    pytest.param(({"cell_size": 1, "agents": 3, "size": (120, 90), "mode": "roulette", "seed": 7},
                 ["--cell-size", 1, "--agents", 3, "--size", "120x90", "--mode", "roulette",
                  "--seed", 7], 25), id="roulette-fine"),
    pytest.param(({"mode": "random", "threshold": 60, "wiggle": 20, "noise": 2.5, "dscale": 0.05,
                  "cell_size": 3, "seed": 11},
                 ["--mode", "random", "--threshold", 60, "--wiggle", 20, "--noise", 2.5,
                  "--dscale", 0.05, "--cell-size", 3, "--seed", 11], 25), id="random"),
    pytest.param(({"diffuse": 1e300, "seed": 2}, ["--diffuse", "1e300", "--seed", 2], 6),
                 id="overflow"),
]


@pytest.fixture(params=RUNS)
def batch_run(request, batch, tmp_path):
    """The run's options, steps, its batch CSV table, PNG file and exit status."""
    options, args, steps = request.param
    csv, png = tmp_path / "run.csv", tmp_path / "run.png"
    done = batch(*args, "--steps", steps, "--csv", csv, "--png", png)
    return options, steps, read_table(csv), png, done


def spread(row):
    return float(numpy.longdouble(row.GlobalMax) - numpy.longdouble(row.GlobalMin))


def test_steps_give_the_batch_numbers(batch_run):
    options, steps, table, _, done = batch_run
    world = trevolin.World(**options)
    agents = len(world.agents)
    for row in table.itertuples():
        world.step()
        measures = world.measures()
        assert (world.step_count, world.global_min_text, world.global_max_text) == (
            row.step, row.GlobalMin, row.GlobalMax)
        assert world.global_max == float(numpy.longdouble(row.GlobalMax))
        assert int(world.visited.sum()) == measures["visited_cells"] == row.visited_cells
        assert measures["visited_fraction"] == row.visited_fraction
        assert measures["random_turns"] == row.random_turns
        assert measures["reuse_share"] == row.onto_visited / agents
        assert measures["field_spread"] == spread(row)
    if done.returncode != 0:
        with pytest.raises(trevolin.StepError) as failure:
            world.step()
        assert failure.value.args[0] in done.stderr
        assert (failure.value.step, world.step_count) == (len(table) + 1, len(table))
        assert str(failure.value) == "Floating point overflow"


def test_picture_and_file_are_the_batch_picture(batch_run, tmp_path):
    options, steps, table, png, done = batch_run
    world = trevolin.World(**options)
    if done.returncode == 0:
        world.step(steps)
    else:
        with pytest.raises(trevolin.StepError):
            world.step(steps)
    assert world.step_count == len(table)
    picture = world.picture()
    assert picture.dtype == numpy.uint8
    assert numpy.array_equal(picture, numpy.asarray(Image.open(png).convert("RGB")))
    world.save_png(tmp_path / "world.png")
    assert (tmp_path / "world.png").read_bytes() == png.read_bytes()


@pytest.mark.parametrize("every", [1, 4])
def test_run_samples_the_batch_numbers(batch_run, every):
    options, steps, table, _, done = batch_run
    frame = trevolin.run(steps, every=every, **options)
    assert list(frame.columns) == list(trevolin.MEASURES)
    last = len(table)
    assert frame.attrs == {"steps_completed": last,
                           "status": "ok" if done.returncode == 0 else "Floating point overflow"}
    sampled = [s for s in range(every, last + 1, every)] + ([last] if last % every else [])
    assert frame.step.tolist() == sampled
    agents = options.get("agents", 10)
    start = 0
    for sample in frame.itertuples():
        rows = table[(table.step > start) & (table.step <= sample.step)]
        row = rows.iloc[-1]
        assert (sample.visited_cells, sample.visited_fraction) == (row.visited_cells,
                                                                   row.visited_fraction)
        assert sample.random_turns == rows.random_turns.sum()
        assert sample.reuse_share == rows.onto_visited.sum() / (agents * len(rows))
        assert sample.run_reuse_share == table.onto_visited[table.step <= sample.step].sum() / (
            agents * sample.step)
        assert sample.field_spread == spread(row)
        start = sample.step


# Python's options and the same ones on trevolin-batch's command line.
BAD_OPTIONS = [
    pytest.param({"cell_size": 11}, ["--cell-size", 11], id="cell-size"),
    pytest.param({"agents": -1}, ["--agents", -1], id="agents"),
    pytest.param({"mode": "walk"}, ["--mode", "walk"], id="mode"),
    pytest.param({"diffuse": "abc"}, ["--diffuse", "abc"], id="diffuse"),
    pytest.param({"noise": 1e400}, ["--noise", "inf"], id="noise-beyond"),
    pytest.param({"size": (5, 404)}, ["--size", "5x404"], id="size"),
    pytest.param({"seed": -1}, ["--seed", -1], id="seed"),
]


@pytest.mark.parametrize("options,args", BAD_OPTIONS)
def test_bad_options_raise_the_batch_message(batch, options, args):
    done = batch(*args)
    assert done.returncode == 2
    with pytest.raises(ValueError) as world_error:
        trevolin.World(**options)
    with pytest.raises(ValueError) as run_error:
        trevolin.run(1, **options)
    assert str(world_error.value) == keyword_message(done.stderr, "trevolin-batch")
    assert str(run_error.value) == str(world_error.value)


def test_an_unknown_keyword_is_refused(batch):
    with pytest.raises(TypeError, match="colour"):
        trevolin.World(colour=1)
    with pytest.raises(ValueError) as error:
        trevolin.run(1, colour=1)
    assert str(error.value) == keyword_message(batch("--colour", 1).stderr, "trevolin-batch")


def test_run_checks_steps_and_every_as_the_tools_do(batch):
    with pytest.raises(ValueError) as error:
        trevolin.run(-1)
    assert str(error.value) == keyword_message(batch("--steps", -1).stderr, "trevolin-batch")
    with pytest.raises(ValueError, match=r"^every: 0 is not in 1\.\.2147483647$"):
        trevolin.run(1, every=0)


FIELDS = ["values", "levels", "visited", "distance", "visits", "last_visitor", "last_visit_step"]


@pytest.mark.parametrize("field", FIELDS)
def test_cell_arrays_are_read_only_views_of_the_world(field):
    world = trevolin.World(seed=5, size=(200, 120), cell_size=2)
    view = getattr(world, field)
    assert view.shape == (60, 100)
    with pytest.raises(ValueError, match="read-only"):
        view[0, 0] = 1
    assert numpy.shares_memory(view, getattr(world, field))
    before = view.copy()
    world.step(3)
    assert numpy.array_equal(view, getattr(world, field))
    assert not numpy.array_equal(view, before)


def test_visits_count_where_the_agents_stood():
    # Each step marks every agent's cell where it stands before it moves; the
    # agent later in the list is the cell's last visitor.
    world = trevolin.World(seed=3, agents=5, size=(80, 80), cell_size=2)
    counts = numpy.zeros(world.visits.shape, dtype=numpy.int64)
    last = numpy.full(world.visits.shape, -1)
    when = numpy.zeros(world.visits.shape, dtype=numpy.int64)
    for step in range(1, 41):
        for index, agent in enumerate(world.agents):
            counts[agent["grid_y"], agent["grid_x"]] += 1
            last[agent["grid_y"], agent["grid_x"]] = index
            when[agent["grid_y"], agent["grid_x"]] = step
        world.step()
    assert numpy.array_equal(world.visits, counts)
    assert numpy.array_equal(world.last_visitor, last)
    assert numpy.array_equal(world.last_visit_step, when)
    assert numpy.array_equal(world.visited, counts > 0)
    measures = world.measures()
    assert measures["follows_others"] + measures["returns_own"] == measures["onto_visited"]
    assert measures["distinct_cells"] == int((counts > 0).sum())


def test_a_view_keeps_its_world():
    values = trevolin.World(seed=5).values
    assert values.sum() == 0.0


def test_agents_are_a_read_only_copy():
    world = trevolin.World(seed=5, agents=4)
    agents = world.agents
    assert agents.dtype.names == ("grid_x", "grid_y", "pixel_x", "pixel_y", "heading")
    assert numpy.array_equal(agents["pixel_x"], agents["grid_x"] * 4 + 2)
    with pytest.raises(ValueError, match="read-only"):
        agents[0] = (0, 0, 0, 0, 0)
    before = agents.copy()
    world.step(2)
    assert numpy.array_equal(agents, before)
    assert not numpy.array_equal(world.agents, before)


def test_step_lets_other_threads_run():
    # While one thread is inside a long step call, this one reads the world's
    # progress: it can only see a count between the first and the last if the
    # step runs without the GIL.
    world = trevolin.World(seed=1, cell_size=1, size=(200, 200))
    steps = 400
    stepping = threading.Thread(target=world.step, args=(steps,))
    seen = set()
    stepping.start()
    while stepping.is_alive():
        seen.add(world.step_count)
    stepping.join()
    assert world.step_count == steps
    assert any(0 < count < steps for count in seen)


def test_snapshots_fall_between_two_steps():
    # Snapshots taken while another thread steps: each must be the world after
    # some whole step, as a world stepped to that step alone shows it.
    options = dict(seed=3, cell_size=1, size=(160, 120))
    world = trevolin.World(**options)
    steps = 40
    stepping = threading.Thread(target=world.step, args=(steps,))
    snapshots = []
    stepping.start()
    while stepping.is_alive():
        snapshots.append(world.snapshot())
    stepping.join()
    assert any(0 < snapshot.step_count < steps for snapshot in snapshots)
    again = trevolin.World(**options)
    for snapshot in sorted(snapshots, key=lambda snapshot: snapshot.step_count):
        again.step(snapshot.step_count - again.step_count)
        for part in ["values", "levels", "visited", "distance", "agents"]:
            assert numpy.array_equal(getattr(snapshot, part), getattr(again, part)), part
        assert numpy.array_equal(snapshot.picture, again.picture())
        assert (snapshot.global_min_text, snapshot.global_max_text) == (again.global_min_text,
                                                                        again.global_max_text)


def test_a_snapshot_is_a_copy():
    world = trevolin.World(seed=2)
    snapshot = world.snapshot()
    world.step(2)
    assert snapshot.step_count == 0 and snapshot.values.sum() == 0.0
    assert not numpy.shares_memory(snapshot.values, world.values)


# Worlds whose options and repr must rebuild their start exactly.
STARTS = [
    pytest.param({}, id="defaults"),
    pytest.param({"seed": 9, "cell_size": 2, "size": (90, 60), "mode": "roulette", "noise": 2.5},
                 id="given"),
    pytest.param({"seed": 2**64 - 1, "diffuse": "0.1000000000000000001", "dscale": "1e-3"},
                 id="exact-texts"),
]


@pytest.mark.parametrize("options", STARTS)
def test_options_and_repr_rebuild_the_start(options):
    world = trevolin.World(**options)
    world.step(5)
    assert world.seed == options.get("seed", 1)
    assert {key: world.options[key] for key in options if key != "size"} == {
        key: value for key, value in options.items() if key != "size"}
    for rebuilt in [trevolin.World(**world.options), eval(repr(world), {"trevolin": trevolin})]:
        assert repr(rebuilt) == repr(world)
        rebuilt.step(5)
        assert numpy.array_equal(rebuilt.values, world.values)
        assert rebuilt.global_max_text == world.global_max_text


def test_the_signature_holds_the_defaults():
    import inspect
    defaults = {name: parameter.default
                for name, parameter in inspect.signature(trevolin.World).parameters.items()}
    assert defaults == trevolin._trevolin._DEFAULTS
    for name in defaults:
        assert f"    {name}: " in trevolin.World.__doc__


def test_every_property_and_method_is_described():
    public = [name for name in dir(trevolin.World) if not name.startswith("_")]
    assert {"options", "seed", "snapshot"} <= set(public)
    for name in public:
        assert getattr(trevolin.World, name).__doc__, name
    assert "failed" in trevolin.StepError.__doc__


def test_run_films_as_the_batch_tool_does(batch, tmp_path):
    options = dict(seed=2, size=(120, 90), cell_size=2)
    trevolin.run(12, every=3, film=tmp_path / "run.mkv", **options)
    done = batch("--seed", 2, "--size", "120x90", "--cell-size", 2, "--steps", 12, "--every", 3,
                 "--film", tmp_path / "batch.mkv")
    assert done.returncode == 0, done.stderr
    # The container has an id of its own each time: the frames are compared.
    frames = [subprocess.run(["ffmpeg", "-v", "error", "-i", tmp_path / name, "-f", "rawvideo",
                              "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
              for name in ("run.mkv", "batch.mkv")]
    assert len(frames[0]) == 4 * 120 * 90 * 3 and frames[0] == frames[1]


# --- Keeping and branching a world. ---

KEPT_FIELDS = ["values", "levels", "visited", "distance", "visits", "last_visitor",
               "last_visit_step", "agents", "picture"]


def saved_and_loaded(world, path):
    world.save(path)
    return trevolin.load(path)


KEEPERS = [
    pytest.param(lambda world, _: world.copy(), id="copy"),
    pytest.param(lambda world, _: pickle.loads(pickle.dumps(world)), id="pickle"),
    pytest.param(lambda world, _: copy.deepcopy(world), id="deepcopy"),
    pytest.param(lambda world, _: copy.copy(world), id="copy.copy"),
    pytest.param(lambda world, path: saved_and_loaded(world, path / "kept.trv"), id="file"),
]


def whole_state(world):
    """Everything a world shows after a step, measures included."""
    shot = world.snapshot()
    return ({name: getattr(shot, name) for name in KEPT_FIELDS},
            (shot.step_count, shot.global_min_text, shot.global_max_text), world.measures())


def assert_same_state(one, other):
    arrays, scalars, measures = whole_state(one)
    other_arrays, other_scalars, other_measures = whole_state(other)
    for name in KEPT_FIELDS:
        assert numpy.array_equal(arrays[name], other_arrays[name]), name
    assert scalars == other_scalars
    assert measures == other_measures


@pytest.mark.parametrize("keep", KEEPERS)
def test_a_kept_world_steps_on_as_its_original(keep, tmp_path):
    world = trevolin.World(agents=6, cell_size=2, size=(90, 70), mode="roulette", seed=5)
    world.step(9)
    world.measures()  # a sample part way: the kept counts start from it
    world.step(4)
    kept = keep(world, tmp_path)
    assert type(kept) is trevolin.World and kept is not world
    assert (kept.step_count, kept.options) == (world.step_count, world.options)
    assert numpy.array_equal(kept.picture(), world.picture())
    world.step(25)
    kept.step(25)
    assert_same_state(world, kept)


def test_a_copy_is_a_world_of_its_own():
    world = trevolin.World(seed=4, agents=3)
    world.step(2)
    kept = world.copy()
    kept.step(3)
    assert (world.step_count, kept.step_count) == (2, 5)
    assert not numpy.array_equal(world.values, kept.values)


def damaged(data):
    cut = bytearray(data)
    cut[len(cut) // 2] ^= 0x01
    return bytes(cut)


BAD_FILES = [
    pytest.param(damaged, "is damaged", id="one-byte-changed"),
    pytest.param(lambda data: data[:-100], "is damaged", id="cut"),
    pytest.param(lambda data: data[:30], "is damaged", id="cut-in-the-header"),
    pytest.param(lambda data: b"P\x89NG\r\n" + data, "is not a Trevolin world file", id="foreign"),
    pytest.param(lambda data: b"", "is not a Trevolin world file", id="empty"),
    pytest.param(lambda data: data.replace(b"version 1\n", b"version 2\n", 1),
                 "was written by another version", id="other-version"),
]


@pytest.mark.parametrize("spoil,message", BAD_FILES)
def test_a_bad_world_file_is_refused(spoil, message, tmp_path):
    good, bad = tmp_path / "good.trv", tmp_path / "bad.trv"
    world = trevolin.World(seed=2, agents=4, size=(60, 60))
    world.step(3)
    world.save(good)
    bad.write_bytes(spoil(good.read_bytes()))
    with pytest.raises(ValueError) as refusal:
        trevolin.load(bad)
    assert str(refusal.value) == f"'{bad}' {message}"
