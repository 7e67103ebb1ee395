"""Steps per second of the page in headless Chromium beside trevolin-batch's on
the same machine: speed.py WEB-DIR BATCH [ROUNDS]. Each round runs every size
in the page (to its last step, a picture every frame) and in the batch tool (no
pictures), in turns; the table gives the medians and their ratio."""
import statistics
import subprocess
import sys
import tempfile
import threading
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

SIZES = [  # name, options, steps
    ("defaults (cell 4, 10 agents)", {}, 3000),
    ("cell 1, 10 agents", {"cell-size": "1"}, 300),
]


class QuietHandler(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def start_server(folder):
    server = ThreadingHTTPServer(("127.0.0.1", 0), partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_chromium():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="trevolin-bench-")]:
        options.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def page_speed(driver, port, options, steps):
    query = "&".join(f"{k}={v}" for k, v in {**options, "seed": "7", "steps": str(steps)}.items())
    driver.get(f"http://127.0.0.1:{port}/?{query}")
    WebDriverWait(driver, 600).until(
        lambda d: d.find_element(By.ID, "lbl_Steps").text == str(steps)
        and d.find_element(By.ID, "speed").text.startswith("steps per second"))
    return float(driver.find_element(By.ID, "speed").text.split(":")[1])


def batch_speed(batch, options, steps):
    args = [batch, "--seed", "7", "--steps", str(steps)]
    for name, value in options.items():
        args += [f"--{name}", value]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    line = next(l for l in out.splitlines() if l.startswith("steps per second"))
    return float(line.split(":")[1])


def main():
    folder, batch = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    server = start_server(folder)
    driver = start_chromium()
    try:
        results = {name: ([], []) for name, _, _ in SIZES}
        for _ in range(rounds):
            for name, options, steps in SIZES:
                results[name][0].append(page_speed(driver, server.server_port, options, steps))
                results[name][1].append(batch_speed(batch, options, steps))
    finally:
        driver.quit()
        server.shutdown()
    print("| size | page in Chromium | trevolin-batch | page / batch |")
    print("|---|---|---|---|")
    for name, (page, native) in results.items():
        p, n = statistics.median(page), statistics.median(native)
        print(f"| {name} | {p:.0f} steps/s | {n:.0f} steps/s | {p / n:.2f} |")


if __name__ == "__main__":
    main()
