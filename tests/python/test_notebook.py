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


def test_the_notebook_runs_without_an_error(notebook, tmp_path):
    client = nbclient.NotebookClient(notebook, timeout=600, kernel_name="python3",
                                     resources={"metadata": {"path": str(tmp_path)}})
    client.execute()  # raises CellExecutionError at the first cell that fails
    images = [output for cell in notebook.cells if cell.cell_type == "code"
              for output in cell.outputs if "image/png" in output.get("data", {})]
    assert len(images) == 5
    films = [output for cell in notebook.cells if cell.cell_type == "code"
             for output in cell.outputs if "<video" in output.get("data", {}).get("text/html", "")]
    assert len(films) == 1
