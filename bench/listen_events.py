#!/usr/bin/env python3
"""Indications per second that `vantrel listenevents` receives and prints to a
file over loopback: 4 sender processes POST a WS-Management event each,
one connection per event as managed systems send them, and wait for every
reply; the viewer's output (redirected to a file) must then hold every alert.

Usage: bench/listen_events.py BUILD_DIR [EVENTS_PER_SENDER]   (for example build-release 5000)"""
import multiprocessing
import os
import socket
import subprocess
import sys
import tempfile
import time

SENDERS = 4
RULE = b"-" * 80 + b"\n"
EVENT = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" '
         'xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" '
         'xmlns:wsman="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd">'
         '<s:Header><wsa:To>http://127.0.0.1/eventsink</wsa:To>'
         '<wsa:Action>http://schemas.dmtf.org/wbem/wsman/1/wsman/Event</wsa:Action>'
         '<wsa:MessageID>uuid:%08d</wsa:MessageID><wsman:AckRequested/></s:Header>'
         '<s:Body><p:CIM_AlertIndication xmlns:p="http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_AlertIndication">'
         '<p:AlertType>2</p:AlertType><p:PerceivedSeverity>6</p:PerceivedSeverity>'
         '<p:MessageID>PLAT0002</p:MessageID><p:SystemName>bench-%d</p:SystemName>'
         '<p:IndicationIdentifier>bench:%d:%d</p:IndicationIdentifier>'
         '</p:CIM_AlertIndication></s:Body></s:Envelope>')


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_reply(s):
    """The reply read to the end its Content-Length gives: the sink keeps the
    connection open for the next request, so its close never comes."""
    reply = b""
    while b"\r\n\r\n" not in reply:
        chunk = s.recv(65536)
        if not chunk:
            return reply
        reply += chunk
    head, _, body = reply.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = s.recv(65536)
        if not chunk:
            break
        body += chunk
    return head + b"\r\n\r\n" + body


def send(port, sender, count, failures):
    for n in range(count):
        body = (EVENT % (n, sender, sender, n)).encode()
        head = ("POST /eventsink HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Content-Type: application/soap+xml;charset=UTF-8\r\nContent-Length: %d\r\n\r\n" % len(body))
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
                s.sendall(head.encode() + body)
                reply = read_reply(s)
        except OSError:
            reply = b""
        if not reply.startswith(b"HTTP/1.1 200 OK\r\n") or b"/wsman/Ack</" not in reply:
            with failures.get_lock():
                failures.value += 1


def printed(path):
    with open(path, "rb") as f:
        return f.read().count(RULE)


def main():
    stage = os.path.abspath(os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "stage"))
    per_sender = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    total = per_sender * SENDERS
    port = free_port()
    out = tempfile.NamedTemporaryFile(suffix=".txt", delete=False)
    env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
    viewer = subprocess.Popen([os.path.join(stage, "bin", "vantrel"), "-p", str(port), "listenevents"],
                              stdin=subprocess.PIPE, stdout=out, stderr=subprocess.DEVNULL, env=env,
                              cwd=os.path.join(stage, "bin"))
    viewer.stdin.write(b"\n")
    viewer.stdin.flush()
    for _ in range(500):
        try:
            socket.create_connection(("127.0.0.1", port)).close()
            break
        except OSError:
            time.sleep(0.01)
    failures = multiprocessing.Value("i", 0)
    senders = [multiprocessing.Process(target=send, args=(port, i, per_sender, failures)) for i in range(SENDERS)]
    start = time.monotonic()
    for p in senders:
        p.start()
    for p in senders:
        p.join()
    while printed(out.name) < total and time.monotonic() - start < 600:
        time.sleep(0.01)
    elapsed = time.monotonic() - start
    shown = printed(out.name)
    viewer.stdin.write(b"q\n")
    viewer.stdin.close()
    viewer.wait(timeout=30)
    os.unlink(out.name)
    print("%d senders x %d events: %d acknowledged, %d printed, %d failed, %.2f s, %.0f events/s"
          % (SENDERS, per_sender, total - failures.value, shown, failures.value, elapsed, shown / elapsed))
    if shown != total or failures.value:
        sys.exit(1)


if __name__ == "__main__":
    main()
