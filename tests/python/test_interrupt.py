"""Ctrl-C from Python: step, run and sweep stop between two steps with
KeyboardInterrupt, keep what they completed, and a sweep's folder resumes.
Each case runs in a process of its own that is sent SIGINT once it says it is
stepping; each reports what it saw as one line of JSON."""

import json
import os
import signal
import subprocess
import sys
import textwrap

import pytest


from conftest import read_table

# Far more steps than a minute's deadline allows: only an interrupt ends them,
# as without diffusion the field grows too slowly to overflow.
ENDLESS = 10**7

STEP = """
    world = trevolin.World(seed=4, cell_size=1, size=(300, 300), diffuse=0)
    announce_when(lambda: world.step_count > 0)
    try:
        world.step({endless})
    except KeyboardInterrupt:
        count = world.step_count
        again = trevolin.World(seed=4, cell_size=1, size=(300, 300), diffuse=0)
        again.step(count)
        report(steps=count, same=bool(numpy.array_equal(world.values, again.values)))
"""

RUN = """
    announce_when(lambda: inside("run"))
    try:
        trevolin.run({endless}, every=3, seed=4, cell_size=1, size=(300, 300), diffuse=0)
    except KeyboardInterrupt as interruption:
        frame = interruption.result
        whole = trevolin.run(frame.attrs["steps_completed"], every=3, seed=4, cell_size=1,
                             size=(300, 300), diffuse=0)
        report(steps=frame.attrs["steps_completed"], status=frame.attrs["status"],
               same=bool(frame.equals(whole)))
"""

# Runs 0 and 1 end at once, 2 and 3 only by the interrupt; it comes once the
# first two are kept in the folder, to the process or to a thread of the pool.
SWEEP = """
    folder = sys.argv[1]
    records = os.path.join(folder, "records")
    {announce}(lambda: os.path.isdir(records) and len(os.listdir(records)) >= 2)
    try:
        trevolin.sweep({{"steps": [5, {endless}], "size": (200, 200), "diffuse": 0}}, seeds=2,
                       max_workers=2, folder=folder)
    except KeyboardInterrupt as interruption:
        report(runs=interruption.result.runs.run.tolist())
"""

PROLOGUE = """
import json, os, signal, sys, threading, time
import numpy
import trevolin
# Ctrl-C as in a terminal, even where the test runs with SIGINT ignored, as a
# job a shell started in the background does.
signal.signal(signal.SIGINT, signal.default_int_handler)
def report(**seen):
    print(json.dumps(seen), flush=True)
def inside(function):
    # Whether the main thread is in the module function of that name.
    frame = sys._current_frames()[threading.main_thread().ident]
    return frame.f_code.co_name == function and "trevolin" in frame.f_code.co_filename
def announce_when(condition, first=lambda: None):
    # Prints "stepping" from a thread of its own once condition holds, after
    # calling first.
    def wait():
        while not condition():
            time.sleep(0.001)
        first()
        print("stepping", flush=True)
    threading.Thread(target=wait, daemon=True).start()
def interrupt_a_worker_when(condition):
    # announce_when, having sent Ctrl-C's signal to a thread of the sweep's
    # pool, as the system may deliver it there.
    def interrupt():
        worker = next(thread for thread in threading.enumerate()
                      if thread.name.startswith("ThreadPoolExecutor"))
        signal.pthread_kill(worker.ident, signal.SIGINT)
    announce_when(condition, interrupt)
"""


def interrupted(script, *args, announce="announce_when"):
    """Runs script and returns what it reports. Once it prints "stepping" it is
    sent SIGINT, unless it has sent the signal itself."""
    code = PROLOGUE + textwrap.dedent(script.format(endless=ENDLESS, announce=announce))
    child = subprocess.Popen([sys.executable, "-c", code, *map(str, args)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        if child.stdout.readline() != "stepping\n":
            pytest.fail(child.communicate(timeout=60)[1])
        if announce == "announce_when":
            child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=60)
    finally:
        child.kill()
    assert child.returncode == 0, err
    return json.loads(out)


def test_step_stops_at_its_last_completed_step():
    seen = interrupted(STEP)
    assert seen["steps"] < ENDLESS and seen["same"]


def test_run_gives_what_it_completed():
    seen = interrupted(RUN)
    assert seen["steps"] < ENDLESS
    assert seen["status"] == "interrupted" and seen["same"]


@pytest.mark.parametrize("announce", ["announce_when", "interrupt_a_worker_when"])
def test_sweep_gives_and_keeps_the_completed_runs(tmp_path, announce):
    seen = interrupted(SWEEP, tmp_path, announce=announce)
    assert seen["runs"] == [0, 1]
    assert read_table(tmp_path / "runs.csv").run.tolist() == [0, 1]
    assert sorted(os.listdir(tmp_path / "records")) == ["run-000000.txt", "run-000001.txt"]
