"""The relay server's alert side, as the tests play it behind stunnel (which
checks the client certificates): an alert server registers an endpoint name
with "GET /alerts/<name>" and "Upgrade: vesk-alerts" and is answered 101; a
sender asks for "CONNECT <name>:<port>", and its connection is joined to one
waiting registration of that name, which first receives the sender's CONNECT
(the alert server's answer to it reaches the sender as the proxy's answer)."""
import re
import socket
import threading

HEAD_END = b"\r\n\r\n"
REGISTRATION = re.compile(rb"GET /alerts/(\S+) HTTP/1\.1\r\n(?:.*\r\n)*?Upgrade: vesk-alerts\r\n", re.I)
CONNECT = re.compile(rb"CONNECT (\S+):(\d+) HTTP/1\.[01]\r\n")


def read_head(conn):
    """The head up to and with the blank line, and what came behind it."""
    data = b""
    while HEAD_END not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None, b""
        data += chunk
    head, _, rest = data.partition(HEAD_END)
    return head + HEAD_END, rest


def pump(source, target):
    try:
        while True:
            data = source.recv(16384)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    for conn in (source, target):
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class AlertRendezvous:
    """Plain TCP on loopback; `port` is where stunnel forwards to."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.changed = threading.Condition()
        self.waiting = {}
        self.registrations = []
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    def wait_registered(self, name, count=1, timeout=20):
        """Whether `name` was registered `count` times within `timeout` seconds."""
        with self.changed:
            return self.changed.wait_for(lambda: self.registrations.count(name) >= count, timeout)

    def close(self):
        self.listener.close()
        for conn in self.connections:
            conn.close()

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(conn)
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        head, rest = read_head(conn)
        if head is None:
            return
        registration, connect = REGISTRATION.match(head), CONNECT.match(head)
        if registration:
            conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: vesk-alerts\r\nConnection: Upgrade\r\n\r\n")
            name = registration.group(1).decode()
            with self.changed:
                self.waiting.setdefault(name, []).append(conn)
                self.registrations.append(name)
                self.changed.notify_all()
        elif connect:
            name = connect.group(1).decode()
            with self.changed:
                self.changed.wait_for(lambda: self.waiting.get(name), 10)
                endpoint = self.waiting[name].pop(0) if self.waiting.get(name) else None
            if endpoint is None:
                conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                conn.close()
                return
            endpoint.sendall(head + rest)
            threading.Thread(target=pump, args=(endpoint, conn), daemon=True).start()
            pump(conn, endpoint)
        else:
            conn.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
            conn.close()
