"""The station's programs wired as scripts/run wires them, on a device root of their own, with the
screen server beside the peers; and Debian's Chromium, headless, driven through chromedriver.

Every program's output goes into one console file, as scripts/run copies its terminal into one
(the screen server shows that file on the page). Lines typed "at the terminal" go to bus_peer's
standard input.
"""

import os
import signal
import socket
import subprocess
import tempfile
import shutil
import time
import unittest

# The station's local UDP ports, which VALLORN_PORT_OFFSET moves (as the C++ tests' UsePrivatePorts).
UNIT_PORTS = (5160, 5161, 5165, 5166, 5168)
# The whole station's start on a loaded machine under the sanitizers: only a fault waits this long.
START_TIMEOUT = 60
ANSWER_TIMEOUT = 20


def claim_port_offset():
    """An offset of the station's UDP ports that no other test holds: the abstract socket named
    after it, held until this process ends, claims it as the C++ tests' harness does."""
    first = os.getpid() % 2600
    for i in range(2600):
        offset = 10 * (100 + (first + i) % 2600)
        claim = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        try:
            claim.bind("\0vallorn-ports-%d" % offset)
        except OSError:
            claim.close()
            continue
        if all(_udp_free(port + offset) for port in UNIT_PORTS):
            return offset, claim
        claim.close()
    raise RuntimeError("no free offset for the station's ports")


def _udp_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


# The sanitizers' builds run the station several times slower: every bound on a wait grows by
# this factor there (as the C++ tests' WaitBound), set from the build's cache by StationRun.
wait_scale = 1


def scaled(timeout):
    return timeout * wait_scale


def build_wait_scale(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cache = f.read()
    except OSError:
        return 1
    return 3 if "VALLORN_TSAN:BOOL=ON" in cache else 2 if "VALLORN_SANITIZE:BOOL=ON" in cache else 1


def wait_until(condition, timeout, what):
    deadline = time.monotonic() + scaled(timeout)
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited %d s for %s" % (timeout, what))
        time.sleep(0.05)


class StationRun:
    """bus_peer, ha_peer, the screen server and the station on a new device root."""

    def __init__(self, build, source, fresh=True, network=False, verbose=True):
        self.build = build
        self.verbose = verbose
        self.source = source
        self.fresh = fresh
        self.network = network
        self.processes = {}
        self.root = None
        global wait_scale
        wait_scale = build_wait_scale(build)

    def path(self, relative):
        return os.path.join(self.root, relative.lstrip("/"))

    def start(self, station=True):
        self.root = tempfile.mkdtemp(prefix="vallorn-browser-")
        subprocess.run([os.path.join(self.source, "scripts/mkroot"), "--bin", os.path.join(self.build, "bin"),
                        self.root], check=True, stdout=subprocess.DEVNULL)
        if not self.fresh:
            for done in ("usr/app/system.cfg", "usr/app/.__firstboot"):
                open(self.path(done), "a").close()
        offset, self._port_claim = claim_port_offset()
        self.env = dict(os.environ, VALLORN_ROOT=self.root, VALLORN_GUI="headless", VALLORN_VERBOSE="1" if self.verbose else "0",
                        VALLORN_PORT_OFFSET=str(offset))
        self.console_path = self.path("console.log")
        self.console_file = open(self.console_path, "ab", buffering=0)
        ha_in, commands = self.path("tmp/ha_peer.in"), self.path("tmp/bus_peer.in")
        os.mkfifo(ha_in)
        os.mkfifo(commands)
        devtools = os.path.join(self.build, "devtools")
        self._start("bus_peer", [os.path.join(devtools, "bus_peer"), "--ha", ha_in, "--commands", commands],
                    stdin=subprocess.PIPE)
        wait_until(lambda: os.path.islink(self.path("dev/ttyS1")), START_TIMEOUT, "bus_peer's line")
        self._ha_in = os.open(ha_in, os.O_RDWR)
        self._start("ha_peer", [os.path.join(devtools, "ha_peer")], stdin=self._ha_in)
        wait_until(lambda: os.path.islink(self.path("dev/ttyS0")), START_TIMEOUT, "ha_peer's line")
        address = self.path("tmp/web.address")
        server = [os.path.join(devtools, "screen_server"), "--port", "0", "--console", self.console_path,
                  "--commands", commands, "--address-file", address]
        if self.network:
            server.append("--network")
        self._start("screen_server", server)
        self.url = wait_until(lambda: os.path.exists(address) and open(address).read().strip(), START_TIMEOUT,
                              "the screen server's address")
        if station:
            self.start_station()
        return self

    def start_station(self):
        # Line by line, as on the terminal, though its output is a file here (as scripts/run's tee).
        self._start("station", ["stdbuf", "-oL", "./DM365_VallornIndoor_debug", "0"], cwd=self.path("usr/app"))

    def _start(self, name, argv, stdin=subprocess.DEVNULL, cwd=None):
        self.processes[name] = subprocess.Popen(argv, stdin=stdin, stdout=self.console_file,
                                                stderr=subprocess.STDOUT, env=self.env, cwd=cwd)

    def console(self):
        with open(self.console_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_console(self, text, since=0, timeout=ANSWER_TIMEOUT):
        """Waits until the console past its first `since` characters holds `text`; returns that part."""
        def seen():
            part = self.console()[since:]
            return part if text in part else None
        try:
            return wait_until(seen, timeout, repr(text))
        except AssertionError:
            raise AssertionError("waited for %r; the console's last lines:\n%s"
                                 % (text, "\n".join(self.console().splitlines()[-40:])))

    def type(self, line):
        """A line typed at the terminal."""
        self.processes["bus_peer"].stdin.write((line + "\n").encode())
        self.processes["bus_peer"].stdin.flush()

    def screenshot(self):
        """The station's screenshot (kill -USR1): its file's bytes."""
        shot = self.path("sim/screen.png")
        before = os.stat(shot).st_mtime_ns if os.path.exists(shot) else 0
        self.processes["station"].send_signal(signal.SIGUSR1)
        wait_until(lambda: os.path.exists(shot) and os.stat(shot).st_mtime_ns != before, ANSWER_TIMEOUT,
                   "the station's screenshot")
        with open(shot, "rb") as f:
            return f.read()

    def stop(self):
        """The station first, then the peers and the server, as scripts/run stops them; each must end."""
        ended = {}
        for name in ("station", "bus_peer", "ha_peer", "screen_server"):
            p = self.processes.get(name)
            if p is None:
                continue
            if p.returncode is not None:
                ended[name] = p.returncode
                continue
            if p.poll() is None:
                p.terminate()
            try:
                ended[name] = p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                p.kill()
                ended[name] = "killed after 30 s"
        for p in self.processes.values():
            if p.stdin:
                p.stdin.close()
        for held in ("_ha_in", "console_file", "_port_claim"):
            if hasattr(self, held):
                what = getattr(self, held)
                os.close(what) if isinstance(what, int) else what.close()
                delattr(self, held)
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None
        return ended


def start_chromium(download_dir=None):
    """Debian's Chromium, headless, through its chromedriver, with a new empty profile."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    profile = tempfile.mkdtemp(prefix="vallorn-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1280,1000", "--user-data-dir=" + profile):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service(executable_path="/usr/bin/chromedriver"), options=options)
    driver.vallorn_profile = profile
    return driver


def stop_chromium(driver):
    try:
        driver.quit()
    finally:
        shutil.rmtree(driver.vallorn_profile, ignore_errors=True)


class PageTestCase(unittest.TestCase):
    """Tests of one run and one browser, both started before the first test and stopped after
    the last: the class sets ARGS (--build, --source) and may set NETWORK, FRESH, STATION and
    VERBOSE."""

    ARGS = None
    NETWORK = False
    FRESH = True
    STATION = True
    VERBOSE = True

    @classmethod
    def setUpClass(cls):
        cls.station = StationRun(cls.ARGS.build, cls.ARGS.source, fresh=cls.FRESH, network=cls.NETWORK,
                                 verbose=cls.VERBOSE)
        cls.browser = None
        try:
            cls.station.start(station=cls.STATION)
            cls.browser = start_chromium()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.browser:
            stop_chromium(cls.browser)
        cls.station.stop()


def parse_test_arguments():
    """--build DIR --source DIR, and the rest for unittest."""
    import argparse
    import sys

    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    args, rest = parser.parse_known_args()
    return args, [sys.argv[0]] + rest
