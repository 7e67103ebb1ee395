"""What the browser tests of the page share: a web server for the built page,
a headless Chromium with its own profile, downloads and console, the page worked
in it as a user works it, and the batch tool the page is compared with."""

import base64
import os
import subprocess
import sys
import urllib.error
import urllib.request

import pytest
from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"]
# Generous: the machine's two cores are shared, and a stalled page is a fault
# only once this has passed.
DEADLINE_S = 120


@pytest.fixture(scope="session")
def batch():
    """Runs trevolin-batch with args; its completed process."""
    program = os.environ.get("TREVOLIN_BATCH")
    if not program:
        pytest.fail("TREVOLIN_BATCH names no trevolin-batch to compare the page with")
    return lambda *args: subprocess.run([program, *map(str, args)], capture_output=True, text=True)


def _answers(address):
    try:
        with urllib.request.urlopen(address + "index.html") as response:
            return response.status == 200
    except (urllib.error.URLError, ConnectionError):
        return False


@pytest.fixture(scope="session")
def server():
    """The address of a web server on a free port serving the built page."""
    # Port 0 lets the system pick a free port, which the server then prints:
    # no other process can take it between the choice and the bind.
    process = subprocess.Popen(
        [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1",
         "--directory", os.environ["TREVOLIN_WEB_DIR"], "0"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = process.stdout.readline()
        assert " port " in line, f"the web server did not start: {line!r}"
        port = int(line.split(" port ")[1].split()[0])
        address = f"http://127.0.0.1:{port}/"
        WebDriverWait(None, DEADLINE_S, poll_frequency=0.1).until(
            lambda _: _answers(address), f"the web server at {address} never answered")
        yield address
    finally:
        process.terminate()
        process.wait()
        process.stdout.close()


@pytest.fixture
def downloads(tmp_path):
    folder = tmp_path / "downloads"
    folder.mkdir()
    return folder


@pytest.fixture
def browser(tmp_path, downloads):
    """A headless Chromium of the test's own; after the test its console must
    hold no error."""
    profile = tmp_path / "profile"
    profile.mkdir()
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in FLAGS:
        options.add_argument(flag)
    options.add_argument(f"--user-data-dir={profile}")
    options.add_experimental_option("prefs", {
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False,
        "download.directory_upgrade": True,
    })
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    try:
        # The preference alone does not let a headless browser download.
        driver.execute_cdp_cmd("Page.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": str(downloads)})
        yield driver
        severe = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        assert not severe, f"the console has errors: {severe}"
    finally:
        driver.quit()


class Page:
    """The page at an address, read and worked as a user would."""

    def __init__(self, browser, server, downloads, query):
        self.browser = browser
        self.downloads = downloads
        browser.get(f"{server}index.html?{query}")
        # Set once the first world is set up and its run started.
        self.wait(lambda: browser.execute_script("return document.body.dataset.ready") == "true",
                  "the page never set up its first world")

    def wait(self, condition, what):
        return WebDriverWait(self.browser, DEADLINE_S, poll_frequency=0.05).until(
            lambda _: condition(), what)

    def element(self, name):
        return self.browser.find_element(By.ID, name)

    def value(self, name):
        return self.element(name).get_property("value")

    def text(self, name):
        return self.element(name).get_property("textContent")

    def steps(self):
        # Until a world's first step the label shows its name, as the window's does.
        text = self.value("lbl_Steps")
        return 0 if text == "lbl_Steps" else int(text)

    def stopped(self):
        # The run's loop has ended: no step is asked for any more.
        return self.browser.execute_script("return !page.running && !page.looping")

    def wait_stopped_at(self, step):
        self.wait(lambda: self.value("lbl_Steps") == str(step) and self.stopped(),
                  f"the run never stopped at step {step}")

    def wait_steps_beyond(self, step):
        self.wait(lambda: self.steps() > step, f"the run never went beyond step {step}")

    def message(self):
        """The message bar's text; None while it is hidden."""
        return None if self.element("message").get_property("hidden") else self.text("message-text")

    def type(self, name, text):
        """Replaces the field's text, a key at a time; an empty text empties it."""
        self.element(name).send_keys(Keys.CONTROL + "a" + Keys.NULL + (text or Keys.BACKSPACE))

    def save(self, button, suffix):
        """Clicks a save button; the path of the file it downloads."""
        path = self.downloads / f"trevolin-step-{self.value('lbl_Steps')}.{suffix}"
        self.element(button).click()
        # Chromium writes to another name and renames the file once it is whole.
        self.wait(path.exists, f"{path.name} was never downloaded")
        return path

    def canvas(self):
        """The panel's pixels once the pictures asked for are drawn: RGB."""
        width, height, rgba = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            requestAnimationFrame(() => {
              const canvas = document.getElementById('ZeichenPanel');
              const { width, height } = canvas;
              const pixels = canvas.getContext('2d').getImageData(0, 0, width, height);
              let text = '';
              for (const byte of pixels.data) text += String.fromCharCode(byte);
              done([width, height, btoa(text)]);
            });""")
        return Image.frombytes("RGBA", (width, height), base64.b64decode(rgba)).convert("RGB")


@pytest.fixture
def open_page(browser, server, downloads):
    return lambda query: Page(browser, server, downloads, query)
