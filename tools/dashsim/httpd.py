"""HTTP/1.1 server of the simulator: keep-alive, Content-Length and chunked bodies, TLS, auth, the request log."""

import json
import re
import socket
import socketserver
import ssl
import threading
import time
import urllib.parse

from misreply import fault_switch, misreply_switch

MAX_HEADER = 65536
MAX_BODY = 8 * 1024 * 1024
REASONS = {200: "OK", 400: "Bad Request", 401: "Unauthorized", 404: "Not Found", 405: "Method Not Allowed",
           411: "Length Required", 413: "Payload Too Large", 415: "Unsupported Media Type",
           500: "Internal Server Error", 501: "Not Implemented", 503: "Service Unavailable"}
SOAP_TYPE = "application/soap+xml;charset=UTF-8"
# How long a fault switch waits for the connections opened before it to close.
SWITCH_WAIT_SECONDS = 60


class HttpError(Exception):
    def __init__(self, status):
        super().__init__(status)
        self.status = status


class RequestLog:
    """Appends every request and reply to a file; credentials and account passwords are masked."""

    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8") if path else None
        self.lock = threading.Lock()
        self.number = 0

    def restart(self):
        """Empties the file; the next request is number 1 again."""
        if self.file is None:
            return
        with self.lock:
            self.file.seek(0)
            self.file.truncate()
            self.number = 0

    def write(self, peer, request_head, request_body, reply_head, reply_body):
        if self.file is None:
            return
        with self.lock:
            self.number += 1
            self.file.write("=== request %d from %s\n%s\n%s\n=== reply %d\n%s\n%s\n" % (
                self.number, peer, mask(request_head), mask(request_body.decode("utf-8", "replace")),
                self.number, reply_head, reply_body.decode("utf-8", "replace")))
            self.file.flush()


def mask(text):
    text = re.sub(r"(?im)^(Authorization:\s*Basic\s+).*$", r"\1***", text)
    text = re.sub(r'(?i)(response=)("[^"]*"|[^,\s]*)', r'\1"***"', text)
    return re.sub(r"(?s)(<(\w+:)?UserPassword\b[^>]*>).*?(</(\w+:)?UserPassword>)", r"\1***\3", text)


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    """One listening socket serving one simulated system."""

    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, system, config, authenticator, log, faults):
        self.address_family = socket.AF_INET6 if ":" in address[0] else socket.AF_INET
        self.system = system
        self.config = config
        self.authenticator = authenticator
        self.log = log
        self.faults = faults
        # The fault and misreply switches of the command line, which a reset puts back.
        self.started_with = (list(config.fault_on), list(config.misreply))
        self.tls = None
        if config.tls:
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(config.cert, config.key)
            if config.client_ca:
                self.tls.verify_mode = ssl.CERT_REQUIRED
                self.tls.load_verify_locations(config.client_ca)
        super().__init__(address, Handler)

    def connection_key(self, client_address):
        """Names a connection among those of every server that shares the fault switches."""
        return self.server_address, client_address

    def process_request(self, request, client_address):
        # Counted here, in the accepting thread, so connections are numbered in the order they were accepted.
        self.faults.opened(self.connection_key(client_address))
        super().process_request(request, client_address)

    def finish_request(self, request, client_address):
        try:
            request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if self.tls is not None:
                request.settimeout(10)
                try:
                    request = self.tls.wrap_socket(request, server_side=True)
                except (ssl.SSLError, OSError):
                    return
                request.settimeout(None)
            super().finish_request(request, client_address)
        finally:
            # Before the socket is closed, so no later connection can carry the same key yet.
            self.faults.closed(self.connection_key(client_address))


class FaultSwitches:
    """Counts replies for --drop-after (the reply after the Nth is cut in the middle, once) and --close-after (the
    connection that carried the Nth reply is closed once that reply is sent, once), and keeps the connections
    being served in the order they were accepted, so that a switch made while serving applies only to the
    exchanges of connections opened after it. Counts requests too, as they come, for the switches that pick one
    exchange: hold-at (its reply held back until released), lose-at (no reply at all), refuse-at (a fault in
    place of its handling), endless-at (a job it starts runs until run-jobs) and unnamed-at (its 4096 answer names no
    job, which runs until run-jobs)."""

    def __init__(self, drop_after, delay_ms, close_after=None):
        self.drop_after = drop_after
        self.close_after = close_after
        self.started_with = (drop_after, close_after)
        self.delay = delay_ms / 1000.0
        self.lock = threading.Lock()
        self.connections_closed = threading.Condition(self.lock)
        self.replies = 0
        self.accepted = 0
        self.open = {}
        self.picked = {}
        self.requests = 0
        self.holding = False
        self.released = False
        self.hold_changed = threading.Condition(self.lock)

    def opened(self, key):
        """Numbers a connection just accepted; called in the accepting thread."""
        with self.lock:
            self.accepted += 1
            self.open[key] = self.accepted

    def closed(self, key):
        with self.lock:
            self.open.pop(key, None)
            self.connections_closed.notify_all()

    def wait_for_earlier(self, key, seconds):
        """Waits until every connection accepted before the one of `key` has been served to its end (each earlier
        exchange answered, logged and counted). False when one is still open after `seconds`."""
        with self.lock:
            mine = self.open.get(key, self.accepted + 1)
            return self.connections_closed.wait_for(lambda: all(n >= mine for n in self.open.values()), seconds)

    def cut_after(self, drop_after, picked=None):
        """Cuts the reply after the Nth from now (None: no cut); `picked` maps the Nth request from now to what
        becomes of it ("hold", "lose", "refuse", "endless" or "unnamed")."""
        with self.lock:
            self.drop_after = drop_after
            self.replies = 0
            self.picked = dict(picked or {})
            self.requests = 0
            self.released = False

    def restart(self):
        """The switches of the command line again, counted from now; no reply held."""
        with self.lock:
            self.drop_after, self.close_after = self.started_with
            self.replies = 0
            self.picked = {}
            self.requests = 0
            self.released = False

    def arrived(self):
        """Numbers a request about to be handled; what a switch makes of it ("hold", "lose", "refuse", "endless",
        "unnamed") or
        None."""
        with self.lock:
            self.requests += 1
            return self.picked.get(self.requests)

    def hold(self):
        """Holds the calling exchange's reply back until released (or the simulator stops)."""
        with self.lock:
            self.holding = True
            self.hold_changed.notify_all()
            self.hold_changed.wait_for(lambda: self.released)
            self.holding = False
            self.hold_changed.notify_all()

    def release(self):
        """Lets a held reply go, and any the switch would still hold: a held reply never outlasts its switch."""
        with self.lock:
            self.released = True
            self.hold_changed.notify_all()

    def held(self):
        """Whether a reply is held now, and the requests counted since the switch."""
        with self.lock:
            return {"held": self.holding, "count": self.requests}

    def next_reply(self):
        """What to do with the reply about to be sent: "cut", "close" (after it) or None."""
        with self.lock:
            self.replies += 1
            if self.drop_after is not None and self.replies == self.drop_after + 1:
                return "cut"
            if self.close_after is not None and self.replies == self.close_after:
                return "close"
            return None


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        while True:
            try:
                head, method, target, headers = self.read_head()
            except HttpError as err:
                self.send(err.status, {}, b"", close=True)
                return
            except (OSError, ValueError):
                return
            if head is None:
                return
            try:
                body = self.read_body(headers)
            except HttpError as err:
                self.send(err.status, {}, b"", close=True)
                return
            except (OSError, ValueError):
                return
            connection = headers.get("connection", "").lower()
            close = connection == "close" or (head.split("\n", 1)[0].endswith("HTTP/1.0")
                                               and connection != "keep-alive")
            # The test hooks' own exchanges are not the system's: they count for no switch.
            hook = target.startswith("/dashsim/")
            picked = None if hook else self.server.faults.arrived()
            status, extra, reply = self.respond(method, target, headers, body, picked=picked)
            if self.server.faults.delay:
                time.sleep(self.server.faults.delay)
            head_out = self.head(status, extra, reply, close)
            self.server.log.write("%s:%s" % self.client_address[:2], head, body, head_out.decode("latin-1"), reply)
            fault = None if hook else self.server.faults.next_reply()
            if picked == "lose":
                # Handled and logged, then the connection closes without a byte of the reply.
                return
            if picked == "hold":
                self.server.faults.hold()
            if fault == "cut":
                # The middle of the body, or of the head when there is no body (a 401): never the whole reply.
                cut = len(head_out) + len(reply) // 2 if reply else len(head_out) // 2
                self.wfile.write((head_out + reply)[:max(1, cut)])
                self.wfile.flush()
                return
            if fault == "close":
                self.send_and_close(head_out + reply)
                return
            try:
                self.wfile.write(head_out + reply)
            except OSError:
                # The client stopped waiting for a late reply.
                return
            if close:
                return

    def send_and_close(self, data):
        """Sends a kept-alive reply and closes the connection as a server closes one that has gone idle (either
        side may close a persistent connection at any time). The reply's last bytes and the FIN leave in one
        segment, so a client that has read the reply always finds the connection closed before its next request."""
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
        try:
            self.wfile.write(data)
            self.connection.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def read_head(self):
        lines, size = [], 0
        while True:
            line = self.rfile.readline(MAX_HEADER + 1)
            if not line:
                if lines:
                    raise HttpError(400)
                return None, None, None, None
            size += len(line)
            if size > MAX_HEADER:
                raise HttpError(400)
            if line in (b"\r\n", b"\n"):
                if not lines:
                    continue
                break
            lines.append(line.decode("latin-1").rstrip("\r\n"))
        parts = lines[0].split()
        if len(parts) != 3 or not parts[2].startswith("HTTP/1."):
            raise HttpError(400)
        headers = {}
        for line in lines[1:]:
            name, sep, value = line.partition(":")
            if not sep:
                raise HttpError(400)
            key = name.strip().lower()
            headers[key] = (headers[key] + ", " + value.strip()) if key in headers and key != "authorization" \
                else value.strip()
        return "\n".join(lines), parts[0], parts[1], headers

    def read_body(self, headers):
        if headers.get("expect", "").lower() == "100-continue":
            self.wfile.write(b"HTTP/1.1 100 Continue\r\n\r\n")
        if "chunked" in headers.get("transfer-encoding", "").lower():
            return self.read_chunked()
        length = headers.get("content-length")
        if length is None:
            return b""
        if not length.isdigit():
            raise HttpError(400)
        if int(length) > MAX_BODY:
            raise HttpError(413)
        data = self.rfile.read(int(length))
        if len(data) != int(length):
            raise ValueError("short body")
        return data

    def read_chunked(self):
        data = bytearray()
        while True:
            size_line = self.rfile.readline(1024).split(b";")[0].strip()
            size = int(size_line, 16)
            if size == 0:
                while self.rfile.readline(MAX_HEADER) not in (b"\r\n", b"\n", b""):
                    pass
                return bytes(data)
            if len(data) + size > MAX_BODY:
                raise HttpError(413)
            data += self.rfile.read(size)
            self.rfile.readline(3)

    def respond(self, method, target, headers, body, picked=None):
        server = self.server
        path = target.split("?", 1)[0]
        if path == "/dashsim/release":
            return self.release(method)
        if path == "/dashsim/held":
            return self.held(method)
        if path == "/dashsim/send-indication":
            return self.control(method, body)
        if path == "/dashsim/opaque-transfers":
            return self.transfers(method)
        if path == "/dashsim/subscriptions":
            return self.subscriptions(method)
        if path == "/dashsim/maker-requests":
            return self.maker_requests(method)
        if path == "/dashsim/faults":
            return self.switch_faults(method, body)
        if path == "/dashsim/reset":
            return self.reset(method)
        if path == "/dashsim/run-jobs":
            return self.run_jobs(method)
        if path == "/dashsim/instances":
            return self.instances(method, target)
        if path not in ("/wsman", "/wsman-anon/identify"):
            return 404, {}, b""
        if method != "POST":
            return 405, {"Allow": "POST"}, b""
        anonymous = path == "/wsman-anon/identify"
        if not anonymous:
            result = server.authenticator.check(method, target, headers.get("authorization"))
            if not result.ok:
                return 401, {"WWW-Authenticate": result.challenges}, b""
        ctype = headers.get("content-type", "").split(";")[0].strip().lower()
        if ctype not in ("application/soap+xml", "text/xml", "application/xml"):
            return 415, {}, b""
        if picked == "refuse":
            status, reply = server.system.refuse(body)
        else:
            status, reply = server.system.handle(body, anonymous, endless=picked == "endless",
                                                 unnamed=picked == "unnamed")
        return status, {"Content-Type": SOAP_TYPE}, reply

    def control(self, method, body):
        """Test hook: POST a JSON {"class": ..., "properties": {...}} (or nothing) to send an indication."""
        if method != "POST":
            return 405, {"Allow": "POST"}, b""
        try:
            spec = json.loads(body or b"{}")
            count = self.server.system.events.send_indication(spec.get("class"), spec.get("properties"))
        except (ValueError, AttributeError) as exc:
            return 400, {"Content-Type": "text/plain"}, str(exc).encode()
        return 200, {"Content-Type": "application/json"}, json.dumps({"queued": count}).encode()

    def transfers(self, method):
        """Test hook: GET the opaque data exports and imports received so far (nothing is sent or fetched)."""
        if method != "GET":
            return 405, {"Allow": "GET"}, b""
        with self.server.system.lock:
            done = list(self.server.system.opaque_transfers)
        return 200, {"Content-Type": "application/json"}, json.dumps(done).encode()
    def maker_requests(self, method):
        """Test hook: GET the maker's disk wipe and unown requests received so far."""
        if method != "GET":
            return 405, {"Allow": "GET"}, b""
        with self.server.system.repo.lock:
            done = list(self.server.system.maker_requests)
        return 200, {"Content-Type": "application/json"}, json.dumps(done).encode()

    def switch_faults(self, method, body):
        """Test hook: POST {"fault-on": [...], "misreply": [...], "drop-after": N, "hold-at": N, "lose-at": N,
        "refuse-at": N, "endless-at": N, "unnamed-at": N} in the command-line forms to replace both lists, the cut and
        the picked exchanges (a switch left out is emptied; the replies and requests are counted from the switch on), so
        one simulator serves a table of fault cases. The switch lets a held reply go, then waits until every connection
        opened before it has closed: a late reply to a client that stopped waiting, still being made, is neither the cut
        the switch sets nor a record among the exchanges that follow it in the log."""
        if method != "POST":
            return 405, {"Allow": "POST"}, b""
        try:
            spec = json.loads(body or b"{}")
            faults = [fault_switch(text) for text in spec.get("fault-on", [])]
            misreplies = [misreply_switch(text) for text in spec.get("misreply", [])]
            drop_after = spec.get("drop-after")
            if drop_after is not None and (not isinstance(drop_after, int) or drop_after < 0):
                raise ValueError("drop-after: a whole number of replies")
            picked = {}
            for name in ("hold-at", "lose-at", "refuse-at", "endless-at", "unnamed-at"):
                number = spec.get(name)
                if number is not None and (not isinstance(number, int) or number < 1 or number in picked):
                    raise ValueError("%s: the number of a request, 1 or more, not picked by another switch" % name)
                if number is not None:
                    picked[number] = name.partition("-")[0]
        except (ValueError, AttributeError, TypeError) as exc:
            return 400, {"Content-Type": "text/plain"}, str(exc).encode()
        self.server.faults.release()
        key = self.server.connection_key(self.client_address)
        if not self.server.faults.wait_for_earlier(key, SWITCH_WAIT_SECONDS):
            return 503, {"Content-Type": "text/plain"}, (
                "connections opened before the switch are still open after %d s" % SWITCH_WAIT_SECONDS).encode()
        config = self.server.system.config
        config.fault_on = faults
        config.misreply = misreplies
        self.server.faults.cut_after(drop_after, picked)
        return 200, {"Content-Type": "application/json"}, json.dumps(spec).encode()

    def reset(self, method):
        """Test hook: POST to put the simulator back as it started, in place of starting a new one for each case
        of a table: the system's state as its fixture has it (system.reset), the fault switches of the command line,
        an empty request log. As a fault switch does, it lets a held reply go and waits until every connection
        opened before it has closed, so no request of an earlier case is handled across it."""
        if method != "POST":
            return 405, {"Allow": "POST"}, b""
        self.server.faults.release()
        key = self.server.connection_key(self.client_address)
        if not self.server.faults.wait_for_earlier(key, SWITCH_WAIT_SECONDS):
            return 503, {"Content-Type": "text/plain"}, (
                "connections opened before the reset are still open after %d s" % SWITCH_WAIT_SECONDS).encode()
        self.server.system.reset()
        config = self.server.system.config
        config.fault_on, config.misreply = list(self.server.started_with[0]), list(self.server.started_with[1])
        self.server.faults.restart()
        self.server.log.restart()
        return 200, {"Content-Type": "application/json"}, b"{}"

    def run_jobs(self, method):
        """Test hook: POST to run every job still running to its end, once the connections opened before it have
        closed (a table reads the state a start left, as a controller leaves it once its jobs have run)."""
        if method != "POST":
            return 405, {"Allow": "POST"}, b""
        key = self.server.connection_key(self.client_address)
        if not self.server.faults.wait_for_earlier(key, SWITCH_WAIT_SECONDS):
            return 503, {"Content-Type": "text/plain"}, (
                "connections opened before it are still open after %d s" % SWITCH_WAIT_SECONDS).encode()
        self.server.system.run_jobs()
        return 200, {"Content-Type": "application/json"}, b"{}"

    def instances(self, method, target):
        """Test hook: GET ?class=NAME for the instances of the class as JSON, each {property: text}; reading them
        is no request of the system's (it runs no job and answers no consent)."""
        if method != "GET":
            return 405, {"Allow": "GET"}, b""
        query = urllib.parse.parse_qs(target.partition("?")[2])
        found = self.server.system.instances_of(query.get("class", [""])[0])
        if found is None:
            return 404, {"Content-Type": "text/plain"}, b"no such class"
        return 200, {"Content-Type": "application/json"}, json.dumps(found).encode()

    def release(self, method):
        """Test hook: POST to send the reply hold-at holds back (and hold none after it until the next switch)."""
        if method != "POST":
            return 405, {"Allow": "POST"}, b""
        self.server.faults.release()
        return 200, {"Content-Type": "application/json"}, b"{}"

    def held(self, method):
        """Test hook: GET {"held": whether a reply is held now, "count": the requests since the switch}."""
        if method != "GET":
            return 405, {"Allow": "GET"}, b""
        return 200, {"Content-Type": "application/json"}, json.dumps(self.server.faults.held()).encode()

    def subscriptions(self, method):
        """Test hook: GET the active subscriptions as JSON (identifier, notifyTo, expiresIn seconds)."""
        if method != "GET":
            return 405, {"Allow": "GET"}, b""
        listing = self.server.system.events.listing()
        return 200, {"Content-Type": "application/json"}, json.dumps(listing).encode()

    def head(self, status, extra, body, close):
        lines = ["HTTP/1.1 %d %s" % (status, REASONS.get(status, "Error")), "Server: dashsim",
                 "Content-Length: %d" % len(body)]
        for name, value in extra.items():
            for v in (value if isinstance(value, list) else [value]):
                lines.append("%s: %s" % (name, v))
        if close:
            lines.append("Connection: close")
        return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")

    def send(self, status, extra, body, close):
        try:
            self.wfile.write(self.head(status, extra, body, close) + body)
        except OSError:
            pass
