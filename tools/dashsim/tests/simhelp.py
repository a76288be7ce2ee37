"""Test helpers: start the simulator on a free port, and a small WS-Management client with Digest auth."""

import base64
import contextlib
import hashlib
import http.client
import os
import re
import signal
import ssl
import subprocess
import sys
import uuid
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SIM_DIR = os.path.dirname(HERE)
DASHSIM = os.path.join(SIM_DIR, "dashsim.py")
FIXTURE = os.path.join(SIM_DIR, "fixtures", "desktop.json")
BASE = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
NS = {"s": "http://www.w3.org/2003/05/soap-envelope", "wsa": "http://schemas.xmlsoap.org/ws/2004/08/addressing",
      "wsman": "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd",
      "wsen": "http://schemas.xmlsoap.org/ws/2004/09/enumeration",
      "wse": "http://schemas.xmlsoap.org/ws/2004/08/eventing",
      "wsmb": "http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd",
      "wsmid": "http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd",
      "xsi": "http://www.w3.org/2001/XMLSchema-instance"}
ANON = NS["wsa"] + "/role/anonymous"
USER, PASSWORD = "admin", "s3cret!"


class Sim:
    def __init__(self, proc, port, lines):
        self.proc = proc
        self.port = port
        self.lines = lines


@contextlib.contextmanager
def simulator(*args, auth=("--auth", "digest", "--user", USER, "--password", PASSWORD), fixture=FIXTURE):
    cmd = [sys.executable, DASHSIM, "--fixture", fixture, "--port", "0"] + list(auth) + list(args)
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    lines = []
    try:
        while True:
            line = proc.stdout.readline()
            if not line:
                raise RuntimeError("simulator ended: " + proc.stderr.read())
            lines.append(line.strip())
            if line.startswith("listening on "):
                break
        yield Sim(proc, int(line.split()[2]), lines)
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            code = proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise
        proc.stdout.close()
        proc.stderr.close()
        if code != 0:
            raise AssertionError("simulator exited with %d" % code)


def digest_header(challenge, method, uri, user, password, nc=1, algorithm_param=True):
    p = dict(re.findall(r'(\w+)="?([^",]*)"?', challenge))
    alg = p.get("algorithm", "MD5")
    h = hashlib.sha256 if alg.upper().startswith("SHA-256") else hashlib.md5

    def hx(*parts):
        return h(":".join(parts).encode()).hexdigest()
    cnonce = uuid.uuid4().hex
    ha1 = hx(user, p["realm"], password)
    ncs = "%08x" % nc
    resp = hx(ha1, p["nonce"], ncs, cnonce, "auth", hx(method, uri))
    out = ('Digest username="%s", realm="%s", nonce="%s", uri="%s", cnonce="%s", nc=%s, qop=auth, '
           'response="%s", opaque="%s"' % (user, p["realm"], p["nonce"], uri, cnonce, ncs, resp, p.get("opaque", "")))
    return out + (", algorithm=" + alg if algorithm_param else "")


class Client:
    """One keep-alive connection; answers a Digest challenge (the first offered, or the one of `algorithm`)."""

    def __init__(self, port, user=USER, password=PASSWORD, algorithm=None, tls_context=None, basic=False):
        if tls_context is not None:
            self.conn = http.client.HTTPSConnection("127.0.0.1", port, context=tls_context, timeout=10)
        else:
            self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        self.user, self.password, self.algorithm, self.basic = user, password, algorithm, basic
        self.challenge = None
        self.nc = 0
        self.last_status = None

    def post(self, body, path="/wsman"):
        headers = {"Content-Type": "application/soap+xml;charset=UTF-8"}
        for _ in range(2):
            if self.basic:
                token = base64.b64encode(("%s:%s" % (self.user, self.password)).encode()).decode()
                headers["Authorization"] = "Basic " + token
            elif self.challenge:
                self.nc += 1
                headers["Authorization"] = digest_header(self.challenge, "POST", path, self.user, self.password,
                                                         self.nc)
            self.conn.request("POST", path, body, headers)
            resp = self.conn.getresponse()
            data = resp.read()
            self.last_status = resp.status
            if resp.status != 401 or self.basic:
                return resp.status, data
            challenges = [v for k, v in resp.getheaders() if k.lower() == "www-authenticate"]
            chosen = [c for c in challenges if self.algorithm is None or
                      re.search(r"algorithm=%s(,|$)" % re.escape(self.algorithm), c)]
            if not chosen:
                return resp.status, data
            self.challenge, self.nc = chosen[0], 0
        return resp.status, data

    def call(self, body, path="/wsman"):
        status, data = self.post(body, path)
        return status, ET.fromstring(data) if data else None

    def close(self):
        self.conn.close()


def once(port, body, path="/wsman", parse=False, **kw):
    """One request on a connection of its own; returns (status, bytes) or (status, parsed root)."""
    client = Client(port, **kw)
    try:
        return client.call(body, path) if parse else client.post(body, path)
    finally:
        client.close()


def envelope(action, uri, body="", selectors=None, namespace=None, headers="", message_id=None):
    sels = list((selectors or {}).items())
    if namespace is not None:
        sels.append(("__cimnamespace", namespace))
    sel_xml = ""
    if sels:
        sel_xml = "<wsman:SelectorSet>%s</wsman:SelectorSet>" % "".join(
            '<wsman:Selector Name="%s">%s</wsman:Selector>' % (k, v) for k, v in sels)
    return ('<s:Envelope xmlns:s="%(s)s" xmlns:wsa="%(wsa)s" xmlns:wsman="%(wsman)s" xmlns:wsen="%(wsen)s" '
            'xmlns:wse="%(wse)s" xmlns:wsmb="%(wsmb)s" xmlns:xsi="%(xsi)s"><s:Header>'
            '<wsa:To>http://127.0.0.1/wsman</wsa:To><wsman:ResourceURI>%(uri)s</wsman:ResourceURI>'
            '<wsa:ReplyTo><wsa:Address>%(anon)s</wsa:Address></wsa:ReplyTo><wsa:Action>%(action)s</wsa:Action>'
            '<wsa:MessageID>%(mid)s</wsa:MessageID>%(sels)s%(headers)s</s:Header><s:Body>%(body)s</s:Body>'
            '</s:Envelope>' % dict(NS, uri=uri, anon=ANON, action=action, sels=sel_xml, body=body,
                                   headers=headers, mid=message_id or "uuid:" + str(uuid.uuid4()))).encode()


IDENTIFY = ('<s:Envelope xmlns:s="%(s)s" xmlns:wsmid="%(wsmid)s"><s:Header/><s:Body><wsmid:Identify/></s:Body>'
            '</s:Envelope>' % NS).encode()
TRANSFER = "http://schemas.xmlsoap.org/ws/2004/09/transfer/"
ENUM = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/"
EVENT = "http://schemas.xmlsoap.org/ws/2004/08/eventing/"


def get(uri, selectors, namespace=None):
    return envelope(TRANSFER + "Get", uri, "", selectors, namespace)


def enumerate_body(mode=None, optimize=False, max_elements=None, filter_xml=""):
    parts = ["<wsen:Enumerate>"]
    if mode:
        parts.append("<wsman:EnumerationMode>%s</wsman:EnumerationMode>" % mode)
    if optimize:
        parts.append("<wsman:OptimizeEnumeration/>")
    if max_elements:
        parts.append("<wsman:MaxElements>%d</wsman:MaxElements>" % max_elements)
    parts.append(filter_xml + "</wsen:Enumerate>")
    return "".join(parts)


def epr_xml(uri, selectors, namespace=None, tag="wsa:EndpointReference"):
    sels = list(selectors.items()) + ([("__cimnamespace", namespace)] if namespace else [])
    inner = "".join('<wsman:Selector Name="%s">%s</wsman:Selector>' % kv for kv in sels)
    return ("<%s><wsa:Address>%s</wsa:Address><wsa:ReferenceParameters><wsman:ResourceURI>%s</wsman:ResourceURI>"
            "<wsman:SelectorSet>%s</wsman:SelectorSet></wsa:ReferenceParameters></%s>" % (tag, ANON, uri, inner,
                                                                                        tag.split()[0]))


def fault_subcode(root):
    node = root.find(".//s:Fault/s:Code/s:Subcode/s:Value", NS)
    return None if node is None else node.text


def unverified_tls():
    ctx = ssl.create_default_context()
    ctx.check_hostname = False
    ctx.verify_mode = ssl.CERT_NONE
    return ctx
