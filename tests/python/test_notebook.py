"""The notebook docs/trails.ipynb runs end to end with the module, and is kept
with its outputs so that it reads without running."""

import os
import pathlib

import nbclient
import nbformat
import pytest

NOTEBOOK = pathlib.Path(os.environ.get("TREVOLIN_DOCS", "docs")) / "trails.ipynb"


@pytest.fixture(scope="module")
def notebook():
    return nbformat.read(NOTEBOOK, as_version=4)


def test_every_cell_is_kept_with_its_outputs(notebook):
    code = [cell for cell in notebook.cells if cell.cell_type == "code"]
    assert code and all(cell.execution_count and cell.outputs for cell in code)
    assert not any(output.output_type == "error" for cell in code for output in cell.outputs)


def outputs_with(notebook, wanted):
    return [output for cell in notebook.cells if cell.cell_type == "code"
            for output in cell.outputs if wanted(output.get("data", {}))]


def is_image(data):
    return "image/png" in data


def is_film(data):
    return "<video" in data.get("text/html", "")


def test_the_notebook_runs_without_an_error(notebook, tmp_path):
    # Run afresh, it shows every picture and the film that the kept copy shows.
    kept = nbformat.read(NOTEBOOK, as_version=4)
    client = nbclient.NotebookClient(notebook, timeout=600, kernel_name="python3",
                                     resources={"metadata": {"path": str(tmp_path)}})
    client.execute()  # raises CellExecutionError at the first cell that fails
    assert len(outputs_with(kept, is_image)) >= 5
    assert len(outputs_with(notebook, is_image)) == len(outputs_with(kept, is_image))
    assert len(outputs_with(notebook, is_film)) == len(outputs_with(kept, is_film)) == 1
