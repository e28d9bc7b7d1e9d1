"""The station's screen as the page in the browser shows it, and as the station's screenshot
shows it; and the page's canvas touched as a person's mouse touches it."""

import base64
import io
import time

from PIL import Image, ImageChops
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By

from station_run import scaled

WIDTH, HEIGHT = 800, 480
# Above the status bar, whose clock may turn a minute between two pictures.
ABOVE_STATUS_BAR = (0, 0, WIDTH, 420)


def page_screen(driver):
    """What the page's screen shows, pixel for pixel (the canvas, not the window's scaled view)."""
    data = driver.execute_script("return document.getElementById('screen').toDataURL('image/png')")
    return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")


def station_screen(run):
    return Image.open(io.BytesIO(run.screenshot())).convert("RGB")


def difference(a, b, box=None):
    """None when equal (within `box`), else where and how many pixels differ."""
    if box:
        a, b = a.crop(box), b.crop(box)
    if a.size != b.size:
        return "sizes %s and %s" % (a.size, b.size)
    bbox = ImageChops.difference(a, b).getbbox()
    if bbox is None:
        return None
    pa, pb = a.load(), b.load()
    count = sum(1 for y in range(bbox[1], bbox[3]) for x in range(bbox[0], bbox[2]) if pa[x, y] != pb[x, y])
    return "%d pixels differ within %s" % (count, bbox)


def wait_same_screen(driver, run, box=None, timeout=30, settle=None):
    """Waits until the page shows what the station's screenshot shows (within `box`) and, when
    `settle` is given, that screen is not the one `settle` holds; returns it. Raises with the
    last difference when it never does."""
    deadline = time.monotonic() + scaled(timeout)
    while True:
        station = station_screen(run)
        shown = page_screen(driver)
        differ = difference(shown, station, box)
        new = settle is None or difference(station, settle, box) is not None
        if differ is None and new:
            return shown
        if time.monotonic() > deadline:
            raise AssertionError("the page's screen is not the station's: %s" % (differ or "the screen did not change"))
        time.sleep(0.2)


def wait_steady_screen(driver, run, box=None, timeout=30):
    """Waits until the page shows what the station's screenshot shows (within `box`) and the
    station's next screenshot is still the same, so that a page caught while it is drawn is not
    taken for the page drawn; returns it."""
    deadline = time.monotonic() + scaled(timeout)
    while True:
        station = station_screen(run)
        differ = difference(page_screen(driver), station, box)
        if differ is None and difference(station_screen(run), station, box) is None:
            return station
        if time.monotonic() > deadline:
            raise AssertionError("the station's screen did not stay: %s" % (differ or "it changed between two pictures"))
        time.sleep(0.2)


def wait_screen(driver, run, expected, box=None, timeout=30):
    """Waits until the station's screenshot and the page both show `expected` (within `box`).
    Raises with the last difference when they never do."""
    deadline = time.monotonic() + scaled(timeout)
    while True:
        differ = difference(station_screen(run), expected, box) or difference(page_screen(driver), expected, box)
        if differ is None:
            return
        if time.monotonic() > deadline:
            raise AssertionError("the screen is not the one expected: %s" % differ)
        time.sleep(0.2)


def click_screen(driver, x, y, hold=0.1):
    """A person's click on the page's screen at the station's pixel x, y, the button held a tenth
    of a second as a finger's tap is: at the window's pixel nearest that pixel's middle, which lies
    inside it while the screen is shown larger than 800 x 480."""
    r = driver.execute_script("return document.getElementById('screen').getBoundingClientRect().toJSON()")
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(round(r["left"] + (x + 0.5) * r["width"] / WIDTH),
                                            round(r["top"] + (y + 0.5) * r["height"] / HEIGHT))
    actions.pointer_action.pointer_down().pause(hold).pointer_up()
    actions.perform()


def page_state(driver):
    return driver.execute_script("return window.stationPage")


def wait_page(driver, condition, what, timeout=30, read="return window.stationPage"):
    """Waits until what the script `read` returns of the page meets `condition`; returns it."""
    deadline = time.monotonic() + scaled(timeout)
    while True:
        state = driver.execute_script(read)
        if state and condition(state):
            return state
        if time.monotonic() > deadline:
            raise AssertionError("waited %d s for the page: %s (it has %s)" % (timeout, what, state))
        time.sleep(0.1)


def page_console(driver):
    return driver.find_element(By.ID, "console").text
