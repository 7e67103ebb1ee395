"""What the tests of the trevolin module share: the two programs it is compared
with, run in a folder of each test's own."""

import os
import re
import subprocess

import pandas
import pytest


def _program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail(f"{variable} names no program: run the tests through ctest")
    return path


@pytest.fixture(scope="session")
def batch():
    """Runs trevolin-batch with args; its completed process."""
    program = _program("TREVOLIN_BATCH")
    return lambda *args: subprocess.run([program, *map(str, args)], capture_output=True, text=True)


@pytest.fixture(scope="session")
def sweep_program():
    program = _program("TREVOLIN_SWEEP")
    return lambda *args: subprocess.run([program, *map(str, args)], capture_output=True, text=True)


def read_table(path):
    """A table of the tools as the module reads them: the extremes as exact text."""
    return pandas.read_csv(path, dtype={"GlobalMin": str, "GlobalMax": str},
                           float_precision="round_trip")


def keyword_message(stderr, program):
    """The message a tool gave on standard error, in the words of the module's
    keywords: its option --cell-size is the keyword cell_size."""
    message = stderr.removeprefix(f"{program}: ").removesuffix(" (see --help)\n")
    return re.sub(r"--([a-z][a-z-]*)", lambda option: option[1].replace("-", "_"), message)
