#!/usr/bin/env python3
"""A stand-in for the web portal that launches the viewer: HTTPS on loopback,
recording every request it gets (the token refreshes and the exit POST) as
one JSON line each in the record file.

It makes its own test CA with openssl in the work folder and serves four
listeners on free ports of 127.0.0.1:
  trusted     a certificate for "localhost" signed by the test CA
  other       the same certificate on another port (another origin)
  selfsigned  a self-signed certificate for "localhost"
  plain       plain HTTP
and prints one JSON line: {"trusted": port, "other": port, "selfsigned": port,
"plain": port, "ca": path of the CA certificate}.

The refresh path (/api/viewer_token/refresh) answers {"jwt": "refreshed-" +
the token it got}; a token of the form "reply=<JSON text>" is answered with
that text instead, so a caller chooses each reply through the token it sends.
Every other POST is answered {"status": "ok"}; a path ending in /fail gets 500.
"""
import argparse
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading


def openssl(*args, cwd):
    subprocess.run(["openssl"] + list(args), cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_certificates(folder):
    """ca.pem, server.pem (localhost, by the CA) and selfsigned.pem, each with its key."""
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
            "-subj", "/CN=Portal test CA", "-keyout", "ca.key", "-out", "ca.pem",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign",
            cwd=folder)
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=localhost",
            "-keyout", "server.key", "-out", "server.csr", cwd=folder)
    with open(os.path.join(folder, "server.ext"), "w") as f:
        f.write("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-extfile", "server.ext", "-out", "server.pem", cwd=folder)
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
            "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
            "-keyout", "selfsigned.key", "-out", "selfsigned.pem", cwd=folder)


class Recorder:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.file = open(path, "a")

    def write(self, entry):
        with self.lock:
            self.file.write(json.dumps(entry) + "\n")
            self.file.flush()


def handler_for(listener, recorder):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("utf-8", "replace")
            path, _, query = self.path.partition("?")
            recorder.write({"listener": listener, "path": path, "query": query, "body": body,
                            "authorization": self.headers.get("Authorization"),
                            "content_type": self.headers.get("Content-Type")})
            status, reply = 200, json.dumps({"status": "ok"})
            if path.endswith("/api/viewer_token/refresh"):
                try:
                    token = json.loads(body).get("jwt", "")
                except ValueError:
                    token = ""
                reply = token[len("reply="):] if token.startswith("reply=") else json.dumps(
                    {"jwt": "refreshed-" + token})
            elif path.endswith("/fail"):
                status = 500
            data = reply.encode()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    return Handler


def serve(listener, certificate, key, recorder):
    """HTTPS with the certificate, or plain HTTP when there is none."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(listener, recorder))
    if certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--workdir", required=True, help="folder of the test CA and certificates")
    parser.add_argument("--record", required=True, help="JSON-lines file of the requests received")
    args = parser.parse_args()
    folder = os.path.abspath(args.workdir)
    if not os.path.exists(os.path.join(folder, "server.pem")):
        make_certificates(folder)
    recorder = Recorder(args.record)
    ports = {
        "trusted": serve("trusted", os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"), recorder),
        "other": serve("other", os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"), recorder),
        "selfsigned": serve("selfsigned", os.path.join(folder, "selfsigned.pem"),
                            os.path.join(folder, "selfsigned.key"), recorder),
        "plain": serve("plain", None, None, recorder),
    }
    ports["ca"] = os.path.join(folder, "ca.pem")
    print(json.dumps(ports), flush=True)
    # Serve until the caller closes standard input or ends the process.
    sys.stdin.read()


if __name__ == "__main__":
    main()
