#!/usr/bin/env python3
"""The page in headless Chromium, driven as a person drives it: open it, wait for the phone's
first screen, click Enable (the left soft key) with the mouse, press 8 on the keyboard, then
volume-up and 8 again by mouse and keyboard, close the phone's window, and check

- that the page's transcript is what the native runner gives for the page's own recording of
  the session, byte for byte (the recording replays the same run);
- that the hook took the 8 and the browser got pound and page down in its place, and after
  volume-up the 8 itself;
- that the page's files are at most 4 MB together.

    web/check_page.py [--page build/web/page] [--native build/default/quorvel-sim]
                      [--screenshot FILE.png] [--device qvga]

Prints the figures (time to first screen, against its 2 s target on a quiet host, and the
page's size) and ends with one line that says
how many checks passed.
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By

VK = {"SOFT1": 0x70, "8": 0x38, "VOLUP": 0x75}
PAGE_LIMIT = 4 * 1024 * 1024
FIRST_SCREEN_TARGET_MS = 2000


def wait_for(what, condition, timeout=30.0):
    """Waits until condition() gives something true, looking every 20 ms; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.02)


def find_browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return os.environ.get("QUORVEL_CHROMIUM")


def start_server(page, *options):
    server = subprocess.Popen(
        [sys.executable, os.path.join(page, "serve.py"), "--port", "0", "--dir", page, *options],
        stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    if "http://" not in line:
        server.kill()
        raise AssertionError(f"the server did not start: {line!r}")
    return server, line.split()[-1]


def open_browser():
    options = webdriver.ChromeOptions()
    binary = find_browser()
    if binary:
        options.binary_location = binary
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1280,1200"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        # Chromium's sandbox refuses to start as root.
        options.add_argument("--no-sandbox")
    options.add_argument("--user-data-dir=" + tempfile.mkdtemp(prefix="quorvel-chromium-"))
    driver_path = shutil.which("chromedriver")
    service = Service(driver_path) if driver_path else Service()
    return webdriver.Chrome(service=service, options=options)


def page_size(page):
    total = 0
    for name in os.listdir(page):
        if name.endswith(".py"):
            continue  # the server, not part of the page
        total += os.path.getsize(os.path.join(page, name))
    return total


def check_script_link_and_story(browser, url, native_runner, check):
    """A link that carries a script replays it (its shot shown beside the transcript), and the
    built-in story gives the native story's transcript and pictures."""
    script = "idle\ntap SOFT1\nidle\ntap 8\nidle\nshot page.png\n"
    code = base64.urlsafe_b64encode(script.encode()).decode().rstrip("=")
    browser.get(url + "#script=" + code)
    wait_for("the script's window", lambda: browser.execute_script(
        "return run && run.ready && run.mod._quorvel_page_window_open() === 1"))
    check(browser.execute_script("return document.getElementById('script').value") == script,
          "the link's script is not in the script box")
    shots = browser.execute_script(
        "return [...document.querySelectorAll('#shots figcaption')].map((f) => f.textContent)")
    check(shots == ["page.png"], f"the script's shot is not shown: {shots}")
    browser.execute_script("send(EVENT.close)")
    wait_for("the run's end", lambda: browser.execute_script("return run.ended"))
    page_lines = browser.execute_script("return lines.map((l) => l.line)")
    recording = browser.execute_script(
        "return run.mod.FS.readFile('/run/recording.txt', {encoding: 'utf8'})")
    check(script in recording, "the recording does not hold the link's script")
    browser.execute_script("document.getElementById('recording-to-box').click()")
    check(browser.execute_script("return document.getElementById('script').value") == recording,
          "Recording to script did not put the recording into the script box")
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "session.txt")
        with open(path, "w") as f:
            f.write(recording)
        native = subprocess.run([native_runner, "--script", path], cwd=work, capture_output=True,
                                text=True, timeout=120)
        check(native.stdout.splitlines() == page_lines,
              "the link's run is not the native run of its recording")
        print(f"check-page: the link's script, {len(page_lines)} events, against the native run")

    browser.execute_script("document.getElementById('story').click()")
    wait_for("the story's end", lambda: browser.execute_script(
        "return run.story && run.ended === true"), 60)
    pictures = browser.execute_script(
        "return [...document.querySelectorAll('#shots figcaption')].map((f) => f.textContent)")
    story_lines = browser.execute_script("return lines.map((l) => l.line)")
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([native_runner, "--demo", "story"], cwd=work, capture_output=True,
                       timeout=120, check=True)
        with open(os.path.join(work, "story", "transcript.jsonl")) as f:
            native_lines = [line.replace('"file":"story/', '"file":"/run/story/')
                            for line in f.read().splitlines()]
        expected = sorted(n for n in os.listdir(os.path.join(work, "story")) if n.endswith(".png"))
    check(pictures == expected, f"the story's pictures: {pictures}, expected {expected}")
    check(story_lines == native_lines, "the story's transcript in the page is not the native one")
    print(f"check-page: the story in the page, {len(pictures)} pictures and {len(story_lines)} "
          "events, against the native story")


def check_without_isolation(browser, page, check):
    """Served without the two headers, the page says what the browser lacks and starts nothing."""
    server, url = start_server(page, "--without-isolation")
    try:
        browser.get(url)
        said = wait_for("the page's message", lambda: browser.execute_script(
            "const l = document.getElementById('lacks'); return !l.hidden && l.textContent"), 10)
        check("SharedArrayBuffer" in said and "Cross-Origin-Embedder-Policy" in said,
              f"without the headers the page says: {said}")
        check(browser.execute_script("return run === null"), "without the headers a phone started")
    finally:
        server.terminate()
        server.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default=os.path.join("build", "web", "page"))
    parser.add_argument("--native", default=os.path.join("build", "default", "quorvel-sim"))
    parser.add_argument("--screenshot")
    parser.add_argument("--device", default="qvga")
    args = parser.parse_args()
    native_runner = os.path.abspath(args.native)

    checks, failures = 0, []

    def check(ok, what):
        nonlocal checks
        checks += 1
        if not ok:
            failures.append(what)
            print(f"check-page: FAILED {what}")

    size = page_size(args.page)
    print(f"check-page: the page's files: {size} bytes ({size / 1048576:.2f} MiB)")
    check(size <= PAGE_LIMIT, f"the page's files are {size} bytes, over {PAGE_LIMIT}")

    server, url = start_server(args.page)
    browser = None
    try:
        browser = open_browser()
        browser.get(url + ("#device=" + args.device if args.device != "qvga" else ""))
        first = wait_for("the first screen",
                         lambda: browser.execute_script("return document.body.dataset.firstFrameMs"))
        # A figure, not a check: a loaded host stretches it however sound the page is.
        over = ""
        if int(first) > FIRST_SCREEN_TARGET_MS:
            over = f", over the {FIRST_SCREEN_TARGET_MS} ms target"
        print(f"check-page: the first screen {first} ms after the page began to load{over}")
        offered = browser.execute_script(
            "return [...document.querySelectorAll('#device option')].map((o) => o.value)")
        check("qvga" in offered and "176x220" in offered and
              browser.execute_script("return document.getElementById('device').value") == args.device,
              f"the page offers the profiles {offered}")
        isolated = browser.execute_script("return self.crossOriginIsolated")
        check(isolated, "the page is not cross-origin isolated (the two headers)")

        def transcript():
            return browser.execute_script("return lines.map((l) => l.line)")

        def events():
            return [json.loads(line) for line in transcript()]

        # The program waits for input once its info screen is up.
        wait_for("the info screen", lambda: any(e.get("event") == "paint" or e.get("event") == "window-show"
                                                 for e in events()) or len(events()) > 5)
        canvas = browser.find_element(By.ID, "phone")

        def click_key(vk):
            centre = browser.execute_script(f"return run.mod._quorvel_page_key_centre({vk})")
            assert centre >= 0, f"no key {vk} on the face"
            x, y = centre >> 16, centre & 0xFFFF
            # The key's point in the viewport, scrolled into view first.
            point = browser.execute_script(
                "const c = arguments[0], x = arguments[1], y = arguments[2];"
                "let b = c.getBoundingClientRect();"
                "window.scrollBy(0, b.top + y * b.height / c.height - window.innerHeight / 2);"
                "b = c.getBoundingClientRect();"
                "return [b.left + x * b.width / c.width, b.top + y * b.height / c.height]",
                canvas, x, y)
            actions = ActionBuilder(browser)
            actions.pointer_action.move_to_location(int(point[0]), int(point[1]))
            actions.pointer_action.pointer_down().pause(0.15).pointer_up()
            actions.perform()

        def count(kind):
            return sum(1 for e in events() if e.get("event") == kind)

        click_key(VK["SOFT1"])  # Enable, by mouse
        wait_for("Enable's popup", lambda: any(e.get("event") == "popup-show" for e in events()))
        wait_for("the browser in front", lambda: any(e.get("event") == "popup-close" for e in events())
                 or count("popup-show") and any(e.get("class") == "IExplore" for e in events()), 10)
        time.sleep(0)  # nothing to wait on; the next key goes when the page has it
        canvas.send_keys("8")  # pound and page down, by keyboard
        wait_for("the 8 taken by the hook", lambda: any(
            e.get("event") == "key-consumed" and e.get("vk") == 0x38 for e in events()))
        click_key(VK["VOLUP"])  # scrolling off, by mouse
        wait_for("the second popup", lambda: count("popup-show") >= 2)
        wait_for("its end", lambda: count("popup-close") >= 2, 10)
        canvas.send_keys("8")  # now an 8 like any other key
        wait_for("the 8 at the browser", lambda: sum(
            1 for e in events() if e.get("class") == "IExplore" and e.get("vk") == 0x38) >= 2)

        # The Screenshot button: a shot event, and a PNG of the screen in the page's files.
        shots_before = count("shot")
        browser.execute_script("document.getElementById('screenshot').click()")
        wait_for("the screenshot's event", lambda: count("shot") > shots_before, 10)
        shot = [e for e in events() if e.get("event") == "shot"][-1]["file"]
        magic = browser.execute_script(
            "return Array.from(run.mod.FS.readFile(arguments[0]).slice(0, 8))", shot)
        check(magic == [137, 80, 78, 71, 13, 10, 26, 10], f"the screenshot {shot} is no PNG")

        if args.screenshot:
            browser.save_screenshot(args.screenshot)
            print(f"check-page: the page's screenshot is {args.screenshot}")

        # Close the phone's window: the run ends as a script's end does, the recording complete.
        browser.execute_script("send(EVENT.close)")
        wait_for("the run's end", lambda: browser.execute_script("return run.ended"))
        page_lines = transcript()
        recording = browser.execute_script(
            "return run.mod.FS.readFile('/run/recording.txt', {encoding: 'utf8'})")
        exit_code = browser.execute_script("return run.exitCode")
        check(exit_code == 0, f"the page's run ended with {exit_code}")

        got = [json.loads(line) for line in page_lines]
        consumed = [e for e in got if e.get("event") == "key-consumed"]
        browser_keys = [(e.get("msg"), e.get("vk")) for e in got
                        if e.get("event") == "key" and e.get("class") == "IExplore"]
        check(any(e.get("vk") == 0x38 for e in consumed), "the hook did not take the 8")
        check(("down", 0x78) in browser_keys and ("down", 0x22) in browser_keys,
              f"the browser did not get pound and page down: {browser_keys}")
        check(browser_keys.count(("down", 0x38)) == 1,
              f"after volume-up the browser should get the 8 once: {browser_keys}")

        with tempfile.TemporaryDirectory() as work:
            script = os.path.join(work, "session.txt")
            with open(script, "w") as f:
                f.write(recording)
            native = subprocess.run([native_runner, "--device", args.device, "--script", script],
                                    cwd=work, capture_output=True, text=True, timeout=120)
            check(native.returncode == 0, f"the native replay ended with {native.returncode}: "
                  f"{native.stderr.strip()}")
            native_lines = native.stdout.splitlines()
            same = native_lines == page_lines
            if not same:
                for i, (a, b) in enumerate(zip(page_lines, native_lines)):
                    if a != b:
                        print(f"check-page: line {i + 1} differs:\n  page:   {a}\n  native: {b}")
                        break
                print(f"check-page: the page gave {len(page_lines)} lines, native "
                      f"{len(native_lines)}")
            check(same, "the page's transcript is not the native replay's of its recording")
            print(f"check-page: the page's transcript, {len(page_lines)} events, against the native "
                  f"run of its recording ({recording.count(chr(10))} lines)")

        if args.device == "qvga":
            check_script_link_and_story(browser, url, native_runner, check)
            check_without_isolation(browser, args.page, check)
    finally:
        if browser:
            browser.quit()
        server.terminate()
        server.wait()
    passed = checks - len(failures)
    print(f"check-page: {passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
