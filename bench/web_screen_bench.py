"""The station's page in a real browser: how long after the station's paint the page shows it, and
how many bytes the page is sent while the screen stands still and while a call's video plays.

It starts the station (Vallorn, first boot done), its peers and the screen server on a fresh
device root as scripts/run wires them (tests/browser/station_run.py), opens the page in Debian's
Chromium, headless, and then:
- presses the page's mute key PAINTS times (each press paints the status bar's mute icon, or takes
  it away): for each frame the page shows, the server measures from the first change of the planes
  it holds (the station's clock, when the station's publisher saw the change) to the page's word
  that the frame is on its canvas (after the browser's next animation frame), and the page keeps
  these figures; it prints their median and worst;
- counts what the page received (WebSocket payload bytes: frames and text) over SECONDS while
  the screen is still, and over SECONDS of a door call's video (ring 1), and prints bytes a second.

The screen is "still" in a window in which the page was sent no frame: the benchmark waits up to
SETTLE seconds (the station reads every channel of the module for about 85 s after it is ready,
repainting tiles) for SECONDS without a frame; when none comes it says so, and prints the figures
of the last window with its frames.

Usage: web_screen_bench.py --build DIR --source DIR [--paints N] [--seconds S] [--settle S]
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "browser"))

from screens import wait_page  # noqa: E402
from station_run import START_TIMEOUT, StationRun, start_chromium, stop_chromium  # noqa: E402

# A keypad takes one press in 300 ms; the key's paint comes after its release.
KEY_PACE = 0.4


def page(browser):
    return browser.execute_script("return window.stationPage")


def send(browser, message):
    browser.execute_script("window.stationSend(arguments[0])", message)


def window(browser, seconds):
    """What the page received over `seconds`: bytes, frames."""
    before = page(browser)
    time.sleep(seconds)
    after = page(browser)
    return after["bytes"] - before["bytes"], after["frames"] - before["frames"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--paints", type=int, default=50)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--settle", type=float, default=120)
    args = parser.parse_args()

    station = StationRun(args.build, args.source, fresh=False, verbose=False)
    browser = None
    try:
        station.start()
        browser = start_chromium()
        browser.get(station.url)
        station.wait_console("station ready", timeout=START_TIMEOUT)
        wait_page(browser, lambda p: p["state"] == "up" and p["frames"] > 0, "the station up")

        latencies = []
        for _ in range(args.paints):
            shown = len(page(browser)["latenciesMs"])
            send(browser, "key mute 1")
            send(browser, "key mute 0")
            state = wait_page(browser, lambda p: len(p["latenciesMs"]) > shown, "the mute icon's frame")
            time.sleep(KEY_PACE)
            latencies.extend(page(browser)["latenciesMs"][shown:])
        print("paint to page: median %.1f ms, worst %.1f ms of %d frames (%d paints of the mute icon)"
              % (statistics.median(latencies), max(latencies), len(latencies), args.paints))

        deadline = time.monotonic() + args.settle
        while True:
            still_bytes, still_frames = window(browser, args.seconds)
            if still_frames == 0 or time.monotonic() > deadline:
                break
        print("bytes sent while the screen is still: %.0f B/s (%.1f s, %d frames%s)"
              % (still_bytes / args.seconds, args.seconds, still_frames,
                 "" if still_frames == 0 else ": the screen never stood still for that long"))

        mark = len(station.console())
        send(browser, "type ring 1")
        station.wait_console("peer: recv call acknowledged (129)", since=mark)
        wait_page(browser, lambda p: p["frames"] > state["frames"], "the call's first frame")
        video_bytes, video_frames = window(browser, args.seconds)
        print("bytes sent while a call's video plays: %.0f B/s (%.1f s, %d frames, %.1f frames/s)"
              % (video_bytes / args.seconds, args.seconds, video_frames, video_frames / args.seconds))
        send(browser, "type hangup")
        print("load average (1, 5, 15 min): %.2f %.2f %.2f on %d cores" % (os.getloadavg() + (os.cpu_count(),)))
        return 0
    finally:
        if browser:
            stop_chromium(browser)
        station.stop()


if __name__ == "__main__":
    sys.exit(main())
