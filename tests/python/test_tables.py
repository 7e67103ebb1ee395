"""Every table trevolin-sweep and trevolin-batch write reads into pandas, with its
defaults, as numbers wherever its texts are numbers: the field grows past 2^63
here, where an integer-looking text would come in as text."""

import pandas
import pytest

# Steering and its baseline, with the series; the steep diffusion takes GlobalMax
# past 2^64 by the last step.
ARGS = ["--size", "40x40", "--steps", 46, "--diffuse", 2, "--mode", "hill,random",
        "--every", 5]
SWEEP_TABLES = ["runs.csv", "summary.csv", "timings.csv", "baseline.csv", "series.csv",
                "series-summary.csv"]
BATCH_TABLES = ["steps.csv", "series.csv"]


@pytest.fixture(scope="module")
def folders(tmp_path_factory, sweep_program, batch):
    sweep = tmp_path_factory.mktemp("sweep")
    done = sweep_program(*ARGS, "--seeds", 2, "--jobs", 2, "--out", sweep)
    assert done.returncode == 0, done.stderr
    single = tmp_path_factory.mktemp("batch")
    done = batch("--size", "40x40", "--steps", 46, "--diffuse", 2, "--seed", 3,
                 "--csv", single / "steps.csv", "--series", single / "series.csv", "--every", 5)
    assert done.returncode == 0, done.stderr
    return {"sweep": sweep, "batch": single}


def is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def number_columns(path):
    """The columns whose every non-empty text is a number, read as text."""
    texts = pandas.read_csv(path, dtype=str, keep_default_na=False)
    return [name for name in texts.columns
            if all(is_number(text) for text in texts[name] if text != "")]


@pytest.mark.parametrize("folder,name", [("sweep", name) for name in SWEEP_TABLES]
                         + [("batch", name) for name in BATCH_TABLES])
def test_every_number_column_reads_as_numbers(folders, folder, name):
    path = folders[folder] / name
    table = pandas.read_csv(path)
    columns = number_columns(path)
    assert columns, f"{name} has no number column"
    for column in columns:
        assert pandas.api.types.is_numeric_dtype(table[column]), f"{name}: {column} is {table[column].dtype}"


@pytest.mark.parametrize("folder,name", [("sweep", "runs.csv"), ("batch", "steps.csv")])
def test_the_extremes_past_2_to_the_63_take_part_in_arithmetic(folders, folder, name):
    table = pandas.read_csv(folders[folder] / name)
    assert table.GlobalMax.max() > 2.0**64
    assert ((table.GlobalMax - table.GlobalMin) >= 0).all()
