"""The package as a user installs it: a wheel built by python3 -m build from the
sources alone, installed into a fresh venv, imports and steps a world; and its
type stubs describe the module."""

import os
import pathlib
import shutil
import subprocess
import sys
import textwrap

import pytest

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = pathlib.Path(os.environ.get("TREVOLIN_SOURCE", HERE.parent.parent))

# Run in the venv: the version in both places, a world without pandas, a run with it.
IN_THE_VENV = """
    import importlib.metadata, sys
    import trevolin
    assert trevolin.__version__ == importlib.metadata.version("trevolin"), trevolin.__version__
    world = trevolin.World(seed=1, size=(60, 60))
    world.step(3)
    assert "pandas" not in sys.modules
    assert trevolin.run(3, seed=1, size=(60, 60)).step.tolist() == [1, 2, 3]
    print(trevolin.__file__)
"""


def run(*args, **keywords):
    done = subprocess.run([str(arg) for arg in args], capture_output=True, text=True, **keywords)
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def test_the_wheel_installs_into_a_fresh_venv(tmp_path):
    source = tmp_path / "source"
    shutil.copytree(SOURCE, source, ignore=shutil.ignore_patterns(".git", "build*", "dist",
                                                                   "*.egg-info"))
    environment = dict(os.environ)
    # Built from a folder of its own each time: compiler results are shared where
    # ccache is, the paths taken from that folder on.
    if shutil.which("ccache"):
        environment.update(CMAKE_CXX_COMPILER_LAUNCHER="ccache", CCACHE_BASEDIR=str(tmp_path))
    run(sys.executable, "-m", "build", "--no-isolation", "--wheel", "--outdir", tmp_path / "dist",
        source, env=environment)
    wheel, = (tmp_path / "dist").glob("trevolin-*.whl")
    venv = tmp_path / "venv"
    run(sys.executable, "-m", "venv", "--system-site-packages", venv)
    python = venv / "bin" / "python"
    run(python, "-m", "pip", "install", "--no-index", wheel)
    # Away from the sources and the build tree, which PYTHONPATH names.
    environment.pop("PYTHONPATH", None)
    where = run(python, "-c", textwrap.dedent(IN_THE_VENV), cwd=tmp_path,
                env={k: v for k, v in environment.items() if k != "PYTHONPATH"})
    assert pathlib.Path(where.strip()).is_relative_to(venv)


def test_the_stubs_describe_the_module():
    pytest.importorskip("mypy")
    run(sys.executable, "-m", "mypy.stubtest", "--mypy-config-file", HERE / "stubtest-mypy.ini",
        "--allowlist", HERE / "stubtest-allowlist.txt", "trevolin")
