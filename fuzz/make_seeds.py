#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target: OUT/<target>/<name>.

Seeds come from the tests (their raw-string literals and golden files) and
from structured forms written here, so that the first runs already reach the
deep branches of each reader: the simulator's replies alone cover little.
Usage: make_seeds.py OUT
"""
import base64
import hashlib
import pathlib
import re
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
RAW = re.compile(r'R"\((.*?)\)"', re.S)

ENV = ("<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'"
       " xmlns:wsa='http://schemas.xmlsoap.org/ws/2004/08/addressing'"
       " xmlns:wsman='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'"
       " xmlns:wsen='http://schemas.xmlsoap.org/ws/2004/09/enumeration'"
       " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
       "<s:Header><wsa:Action>A</wsa:Action><wsa:RelatesTo>uuid:1</wsa:RelatesTo></s:Header>"
       "<s:Body>%s</s:Body></s:Envelope>")
CIM = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
SEP = "<!--next reply-->"


def raw_strings(*paths):
    for path in paths:
        yield from RAW.findall((ROOT / path).read_text())


def epr(cls, selectors, tag="wsa:EndpointReference"):
    sels = "".join("<wsman:Selector Name='%s'>%s</wsman:Selector>" % kv for kv in selectors)
    return ("<%s><wsa:Address>http://host/wsman</wsa:Address><wsa:ReferenceParameters>"
            "<wsman:ResourceURI>%s%s</wsman:ResourceURI><wsman:SelectorSet>%s</wsman:SelectorSet>"
            "</wsa:ReferenceParameters></%s>" % (tag, CIM, cls, sels, tag.split(" ")[0]))


def instance(cls, props):
    inner = "".join("<p:%s>%s</p:%s>" % (n, v, n) for n, v in props)
    return "<p:%s xmlns:p='%s%s'>%s</p:%s>" % (cls, CIM, cls, inner, cls)


def wsman_replies():
    proc = instance("CIM_Processor", [("DeviceID", "CPU 0"), ("OperationalStatus", "2"),
                                      ("OperationalStatus", "5"), ("ElementName", "")])
    nil = instance("CIM_Fan", [("DeviceID", "F1")]).replace(
        "</p:CIM_Fan>", "<p:Speed xsi:nil='true'/><p:Owner>%s</p:Owner></p:CIM_Fan>"
        % epr("CIM_ComputerSystem", [("Name", "Host")]).replace("wsa:EndpointReference", "wsa:X", 1)
        .replace("</wsa:EndpointReference>", "</wsa:X>"))
    item = "<wsman:Item>%s%s</wsman:Item>" % (proc, epr("CIM_Processor", [("DeviceID", "CPU 0")]))
    # More than 16 children: read as distinct names first, and again the
    # general way once a name repeats.
    wide_props = [("P%d" % i, str(i)) for i in range(24)]
    wide = instance("CIM_Wide", wide_props + [("Nil", "")]).replace("<p:Nil></p:Nil>", "<p:Nil xsi:nil='true'/>")
    wide_repeat = instance("CIM_Wide", wide_props + [("P3", "again")])
    wide_items = "".join("<wsman:Item>%s%s</wsman:Item>" % (body, epr("CIM_Wide", [("Id", "1")]))
                         for body in (wide, wide_repeat))
    nested = epr("CIM_SystemDevice", [("GroupComponent", epr("CIM_ComputerSystem", [("Name", "Host")])),
                                      ("PartComponent", epr("CIM_Processor", [("DeviceID", "CPU 0")]))])
    replies = {
        "enumerate-items": "<wsen:EnumerateResponse><wsen:EnumerationContext>c1</wsen:EnumerationContext>"
                           "<wsman:Items>%s%s</wsman:Items><wsman:EndOfSequence/></wsen:EnumerateResponse>"
                           % (item, item),
        "enumerate-bare-items": "<wsen:EnumerateResponse><wsman:Items>%s%s</wsman:Items>"
                                "<wsman:EndOfSequence/></wsen:EnumerateResponse>" % (proc, nil),
        "enumerate-context": "<wsen:EnumerateResponse><wsen:EnumerationContext>c1</wsen:EnumerationContext>"
                             "</wsen:EnumerateResponse>",
        "pull-items": "<wsen:PullResponse><wsen:EnumerationContext>c2</wsen:EnumerationContext>"
                      "<wsen:Items>%s</wsen:Items></wsen:PullResponse>" % item,
        "pull-end": "<wsen:PullResponse><wsen:Items>%s</wsen:Items><wsen:EndOfSequence/></wsen:PullResponse>"
                    % item,
        "pull-wide": "<wsen:PullResponse><wsen:Items>%s</wsen:Items><wsen:EndOfSequence/></wsen:PullResponse>"
                     % wide_items,
        "pull-epr": "<wsen:PullResponse><wsen:Items>%s</wsen:Items><wsen:EndOfSequence/></wsen:PullResponse>"
                    % nested,
        "get": proc,
        "get-nil": nil,
        "method-output": "<p:RequestStateChange_OUTPUT xmlns:p='%sCIM_PowerManagementService'>"
                         "<p:ReturnValue>4096</p:ReturnValue><p:Job>%s</p:Job>"
                         "<p:Embedded>%s</p:Embedded></p:RequestStateChange_OUTPUT>"
                         % (CIM, epr("CIM_ConcreteJob", [("InstanceID", "j1")]).replace(
                             "wsa:EndpointReference", "wsa:J"), proc),
        "fault": "<s:Fault><s:Code><s:Value>s:Sender</s:Value><s:Subcode><s:Value>wsman:InvalidSelectors"
                 "</s:Value></s:Subcode></s:Code><s:Reason><s:Text xml:lang='en'>bad</s:Text></s:Reason>"
                 "<s:Detail><wsman:FaultDetail>x</wsman:FaultDetail></s:Detail></s:Fault>",
        "fault-own-prefix": "<s:Fault><s:Code><s:Value>s:Receiver</s:Value><s:Subcode>"
                            "<s:Value xmlns:e='http://schemas.xmlsoap.org/ws/2004/09/enumeration'>"
                            "e:InvalidEnumerationContext</s:Value></s:Subcode></s:Code></s:Fault>",
        "subscribe": "<wse:SubscribeResponse xmlns:wse='http://schemas.xmlsoap.org/ws/2004/08/eventing'>"
                     "<wse:SubscriptionManager>%s</wse:SubscriptionManager><wse:Expires>PT60S</wse:Expires>"
                     "</wse:SubscribeResponse>" % epr("CIM_IndicationSubscription", [("Id", "1")]).replace(
                         "wsa:EndpointReference", "wsa:M"),
    }
    seeds = {name: ENV % body for name, body in replies.items()}
    seeds["enumerate-then-pull"] = seeds["enumerate-context"] + SEP + seeds["pull-items"] + SEP + seeds["pull-end"]
    seeds["fault-then-items"] = seeds["fault"] + SEP + seeds["enumerate-items"]
    for i, text in enumerate(raw_strings("tests/unit/wsman/soap/ReplyReaderTest.cpp")):
        if text.lstrip().startswith("<"):
            seeds["test-%d" % i] = text
    for path in sorted((ROOT / "tests/unit/wsman/soap/golden").glob("*.xml")):
        seeds["golden-" + path.stem] = path.read_text()
    # One seed per operation for the richest forms; one for the rest.
    out = {}
    for name, text in seeds.items():
        ops = range(7) if name in ("enumerate-then-pull", "enumerate-items", "method-output", "get",
                                  "pull-wide") else [0]
        for op in ops:
            out["%s-op%d" % (name, op)] = bytes([op]) + text.encode()
    return out


def http_replies():
    body = (ENV % instance("CIM_Processor", [("DeviceID", "CPU 0")])).encode()
    chunks = b"".join(b"%x\r\n%s\r\n" % (len(body[i:i + 50]), body[i:i + 50]) for i in range(0, len(body), 50))
    forms = {
        "length": b"HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml;charset=UTF-8\r\n"
                  b"Content-Length: %d\r\n\r\n%s" % (len(body), body),
        "chunked": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + b"0\r\n\r\n",
        "chunked-ext-trailer": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X\r\n\r\n"
                               b"5;ext=1\r\nhello\r\n0\r\nX: y\r\n\r\n",
        "close-delimited": b"HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" + body,
        "zero-byte": b"HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n<a>\0</a>",
        "digest": b"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n"
                  b"WWW-Authenticate: Digest realm=\"Digest:1\", nonce=\"abc\", qop=\"auth\", algorithm=SHA-256\r\n"
                  b"WWW-Authenticate: Digest realm=\"Digest:1\", nonce=\"abc\", qop=\"auth\", algorithm=MD5\r\n\r\n",
        "negotiate": b"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Negotiate\r\nConnection: close\r\n"
                     b"Content-Length: 0\r\n\r\n",
        "fault-500": b"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 12\r\n\r\n<s:Fault/>\r\n",
    }
    return {"%s-step%d" % (n, s): bytes([s]) + t for n, t in forms.items() for s in (0, 1, 7)}


def challenges():
    seeds = {}
    for i, text in enumerate(raw_strings("tests/unit/wsman/transport/HttpAuthDigestTest.cpp")):
        if "realm" in text:
            seeds["test-%d" % i] = text
    seeds["two"] = 'Digest realm="r", nonce="n1", qop="auth-int, auth"\nDigest realm="r", nonce="n2", qop=auth'
    seeds["escaped"] = 'Digest realm="a\\"b", nonce=n, opaque="", algorithm=sha-256, qop="auth"'
    seeds["negotiate"] = "Negotiate YIIBhwYGKwYBBQUC"
    return {k: v.encode() for k, v in seeds.items()}


def json_inputs():
    seeds = {"test-%d" % i: t for i, t in enumerate(raw_strings("tests/unit/core/JsonInputTest.cpp"))
             if t.lstrip().startswith("{")}
    seeds["batch"] = ('{"concurrency":2,"Commands":["enumerate","processor"],"C":1,"t":"processor",'
                      '"batch":[{"h":"a","u":"x","P":"y"},{"h":"b","Commands":["version"],"p":["623","664"]}]}')
    seeds["full"] = ('{"h":"10.0.0.5","u":"admin","P":"pw","S":["https"],"p":["664"],"a":"digest","T":30,'
                     '"IsVerbose":1,"C":true,"Commands":["show"],"H":["a","b"],"cert":"","key":""}')
    return {k: v.encode() for k, v in seeds.items()}


def registry_texts():
    return {
        "staged": b"Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\Vantrel 9.0]\n"
                  b"\"InstallationPath\"=\"/opt/vantrel/\"\n",
        "test": b"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\Vantrel 9.0]\r\n"
                b"\"InstallationPath\"=\"C:\\\\Program Files\\\\Vantrel\\\\\"\r\n\"Quoted\"=\"say \\\"hi\\\"\"\r\n"
                b"\"Broken\"=\"no end\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Ignored\"=\"x\"\r\n",
    }


def class_keys():
    return {"keys": b"CIM_Processor : CreationClassName, DeviceID, SystemCreationClassName, SystemName\n"
                    b"CIM_ComputerSystem:Name,CreationClassName\r\n\nbroken line\nCIM_Fan : \n"}


def socks5_replies():
    return {
        "ipv4": bytes([5, 0, 5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90]),
        "domain": bytes([5, 0, 5, 0, 0, 3, 9]) + b"localhost" + bytes([2, 0x6f]),
        "ipv6": bytes([5, 0, 5, 0, 0, 4]) + bytes(15) + bytes([1, 0, 80]),
        "refused": bytes([5, 0, 5, 5, 0, 1, 0, 0, 0, 0, 0, 0]),
        "no-method": bytes([5, 0xff]),
        "request-domain": bytes([3]) + b"host.example",
    }


def connect_replies():
    return {
        "ok": b"HTTP/1.1 200 Connection established\r\n\r\n",
        "ok-early": b"HTTP/1.1 200 OK\r\nProxy-Agent: x\r\n\r\n\x16\x03\x01early",
        "forbidden": b"HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
        "odd": b"HTTP/1.1 20x\r\n\r\n",
    }


def alert_handovers():
    return {
        "registered": b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: vesk-alerts\r\nConnection: Upgrade\r\n\r\n",
        "handover": b"CONNECT desk-alerts:8080 HTTP/1.1\r\nHost: desk-alerts:8080\r\n\r\nPOST /eventsink HTTP/1.1",
        "ipv6": b"CONNECT [fe80::1]:65535 HTTP/1.0\r\n\r\n",
        "refused": b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
    }


def device_lists():
    return {"list": b'["dev-1.example", "10.0.0.5", "[fe80::1]", 5, "bad name", ""]', "empty": b"[]",
            "object": b'{"devices": []}'}


def rmcp_pongs():
    pong = bytes([6, 0, 0xff, 6, 0, 0, 0x11, 0xbe, 0x40, 0, 0, 0x10]) + bytes([0, 0, 0x11, 0xbe, 0, 0, 0, 0, 0x81, 0x20, 0, 0, 0, 0, 0, 0])
    return {"dash": pong, "no-dash": pong[:21] + bytes([0]) + pong[22:], "short": pong[:27], "ack": bytes([6, 0, 0, 0x86]),
            "other-enterprise": pong[:7] + bytes([0xbf]) + pong[8:], "ping-type": pong[:8] + bytes([0x80]) + pong[9:]}


def date_times():
    return {"cim": b"20240131235959.123456+060", "interval": b"00000001020304.000000:000",
            "xs": b"2026-12-14T19:56:02Z", "offset": b"2024-01-31T23:59:59.1234567-05:30",
            "duration": b"P1DT2H3M4.5S", "odd": b"P99999999999DT"}


def video_records(name):
    """The payloads of a committed test stream (tools/rfbserver/make_video_streams.py, 32 x 32)."""
    data = (ROOT / "fuzz" / "seeds" / "video" / name).read_bytes()
    records, pos = [], 0
    while pos + 4 <= len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        records.append(data[pos + 4:pos + 4 + length])
        pos += 4 + length
    return records


def video_rectangles(name):
    """Each payload in its 32 x 32 rectangle at 32 bits per pixel, one in a wider one at 16, and
    the key frame with the next payload in one."""
    records = video_records(name)
    seeds = {"p%d" % index: bytes((31, 31, 0)) + record for index, record in enumerate(records)}
    seeds["wide16"] = bytes((47, 20, 1)) + records[0]
    seeds["two"] = bytes((31, 31, 0)) + records[0] + records[1]
    return seeds


def obu_streams():
    records = video_records("av1-32x32.records")
    seeds = {"u%d" % index: b"\x00" + record for index, record in enumerate(records)}
    seeds["all"] = b"\x00" + b"".join(records)
    seeds["probed"] = b"\x01" + records[0]
    return seeds


def rfb_u16(v):
    return v.to_bytes(2, "big")


def rfb_u32(v):
    return v.to_bytes(4, "big")


XRGB = bytes([32, 24, 0, 1]) + rfb_u16(255) * 3 + bytes([16, 8, 0, 0, 0, 0])


def rfb_rect(x, y, w, h, encoding, data):
    extra = b"\xaa\xbb\xcc\xdd" if encoding == 50 else b""
    return rfb_u16(x) + rfb_u16(y) + rfb_u16(w) + rfb_u16(h) + encoding.to_bytes(4, "big", signed=True) + \
        rfb_u32(len(data)) + extra + data


def rfb_lz4_literals(data):
    """An LZ4 block of literals only (no library needed)."""
    n = len(data)
    out = bytes([min(n, 15) << 4])
    if n >= 15:
        rest = n - 15
        out += b"\xff" * (rest // 255) + bytes([rest % 255])
    return out + data


def rfb_lzo_literals(data):
    """An LZO1X stream of one literal run (at most 238 bytes) and its end marker."""
    return bytes([17 + len(data)]) + data + b"\x11\x00\x00"


def rfb_sessions():
    pixels = bytes(range(64))
    name = b"LZ4#kvm 192.0.2.1"
    init = rfb_u16(8) + rfb_u16(4) + XRGB + rfb_u32(len(name)) + name
    h38 = b"RFB 003.008\n" + b"\x02\x02\x01" + rfb_u32(0) + init
    update = b"\x00\x00" + rfb_u16(3) + rfb_rect(0, 0, 4, 4, 0, pixels) + rfb_rect(4, 0, 4, 4, 9, rfb_lz4_literals(pixels)) + \
        rfb_rect(0, 0, 8, 4, 50, b"\x12\x00\x0a\x0b")
    others = b"\xbd\x01\x00\x00" + b"\x01\x00\x00\x00\x00\x01" + b"\x7f" * 6 + b"\x03\x00\x00\x00" + rfb_u32(2) + b"hi" + \
        b"\x02" + b"\xbb\x00\x00\x00" + XRGB + rfb_u16(6) + rfb_u16(2) + b"\x00\x00" + rfb_u16(1) + rfb_rect(0, 0, 2, 2, 0, b"")
    return {"session-3.8": b"\x00" + h38 + update + others,
            "session-3.3-pieces": b"\x02" + b"RFB 003.003\n" + rfb_u32(1) + init.replace(b"LZ4#", b"LZO#") +
            b"\x00\x00" + rfb_u16(1) + rfb_rect(0, 0, 4, 4, 9, rfb_lzo_literals(pixels)),
            "session-3.7": b"\x05" + b"RFB 003.007\n" + b"\x01\x01" + init + others,
            "security-failure": b"\x00" + b"RFB 003.008\n\x00" + rfb_u32(6) + b"denied"}


def rfb_rectangles():
    pixels = bytes((i * 37) & 0xFF for i in range(8 * 4 * 4))
    return {"raw-xrgb": bytes([0, 0, 7, 0]) + pixels, "raw-565-be": bytes([0, 0x83, 7, 0]) + pixels[:64],
            "lz4": bytes([1, 0, 7, 0]) + rfb_lz4_literals(pixels),
            "lzo": bytes([2, 0, 7, 0]) + rfb_lzo_literals(pixels[:200]),
            "lzo-8bpp": bytes([2, 5, 7, 0]) + rfb_lzo_literals(pixels[:32])}


def event_requests():
    event = ENV.replace("<wsa:RelatesTo>uuid:1</wsa:RelatesTo>", "<wsa:MessageID>uuid:7</wsa:MessageID>%s")

    # First byte: the reply buffer's size; second: the size of the pieces the
    # request arrives in (0: whole).
    def post(body, content_type="application/soap+xml;charset=UTF-8", method="POST", piece=0):
        return b"\x20" + bytes([piece]) + (
            "%s /eventsink HTTP/1.1\r\nHost: h\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n"
            % (method, content_type, len(body.encode()))).encode() + body.encode()

    alert = "<p:A xmlns:p='urn:a'><p:MessageID>PLAT0002</p:MessageID><p:SystemName/><p:Message>m</p:Message></p:A>"
    return {"event": post(event % ("", alert)),
            "ack": post(event % ("<wsman:AckRequested/>", alert), piece=7),
            "ack-latin1": post(event % ("<wsman:AckRequested/>", alert), "application/soap+xml;charset=ISO-8859-1"),
            "heartbeat": post(event.replace("<wsa:Action>A", "<wsa:Action>x/Heartbeat") % ("", "<p:A xmlns:p='u'/>")),
            "get": post(event % ("", alert), method="GET"),
            "text-xml": post(alert, "text/xml"),
            "broken": post("<s:Envelope><"),
            "chunked": b"\x01\x03POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n<a/>\n\r\n0\r\n\r\n",
            "long-trailer": b"\x01\x00POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n<a/>\n\r\n0\r\nX: "
                            + b"t" * 65535 + b"\r\n\r\n"}


def usb_requests():
    def request(cdb, length):
        return bytes(cdb).ljust(16, b"\0") + length.to_bytes(4, "little")
    session = (request([0x00], 0) + request([0x12, 0, 0, 0, 36], 36) + request([0x25], 8) +
               request([0x28, 0, 0, 0, 0, 0, 0, 0, 8], 4096) + request([0x2A, 0, 0, 0, 0, 0, 0, 0, 1], 512) +
               request([0x04], 0))
    return {"session-in-7s": bytes([6]) + session,
            "oversized": bytes([19]) + request([0x28, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF], 0xFFFFFFFF),
            "past-end": bytes([0]) + request([0x88] + [0xFF] * 9 + [0, 0, 0, 1], 512),
            "split": bytes([40]) + request([0x9E, 0x10], 32)[:13]}


def portal_launches():
    launch = (b'{"viewerName":"TVNViewer","remoteHost":"10.0.0.5","port":"5900","password":"p",'
              b'"sshKeyFileName":"KVMSSHKey","putty":{"host":"h","port":"22","protocol":"SSH","userName":"u"},'
              b'"vesk":{"veskServer":"r","veskPort":"2080","veskKeyFileName":"k","veskCertFileName":"c",'
              b'"veskCAFileName":"../ca"},"web":{"server":"https://portal","jwtToken":"t","url":"https://portal/x",'
              b'"username":"u","deviceId":42,"profile":"p","instanceNumber":"1"}}')
    return {"launch": launch, "names": b'{"viewerName":"Brindo","sshKeyFileName":"/etc/shadow","vesk":{"veskPort":1e99}}',
            "argument": b"vokt://launch?base64JSON=" + base64.b64encode(launch)}


def image_requests():
    def head(lines, size=3):
        return bytes([size]) + ("\r\n".join(lines) + "\r\n\r\n").encode()
    path = "/images/disk%20one.iso"
    return {"get": head(["GET %s HTTP/1.1" % path, "Host: h"]),
            "head": head(["HEAD %s HTTP/1.1" % path]),
            "range": head(["GET %s HTTP/1.1" % path, "Range: bytes=100-199"]),
            "range-open": head(["GET %s HTTP/1.1" % path, "range:  bytes=1000-"], 4),
            "range-tail": head(["GET %s HTTP/1.1" % path, "RANGE: bytes=-5"], 1),
            "range-huge": head(["GET %s HTTP/1.1" % path, "Range: bytes=-18446744073709551615"], 7),
            "range-two": head(["GET %s HTTP/1.1" % path, "Range: bytes=0-1,5-6"]),
            "other-path": head(["GET /etc/passwd HTTP/1.1"]),
            "post": head(["POST %s HTTP/1.1" % path, "Content-Length: 3"]) + b"abc"}


def token_refresh_replies():
    return {"token": b'{"jwt":"eyJhbGciOi.eyJzdWIi.c2ln","expiresIn":15}',
            "no-lifetime": b'{"jwt":"t"}',
            "odd-lifetime": b'{"jwt":"t","expiresIn":1.5e300}',
            "negative": b'{"jwt":"t","expiresIn":-2147483649}',
            "escaped": b'{"jwt":"a\\ud800\\u0000b","expiresIn":"5"}',
            "array": b'[{"jwt":"t"}]'}


def config_files():
    deep = b"[" * 1200 + b"]" * 1200
    return {"viewers": b'\0{"putty":"/usr/bin/putty","legacyViewer":"../x","tvnViewer":"","brindo":7}',
            "viewers-deep": b"\0" + deep,
            "console-templates": b'\1{"ADCSConsoleTemplateNames":{"Admin":"DASHAdmin","Standard":"","Readonly":"R"}}',
            "console-deep": b'\1{"ADCSConsoleTemplateNames":' + deep + b"}",
            "viewer-templates": b'\2{"ADCSConsoleTemplateNames":{"Admin":"DASHAdmin","x":1,"y":"Y"}}',
            "viewer-deep": b"\2" + deep,
            "http-port": b'\3{"http_port":8080}',
            "http-port-real": b'\3{"http_port":1e400}',
            "http-port-deep": b'\3{"http_port":' + deep + b"}"}


def cert_store_files():
    folder = ROOT / "fuzz" / "seeds" / "certstore"
    seeds = {}
    for name in ("ec", "ed25519"):
        cert = (folder / ("%s-cert.der" % name)).read_bytes()
        key = (folder / ("%s-key.der" % name)).read_bytes()
        templates = b"1.3.6.1.4.1.311.2.1.2 DASHAdmin\r\n1.2.3 Other\n"
        seeds[name] = bytes([3]) + cert + b"#--#" + key + b"#--#" + templates
        seeds[name + "-noexport-among-others"] = bytes([3 | 4 | 8]) + cert + b"#--#" + key + b"#--#"
        seeds[name + "-cert-only"] = bytes([1]) + cert
    # An empty template name: its conversion buffer was once left behind.
    seeds["empty-name"] = bytes([3]) + (folder / "empty-name-cert.der").read_bytes()
    return seeds


def handover_passwords():
    return {"password": b"\0secret-password\0after", "long": b"\2" + b"p" * 100, "empty": b"\0",
            "block": b"\1" + b"password\0" + b"x" * 246, "block-unended": b"\1" + b"y" * 300,
            "block-short": b"\1" + b"z" * 10}


def protected_passwords():
    return {"text": b"\0" + base64.b64encode(bytes(12) + b"pw\0" + bytes(16)),
            "key-file": b"\1\x20\x80" + b"k" * 32 + base64.b64encode(bytes(40)),
            "key-too-long": b"\1\x28\xa4" + b"k" * 40 + b"AAAA",
            "round-trip": b"\2password\0tail",
            "block": b"\3" + bytes(29),
            # Padding alone once decoded to a negative length.
            "padding-only": b"\0====", "padding-run": b"\0@===============", "padding-inside": b"\0YQ==YQ=="}


def raw_arguments():
    epr = ("<wsa:Address>http://host/wsman</wsa:Address><wsa:ReferenceParameters>"
           "<wsman:ResourceURI>%sCIM_DiskDrive</wsman:ResourceURI><wsman:SelectorSet>"
           "<wsman:Selector Name='DeviceID'>D0</wsman:Selector></wsman:SelectorSet>"
           "</wsa:ReferenceParameters>" % CIM)
    return {"file": b"\0password=secret\r\nDrive=" + epr.encode() + b"\nbare line\n=empty\n",
            "file-broken-reference": b"\0Drive=<SelectorSet><\n",
            "selectors": b"\1CIM_DiskDrive?DeviceID=D0,SystemName=a=b",
            "refused": b"\1uri?,=x",
            "inline": b"\1password=,RequestedState=2"}


def parse_alerts():
    alert = ("<p:A xmlns:p='urn:a'><p:MessageID>PLAT0002</p:MessageID><p:SystemName>s</p:SystemName>"
             "<p:MessageArguments>1</p:MessageArguments><p:Message>m</p:Message></p:A>")
    event = ENV.replace("<wsa:RelatesTo>uuid:1</wsa:RelatesTo>", "<wsa:MessageID>uuid:7</wsa:MessageID>")
    return {"alert": (event % alert).encode(), "heartbeat": event.replace("<wsa:Action>A", "<wsa:Action>x/Heartbeat")
            .encode() % b"", "broken": b"<s:Envelope><", "bare": alert.encode()}


def x11_display_names():
    names = [":0", ":12.1", "unix:3", "unix/:4", "127.0.0.1:71", "tcp/box.example:2.0", "[::1]:5", "tcp/:6",
             "localhost:10.0", ":200.5", "host::0", "decnet/host:0", ":0.", "inet6/[fe80::1]:999999999.9"]
    return {"name-%d" % i: n.encode() for i, n in enumerate(names)}


def x11_authority_entry(family, address, number, name, data):
    def field(value):
        return struct.pack(">H", len(value)) + value
    return struct.pack(">H", family) + field(address) + field(number) + field(name) + field(data)


def x11_authorities():
    mit = b"MIT-MAGIC-COOKIE-1"
    entries = (x11_authority_entry(256, b"elsewhere", b"3", mit, bytes(16)) +
               x11_authority_entry(256, b"box", b"3", b"XDM-AUTHORIZATION-1", bytes(8)) +
               x11_authority_entry(0, b"\1\1\1\1", b"", mit, bytes(range(16))) +
               x11_authority_entry(65535, b"", b"3", mit, bytes(range(16, 32))))
    # First byte: family (low two bits) and display number; second: piece size.
    return {"family-%d-piece-%d" % (first, piece): bytes([first, piece]) + entries
            for first in (0, 1, 12, 15) for piece in (0, 1, 7)}


def x11_success(screens, visuals=1):
    vendor = b"Seed X server"
    rest = struct.pack("=IIIIHHBBBBBBBB4x", 1, 0x400000, 0x1fffff, 256, len(vendor), 65535, screens, 1, 0, 0, 32, 32,
                       8, 255)
    rest += vendor + bytes(-len(vendor) % 4) + bytes([24, 32, 32, 0, 0, 0, 0, 0])
    for _ in range(screens):
        rest += struct.pack("=IIIIIHHHHHHIBBBB", 0x100, 0x20, 0xffffff, 0, 0, 1280, 1024, 338, 270, 1, 1, 0x21, 0, 0,
                            24, 1)
        rest += struct.pack("=BxH4x", 24, visuals)
        rest += b"".join(struct.pack("=IBBHIII4x", 0x21 + v, 4, 8, 256, 0xff0000, 0xff00, 0xff) for v in range(visuals))
    return struct.pack("=BxHHH", 1, 11, 0, len(rest) // 4) + rest


def x11_setup_answers():
    reason = b"Invalid MIT-MAGIC-COOKIE-1 key"
    padded = reason + bytes(-len(reason) % 4)
    return {
        "success-1": x11_success(1),
        "success-2x3": x11_success(2, 3),
        "success-garbage": struct.pack("=BxHHH", 1, 11, 0, 64) + bytes(range(256)),
        "failed": struct.pack("=BBHHH", 0, len(reason), 11, 0, len(padded) // 4) + padded,
        "authenticate": struct.pack("=BxHHH", 2, 0, 0, len(padded) // 4) + padded,
    }


def wayland_answers():
    done = struct.pack("=III", 2, 12 << 16, 7)
    delete_id = struct.pack("=III", 1, (12 << 16) | 1, 2)
    text = b"invalid object 2\0"
    text += bytes(-len(text) % 4)
    error = struct.pack("=IIIII", 1, (20 + len(text)) << 16, 2, 1, 18) + text
    other = struct.pack("=IIII", 9, (16 << 16) | 3, 1, 2)
    forms = {"done": done + delete_id, "other-then-done": other + done, "error": error + done}
    return {"%s-piece-%d" % (name, piece): bytes([piece]) + data for name, data in forms.items() for piece in (0, 1, 5)}


def elf_needing(names, runpath=b""):
    """A 64-bit x86 shared object whose one PT_LOAD is the whole file, needing `names`."""
    strings, entries = b"\0", []
    for name in names:
        entries.append((1, len(strings)))  # DT_NEEDED
        strings += name + b"\0"
    if runpath:
        entries.append((29, len(strings)))  # DT_RUNPATH
        strings += runpath + b"\0"
    headers = 64 + 2 * 56
    dynamic = (len(entries) + 3) * 16
    total = headers + dynamic + len(strings)
    entries += [(5, headers + dynamic), (10, len(strings)), (0, 0)]  # DT_STRTAB, DT_STRSZ, DT_NULL
    head = b"\x7fELF" + bytes([2, 1, 1]) + bytes(9) + struct.pack("<HHIQQQIHHHHHH", 3, 62, 1, 0, 64, 0, 0, 64, 56, 2,
                                                                  0, 0, 0)
    load = struct.pack("<IIQQQQQQ", 1, 5, 0, 0, 0, total, total, 0x1000)
    dyn = struct.pack("<IIQQQQQQ", 2, 6, headers, headers, headers, dynamic, dynamic, 8)
    return head + load + dyn + b"".join(struct.pack("<qQ", tag, value) for tag, value in entries) + strings


def program_files():
    program = elf_needing([b"libfuzz.so", b"libc.so.6", b"libnothere.so.1"], b"$ORIGIN:/nonexistent")
    library = elf_needing([b"libX11.so.6"])
    seeds = {}
    for form in (0, 1, 2):
        seeds["form-%d" % form] = bytes([form]) + struct.pack(">H", len(program)) + program + library
    seeds["script-line"] = bytes([2, 0, 12]) + b"/bin/sh -x\n"
    return seeds


TARGETS = {
    "fuzz_wsman_reply": wsman_replies,
    "fuzz_http_response": http_replies,
    "fuzz_auth_challenge": challenges,
    "fuzz_json_input": json_inputs,
    "fuzz_registry_file": registry_texts,
    "fuzz_class_keys_file": class_keys,
    "fuzz_socks5_reply": socks5_replies,
    "fuzz_relay_connect_reply": connect_replies,
    "fuzz_relay_alert_handover": alert_handovers,
    "fuzz_relay_device_list": device_lists,
    "fuzz_rmcp_pong": rmcp_pongs,
    "fuzz_date_time_text": date_times,
    "fuzz_video_av1": lambda: video_rectangles("av1-32x32.records"),
    "fuzz_video_h264": lambda: video_rectangles("h264-32x32.records"),
    "fuzz_obu_reader": obu_streams,
    "fuzz_rfb_messages": rfb_sessions,
    "fuzz_rfb_rectangles": rfb_rectangles,
    "fuzz_event_request": event_requests,
    "fuzz_usb_request": usb_requests,
    "fuzz_portal_launch": portal_launches,
    "fuzz_image_request": image_requests,
    "fuzz_token_refresh_reply": token_refresh_replies,
    "fuzz_config_files": config_files,
    "fuzz_cert_store": cert_store_files,
    "fuzz_handover_password": handover_passwords,
    "fuzz_protected_password": protected_passwords,
    "fuzz_raw_arguments": raw_arguments,
    "fuzz_parse_alert": parse_alerts,
    "fuzz_x11_display_name": x11_display_names,
    "fuzz_x11_authority": x11_authorities,
    "fuzz_x11_setup_answer": x11_setup_answers,
    "fuzz_wayland_answer": wayland_answers,
    "fuzz_program_files": program_files,
}


def main():
    out = pathlib.Path(sys.argv[1])
    for target, make in TARGETS.items():
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in make().items():
            # Named by content, as libFuzzer names what it adds: rewriting is idempotent.
            (folder / ("seed-%s-%s" % (name, hashlib.sha1(data).hexdigest()[:8]))).write_bytes(data)


if __name__ == "__main__":
    main()
