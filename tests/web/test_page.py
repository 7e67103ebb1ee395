"""The page in a headless Chromium: its runs against trevolin-batch's, its
controls, the texts typed into them and the address's options."""

import os
import re
import urllib.parse

import pytest
from PIL import Image
from selenium.webdriver.common.keys import Keys

if not os.environ.get("TREVOLIN_WEB_DIR"):
    pytest.skip("TREVOLIN_WEB_DIR names no built page: build one with "
                "scripts/build-web.sh DIR and set TREVOLIN_WEB_DIR=DIR",
                allow_module_level=True)

# What the controls show when the address sets nothing: the window's defaults.
DEFAULTS = {"Edit_anzAg": "10", "Edit_size": "4", "TrB_thresh": "157", "Lbl_B": "157 Grad",
            "SB_wiggle": "0", "Lbl_wiggle": "0 Grad", "E_diffuse": "0.04", "E_noise": "4",
            "E_dScale": "0.1"}


def rgb(path):
    with Image.open(path) as picture:
        return picture.convert("RGB")


def regime_line(stdout):
    """trevolin-batch's regime line; empty when it tells none."""
    return next((line for line in stdout.splitlines() if line.startswith("regime over steps ")), "")


# The second run is too short for a regime: trevolin-batch tells none.
@pytest.mark.parametrize("seed,steps", [(7, 150), (4, 60)])
def test_a_seeded_run_saves_what_trevolin_batch_writes(open_page, batch, tmp_path, seed, steps):
    page = open_page(f"seed={seed}&steps={steps}")
    page.wait_stopped_at(steps)
    csv = page.save("save-csv", "csv")
    png = page.save("save-picture", "png")

    done = batch("--seed", seed, "--steps", steps, "--csv", tmp_path / "batch.csv",
                 "--png", tmp_path / "batch.png")
    assert done.returncode == 0, done.stderr
    assert csv.read_bytes() == (tmp_path / "batch.csv").read_bytes()
    expected = rgb(tmp_path / "batch.png")
    assert rgb(png).tobytes() == expected.tobytes() and rgb(png).size == expected.size
    shown = page.canvas()
    assert shown.size == expected.size and shown.tobytes() == expected.tobytes()
    assert page.text("regime") == regime_line(done.stdout)
    assert page.text("seed") == f"seed: {seed}"


# A field that overflows at the first step, and one that overflows at step 511,
# well after the page's first run of steps: the page makes the failed step's
# picture again from the state it kept last.
@pytest.mark.parametrize("options", [("size", "200x160", "diffuse", "1e308", "steps", "20"),
                                     ("size", "200x160", "diffuse", "3", "steps", "600")])
def test_a_failed_step_stops_the_run_and_shows_what_trevolin_batch_pictures(open_page, batch,
                                                                            tmp_path, options):
    pairs = dict(zip(options[::2], options[1::2]))
    page = open_page(urllib.parse.urlencode({**pairs, "seed": 7}))
    done = batch(*[f"--{name}={value}" for name, value in pairs.items()], "--seed", 7,
                 "--csv", tmp_path / "batch.csv", "--png", tmp_path / "batch.png")
    assert done.returncode == 1 and done.stderr.strip() == "Floating point overflow"
    completed = int(re.search(r"steps completed: (\d+)", done.stdout).group(1))
    page.wait(lambda: page.stopped() and page.message() is not None, "the run never stopped")
    assert page.message() == "Floating point overflow."
    assert page.browser.title == f"Trevolin - a step failed at step {completed + 1}: Floating point overflow"
    assert page.steps() == completed
    assert page.save("save-csv", "csv").read_bytes() == (tmp_path / "batch.csv").read_bytes()
    expected = rgb(tmp_path / "batch.png")
    assert rgb(page.save("save-picture", "png")).tobytes() == expected.tobytes()
    assert page.canvas().tobytes() == expected.tobytes()
    assert page.text("regime") == regime_line(done.stdout)


def test_options_set_through_the_controls_run_as_trevolin_batch_runs_them(open_page, batch,
                                                                          tmp_path):
    page = open_page("seed=11&steps=120")
    page.wait_stopped_at(120)
    page.type("Edit_anzAg", "25")
    page.type("Edit_size", "3")
    page.element("TrB_thresh").send_keys(Keys.ARROW_LEFT * 7)
    page.element("SB_wiggle").send_keys(Keys.ARROW_RIGHT * 5)
    page.wait(lambda: page.value("Lbl_B") == "150 Grad" and page.value("Lbl_wiggle") == "5 Grad",
              "the bars' captions never followed the keys")
    page.element("B_setup").click()
    # A new world has no regime yet; the label keeps the old count until a step.
    page.wait(lambda: page.text("regime") == "", "new Setup never set up a world")
    page.element("B_stop").click()
    page.wait_stopped_at(120)
    csv = page.save("save-csv", "csv")

    done = batch("--seed", 11, "--steps", 120, "--agents", 25, "--cell-size", 3,
                 "--threshold", 150, "--wiggle", 5, "--csv", tmp_path / "batch.csv")
    assert done.returncode == 0, done.stderr
    assert csv.read_bytes() == (tmp_path / "batch.csv").read_bytes()
    assert page.text("regime") == regime_line(done.stdout)


def test_one_step_takes_exactly_one_step_while_the_run_is_stopped(open_page):
    page = open_page("seed=5")
    page.wait_steps_beyond(0)
    page.element("B_stop").click()
    page.wait(page.stopped, "start / stop never stopped the run")
    stopped_at = page.steps()
    for expected in (stopped_at + 1, stopped_at + 2):
        page.element("B_oneStep").click()
        page.wait(lambda: page.steps() != expected - 1, "one step took no step")
        assert page.steps() == expected
        assert page.stopped()
    page.element("B_stop").click()
    page.wait_steps_beyond(stopped_at + 2)


# A text typed into a field: what the field then holds and the message it brings
# (None: none).
TYPED = [
    ("Edit_size", "25", "10", None),
    ("Edit_size", "0", "1", None),
    ("E_noise", "", "0", None),
    ("Edit_size", "4a", "4a", "'4a' is not a valid integer value."),
    ("E_diffuse", "1,5x", "1,5x", "'1,5x' is not a valid floating point value."),
]


@pytest.mark.parametrize("field,typed,held,message", TYPED)
def test_typed_texts_are_corrected_or_refused_as_the_window_does(open_page, field, typed, held,
                                                                 message):
    page = open_page("seed=3")
    page.wait_steps_beyond(0)
    page.type(field, typed)
    typed_at = page.steps()
    page.wait(lambda: page.value(field) == held, f"{field} never held {held!r}")
    if message is None:
        # The steps go on past the typing pause, nothing refused.
        page.wait_steps_beyond(typed_at + 1)
        assert page.message() is None
        assert page.browser.title == "Trevolin"
        return
    page.wait(lambda: page.message() is not None, "no message came")
    assert page.message() == message
    if field not in ("E_diffuse", "E_noise", "E_dScale"):
        # A bad cell size is refused at the next setup, not at a step.
        assert page.browser.title == "Trevolin"
        return
    failed = re.fullmatch(r"Trevolin - a step failed at step (\d+): (.*)", page.browser.title)
    assert failed and failed[2] + "." == message, page.browser.title
    assert page.text("title") == page.browser.title
    page.wait(page.stopped, "the run went on after a step failed")
    assert page.steps() == int(failed[1]) - 1


# An address's options and what the controls then show; a bad one is reported
# and leaves the defaults.
ADDRESSES = [
    ("agents=3&cell-size=5&threshold=90&wiggle=10&diffuse=0.1&seed=5",
     {**DEFAULTS, "Edit_anzAg": "3", "Edit_size": "5", "TrB_thresh": "90", "Lbl_B": "90 Grad",
      "SB_wiggle": "10", "Lbl_wiggle": "10 Grad", "E_diffuse": "0.1"}, None),
    ("mode=roulette&noise=2.5&dscale=0.2",
     {**DEFAULTS, "E_noise": "2.5", "E_dScale": "0.2"}, None),
    ("agents=abc", DEFAULTS, "--agents: 'abc' is not a valid integer value."),
]


@pytest.mark.parametrize("query,shown,message", ADDRESSES)
def test_an_address_sets_the_controls(open_page, query, shown, message):
    page = open_page(query)
    page.wait(lambda: all(page.value(name) == value for name, value in shown.items()),
              f"the controls never showed {shown}")
    assert page.message() == message
    assert page.element("rb_hill").is_selected() == ("mode=roulette" not in query)
    assert page.element("rb_rulette").is_selected() == ("mode=roulette" in query)
    # The run goes, and its link holds every option the address gave.
    page.wait_steps_beyond(0)
    address = urllib.parse.urlsplit(page.element("link").get_property("href"))
    link = urllib.parse.parse_qs(address.query)
    if message is None:
        for name, values in urllib.parse.parse_qs(query).items():
            assert link[name] == values, name
    assert link["seed"] == [page.text("seed").removeprefix("seed: ")]
