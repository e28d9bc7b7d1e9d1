"""The station in a real browser: a person's first minutes with the page scripts/run serves, on a
fresh device root. The steps run in order on one station, as the person takes them: each leaves
the station where the next begins.

Usage: page_walk_test.py --build DIR --source DIR
"""

import os
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from screens import (ABOVE_STATUS_BAR, click_screen, difference, page_console, page_screen, page_state,
                     wait_page, wait_same_screen, wait_screen, wait_steady_screen)
from readme_walk import Readme
from station_run import START_TIMEOUT, PageTestCase, parse_test_arguments

# The boot screen's word to the desktop once it has closed: the language page shows from then on.
BOOT_SCREEN_CLOSED = "[desktop] msg=3448 wParam=0 lParam=0"
# The call logic takes the talk key once the first second of a ring is over.
TALK_KEY_TAKEN = "callmsg TimeOut_KeyTalk funtion"
# The desktop's word that the tiles were rebuilt from ha_peer's configuration.
TILES_REBUILT = "[desktop] msg=9063 wParam=2 lParam=0"
# The phone thread's answer that lets the settings page open (its window function's id, 8).
SETTINGS_GRANTED = "[desktop] msg=4059 wParam=8 "
# The module's answer to the last closing request of the security tables' paging, which the
# desktop starts 7 s after the tiles were rebuilt.
SECURITY_TABLES_PAGED = "f7 00 00 01 06 01 00 07"
# The home sample's arming channel, whose mode the desktop is told.
ARMING_CHANNEL = 10
# A keypad takes one press in 300 ms: a person's clicks come no faster.
KEYPAD_PACE = 0.4
# Where a picture of the page in a door call is written (VALLORN_BROWSER_PICTURE), for the docs.
PICTURE = os.environ.get("VALLORN_BROWSER_PICTURE")
# The call window's parts that do not move (its title and its settings beside the video).
CALL_TITLE = (0, 0, 800, 36)
CALL_SETTINGS = (600, 40, 800, 400)


class ThePageDrivesTheStation(PageTestCase):
    @classmethod
    def setUpClass(cls):
        cls.walks = Readme(cls.ARGS.source, "docs/pages.md")
        cls.commands = Readme(cls.ARGS.source, "docs/peers.md")
        super().setUpClass()
        cls.browser.get(cls.station.url)

    def key_button(self, name):
        return self.browser.find_element(By.CSS_SELECTOR, '#keys button[data-key="%s"]' % name)

    def press(self, name):
        ActionChains(self.browser).click(self.key_button(name)).perform()

    def type_line(self, line):
        """A line typed into the page's command field, and sent."""
        mark = len(self.station.console())
        self.browser.find_element(By.ID, "line").send_keys(line, Keys.ENTER)
        self.station.wait_console("web: page 1 typed: " + line, since=mark)

    def click_line(self, line):
        """A walk's line "tap X Y" made by a click on the page's screen."""
        x, y = (int(v) for v in line.split()[1:3])
        self.assertEqual(line, "tap %d %d" % (x, y))
        mark = len(self.station.console())
        click_screen(self.browser, x, y)
        self.station.wait_console("web: page 1 touched %d %d (" % (x, y), since=mark)

    def test_1_the_page_shows_the_screen_the_station_shows(self):
        wait_page(self.browser, lambda p: p["connected"] and p["frames"] > 0, "a first frame", START_TIMEOUT)
        self.station.wait_console(BOOT_SCREEN_CLOSED, timeout=START_TIMEOUT)
        type(self).language = wait_same_screen(self.browser, self.station, timeout=START_TIMEOUT)
        self.assertEqual(page_state(self.browser)["state"], "starting", "not up before the language page's OK")

    def test_2_a_click_on_ok_passes_the_language_page(self):
        mark = len(self.station.console())
        click_screen(self.browser, 698, 372)
        self.station.wait_console("web: page 1 touched 698 372 (", since=mark)
        self.station.wait_console("station ready", since=mark, timeout=START_TIMEOUT)
        wait_page(self.browser, lambda p: p["state"] == "up", "the station up")
        home = wait_same_screen(self.browser, self.station, settle=self.language)
        self.assertIsNotNone(difference(home, self.language), "the language page still shows")

    def test_3_a_ring_typed_in_the_field_shows_the_call_and_its_keys_answer_it(self):
        mark = len(self.station.console())
        self.type_line("ring 1")
        self.station.wait_console("web: page 1 typed: ring 1", since=mark)
        self.station.wait_console("peer: recv call acknowledged (129)", since=mark)
        self.station.wait_console("[desktop] msg=4049 wParam=1 lParam=1", since=mark)
        for part in (CALL_TITLE, CALL_SETTINGS):
            wait_same_screen(self.browser, self.station, box=part)
        self.station.wait_console(TALK_KEY_TAKEN, since=mark)
        self.press("talk")
        self.station.wait_console("peer: recv answer (3) indoor station 1 -> door station 1", since=mark)
        self.press("unlock")
        self.station.wait_console("peer: recv unlock (13) indoor station 1 -> lock 1", since=mark)
        # The page's console shows the run's lines as they come.
        wait_page(self.browser, lambda p: "peer: recv unlock (13)" in page_console(self.browser),
                  "the unlock order in the page's console")
        # The door opened while talking ends the call 5 s later.
        self.station.wait_console("[callwin 7] msg=4049 wParam=3", since=mark)

    def test_4_the_walk_arms_the_alarm_by_clicks_and_typed_lines(self):
        # The page of tiles, once ha_peer's configuration is in and the security panel's tables
        # (its key among them) have been paged.
        self.station.wait_console(TILES_REBUILT, timeout=START_TIMEOUT)
        self.station.wait_console(SECURITY_TABLES_PAGED, timeout=START_TIMEOUT)
        tiles = wait_same_screen(self.browser, self.station, box=ABOVE_STATUS_BAR)
        arm = self.walks.walk("arm")
        self.assertEqual(len(arm), 8, "the tile, six digits and OK")
        mark = len(self.station.console())
        self.click_line(arm[0])
        wait_same_screen(self.browser, self.station, box=ABOVE_STATUS_BAR, settle=tiles)  # the PIN dialog
        for line in arm[1:]:
            time.sleep(KEYPAD_PACE)
            self.click_line(line)
        self.station.wait_console("[desktop] msg=9065 wParam=%d lParam=4" % (ARMING_CHANNEL << 16 | 35), since=mark)
        armed = wait_same_screen(self.browser, self.station, box=ABOVE_STATUS_BAR)

        self.type_line("ha intrusion")
        self.station.wait_console("ha_peer: ", since=mark)
        alarm = wait_same_screen(self.browser, self.station, box=ABOVE_STATUS_BAR, settle=armed)
        ok = self.commands.tap("the alarm dialog opens; its OK")
        self.click_line("tap %d %d" % ok)
        wait_same_screen(self.browser, self.station, box=ABOVE_STATUS_BAR, settle=alarm)

    def test_5_a_key_button_works_as_the_typed_key(self):
        settings = None
        for how in ("typed", "button", "F6"):
            mark = len(self.station.console())
            if how == "button":
                self.press("settings")
                self.station.wait_console("web: page 1 key settings pressed and released", since=mark)
            elif how == "F6":
                ActionChains(self.browser).send_keys(Keys.F6).perform()
                self.station.wait_console("web: page 1 key settings pressed and released", since=mark)
            else:
                self.station.type("key settings")
                self.station.wait_console("peer: key settings pressed and released", since=mark)
            # Outside a call the desktop hears the settings key (scan code 135) pressed and released,
            # and the phone thread lets the settings page open.
            self.station.wait_console("[desktop] msg=16 wParam=135 ", since=mark)
            self.station.wait_console("[desktop] msg=18 wParam=135 ", since=mark)
            self.station.wait_console(SETTINGS_GRANTED, since=mark)
            if settings is None:
                settings = wait_steady_screen(self.browser, self.station, box=ABOVE_STATUS_BAR)
            else:
                # The page the key opened shows, the same as the typed key's; else this fails naming
                # the difference.
                wait_screen(self.browser, self.station, settings, box=ABOVE_STATUS_BAR)
            click_screen(self.browser, 698, 296)  # Back
            wait_same_screen(self.browser, self.station, box=ABOVE_STATUS_BAR, settle=settings)

    def test_6_a_second_page_sees_the_same_screen_and_closing_it_loses_nothing(self):
        first = self.browser.current_window_handle
        self.browser.switch_to.new_window("window")
        self.browser.get(self.station.url)
        self.station.wait_console("web: page 2 opened")
        second = wait_same_screen(self.browser, self.station)
        self.browser.switch_to.window(first)
        self.assertIsNone(difference(page_screen(self.browser), second), "the two pages differ")
        # Closed while it holds the settings key: the key is let go, the other page goes on.
        self.browser.switch_to.window(self.browser.window_handles[1])
        ActionChains(self.browser).key_down(Keys.F6).perform()
        mark = len(self.station.console())
        self.station.wait_console("[desktop] msg=16 wParam=135 ")
        self.browser.close()
        self.browser.switch_to.window(first)
        self.station.wait_console("web: page 2 closed", since=mark)
        self.station.wait_console("[desktop] msg=18 wParam=135 ", since=mark)
        menu = wait_same_screen(self.browser, self.station, box=ABOVE_STATUS_BAR, settle=second)
        click_screen(self.browser, 698, 296)  # Back
        wait_same_screen(self.browser, self.station, box=ABOVE_STATUS_BAR, settle=menu)

    def test_7_the_page_says_when_the_station_has_ended(self):
        self.station.processes["station"].terminate()
        self.assertEqual(self.station.processes["station"].wait(timeout=30), 0)
        wait_page(self.browser, lambda p: p["state"] == "ended", "the station ended")
        # The peers and the server end cleanly after it, the server telling the page.
        for name, status in self.station.stop().items():
            self.assertEqual(status, 0, name)
        wait_page(self.browser, lambda p: p["state"] == "gone", "the server gone")
        self.assertIn("the run has ended", self.browser.find_element(By.ID, "state").text)


@unittest.skipUnless(PICTURE, "writes the docs' picture of the page only with VALLORN_BROWSER_PICTURE")
class ThePagesPictureInADoorCall(PageTestCase):
    """The docs' picture of the page: a door call in a run without VALLORN_VERBOSE, whose console
    shows what scripts/run's terminal shows, not the traces the walk above waits for."""

    FRESH = False
    VERBOSE = False

    def test_the_page_in_a_door_call(self):
        self.browser.get(self.station.url)
        self.station.wait_console("station ready", timeout=START_TIMEOUT)
        wait_page(self.browser, lambda p: p["state"] == "up", "the station up", START_TIMEOUT)
        mark = len(self.station.console())
        self.browser.find_element(By.ID, "line").send_keys("ring 1", Keys.ENTER)
        self.station.wait_console("peer: recv call acknowledged (129)", since=mark)
        for part in (CALL_TITLE, CALL_SETTINGS):
            wait_same_screen(self.browser, self.station, box=part)
        wait_page(self.browser, lambda p: "peer: recv call acknowledged (129)" in page_console(self.browser),
                  "the call's acknowledgement in the page's console")
        self.assertNotIn("[desktop]", page_console(self.browser), "a trace in a quiet run's console")
        self.browser.save_screenshot(PICTURE)


if __name__ == "__main__":
    args, argv = parse_test_arguments()
    ThePageDrivesTheStation.ARGS = ThePagesPictureInADoorCall.ARGS = args
    unittest.main(argv=argv, verbosity=2)
