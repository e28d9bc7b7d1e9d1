"""Who may use the station's page: the screen server serving other machines (its --network),
reached here on the loopback, before any station has started. Only requests that carry the run's
token, come to one of the server's names and from its own page (or from no page) are served;
another site's page in the same browser cannot open the socket that drives taps; bad requests
get a 4xx answer and a log line, and the server goes on.

Usage: page_access_test.py --build DIR --source DIR
"""

import base64
import http.server
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import unittest
import urllib.parse

from screens import page_state, wait_page
from station_run import PageTestCase, parse_test_arguments


def exchange(port, request, timeout=10):
    """Sends raw bytes to the server and returns what it answered until it closed."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(request)
        answer = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return answer
            answer += chunk


def status_of(answer):
    first = answer.split(b"\r\n", 1)[0].split(b" ")
    return int(first[1]) if len(first) > 1 and first[1].isdigit() else None


def websocket_handshake(host, target, origin=None):
    key = base64.b64encode(os.urandom(16)).decode()
    lines = ["GET %s HTTP/1.1" % target, "Host: %s" % host, "Upgrade: websocket", "Connection: Upgrade",
             "Sec-WebSocket-Key: %s" % key, "Sec-WebSocket-Version: 13"]
    if origin:
        lines.append("Origin: %s" % origin)
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


def masked_frame(opcode, payload):
    """A client's WebSocket frame (masked, final)."""
    mask = os.urandom(4)
    head = bytes([0x80 | opcode])
    n = len(payload)
    head += bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + n.to_bytes(2, "big") if n < 65536 \
        else bytes([0x80 | 127]) + n.to_bytes(8, "big")
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


class OnlyTheRunsOwnPageWithItsTokenIsServed(PageTestCase):
    NETWORK = True
    STATION = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        url = urllib.parse.urlsplit(cls.station.url)
        cls.port = url.port
        cls.token = urllib.parse.parse_qs(url.query)["token"][0]
        cls.host = "127.0.0.1:%d" % cls.port

    def refused(self, request, status, reason):
        mark = len(self.station.console())
        answer = exchange(self.port, request)
        self.assertEqual(status_of(answer), status, answer[:200])
        self.station.wait_console("web: refused ", since=mark)
        self.station.wait_console(reason, since=mark)

    def test_the_banner_prints_an_address_with_the_token(self):
        self.assertRegex(self.station.url, r"^http://[^/]+:%d/\?token=[0-9a-f]{32}$" % self.port)
        self.assertNotIn(self.token, self.station.console().replace(self.station.url, ""),
                         "the token printed anywhere but in the page's address")

    def test_the_page_with_the_token_opens_and_says_the_station_is_not_up(self):
        self.browser.get("http://%s/?token=%s" % (self.host, self.token))
        wait_page(self.browser, lambda p: p["connected"] and p["state"] == "notup", "connected, no station yet")

    def test_a_page_without_the_token_is_refused(self):
        mark = len(self.station.console())
        self.browser.get("http://%s/" % self.host)
        self.assertIn("403", self.browser.page_source)
        self.assertIsNone(page_state(self.browser))
        self.station.wait_console("web: refused GET / from 127.0.0.1:", since=mark)
        self.station.wait_console("403 no token", since=mark)

    def test_another_sites_page_cannot_open_the_socket_even_with_the_token(self):
        # Another site: a page on another port of this machine, which a person might have open.
        target = "ws://%s/socket?token=%s" % (self.host, self.token)
        page = ("<script>const s = new WebSocket(%r); window.result = 'waiting';"
                "s.onopen = () => { window.result = 'opened'; };"
                "s.onclose = () => { if (window.result === 'waiting') window.result = 'refused'; };</script>"
                % target).encode()

        class Site(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.end_headers()
                self.wfile.write(page)

            def log_message(self, *args):
                pass

        # A browser may hold a connection open unused: each is served apart, and none holds up the end.
        site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
        site.daemon_threads = True
        site.block_on_close = False
        threading.Thread(target=site.serve_forever, daemon=True).start()
        try:
            mark = len(self.station.console())
            self.browser.get("http://127.0.0.1:%d/" % site.server_address[1])
            result = wait_page(self.browser, lambda r: r != "waiting", "the socket's end",
                               read="return window.result")
            self.assertEqual(result, "refused")
            self.station.wait_console("web: refused GET /socket", since=mark)
            self.station.wait_console("403 a request from another site's page (Origin http://127.0.0.1:%d)"
                                      % site.server_address[1], since=mark)
        finally:
            site.shutdown()
            site.server_close()

    def test_bad_requests_get_a_4xx_answer_and_a_log_line_and_the_server_goes_on(self):
        t, h = self.token, self.host
        cases = [
            ("POST /?token=%s HTTP/1.1\r\nHost: %s\r\nContent-Length: 0\r\n\r\n" % (t, h), 405,
             "method POST is not served"),
            ("GET /nothing?token=%s HTTP/1.1\r\nHost: %s\r\n\r\n" % (t, h), 404, "no page /nothing"),
            ("GET /?token=%s HTTP/1.1\r\n\r\n" % t, 400, "no Host header"),
            ("GET /?token=%s HTTP/1.1\r\nHost: station.example.com\r\n\r\n" % t, 421,
             "Host station.example.com is not one of this server's names"),
            ("GET /?token=%s HTTP/1.1\r\nHost: %s\r\nOrigin: http://station.example.com\r\n\r\n" % (t, h), 403,
             "a request from another site's page (Origin http://station.example.com)"),
            ("GET /?token=0123 HTTP/1.1\r\nHost: %s\r\n\r\n" % h, 403, "a wrong token"),
            ("GET /socket?token=%s HTTP/1.1\r\nHost: %s\r\n\r\n" % (t, h), 426,
             "the socket without a WebSocket upgrade"),
            ("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 not a request\r\n\r\n", 400, "a bad request"),
            ("GET /?token=%s HTTP/1.1\r\nHost: %s\r\nX-Long: %s\r\n\r\n" % (t, h, "x" * 20000), 431,
             "a bad request"),
        ]
        for request, status, reason in cases:
            with self.subTest(reason):
                self.refused(request.encode("latin-1"), status, reason)
        page = "GET /?token=%s HTTP/1.1\r\nHost: %s\r\n\r\n" % (t, h)
        self.assertEqual(status_of(exchange(self.port, page.encode())), 200, "the page after the bad requests")

    def test_a_socket_sending_what_no_page_sends_is_closed_and_the_server_goes_on(self):
        for what, frame in (("a binary message", masked_frame(0x2, b"\x00\x01")),
                            ("a message too long", masked_frame(0x1, b"type " + b"x" * 5000))):
            with self.subTest(what):
                mark = len(self.station.console())
                with socket.create_connection(("127.0.0.1", self.port), timeout=10) as s:
                    s.sendall(websocket_handshake(self.host, "/socket?token=" + self.token))
                    self.assertEqual(status_of(s.recv(4096)), 101)
                    self.station.wait_console("opened", since=mark)
                    s.sendall(frame)
                    self.station.wait_console("closed", since=mark)
        self.assertEqual(status_of(exchange(self.port, ("GET /?token=%s HTTP/1.1\r\nHost: %s\r\n\r\n"
                                                        % (self.token, self.host)).encode())), 200)


class APortTakenIsSaid(unittest.TestCase):
    def test_the_server_ends_at_once_naming_the_port(self):
        root = tempfile.mkdtemp(prefix="vallorn-port-")
        try:
            os.mkdir(os.path.join(root, "sim"))
            with socket.socket() as holder:
                holder.bind(("127.0.0.1", 0))
                holder.listen()
                port = holder.getsockname()[1]
                server = os.path.join(OnlyTheRunsOwnPageWithItsTokenIsServed.ARGS.build, "devtools", "screen_server")
                ended = subprocess.run([server, "--port", str(port)], env=dict(os.environ, VALLORN_ROOT=root),
                                       capture_output=True, text=True, timeout=30)
            self.assertEqual(ended.returncode, 1, ended.stderr)
            self.assertIn("screen_server: port %d is taken by another program" % port, ended.stderr)
        finally:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    OnlyTheRunsOwnPageWithItsTokenIsServed.ARGS, argv = parse_test_arguments()
    unittest.main(argv=argv, verbosity=2)
