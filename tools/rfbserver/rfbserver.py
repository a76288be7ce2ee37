#!/usr/bin/env python3
"""An RFB server for the viewer's tests, written from RFC 6143 and the KVM
server's extensions: a 4-byte data length after every rectangle header, 4
more bytes for encoding 50, server messages 187 (pixel format and size) and
189 (cursor visibility), client message 18 (end of session) and the
"<compression>#<name>" desktop name.

It serves a framebuffer from a PPM image (P6, maxval 255) as raw (0) or Ultra
(9: LZ4 block or LZO1X-1) rectangles in the pixel format the client asks
for, and encoding-50 rectangles from a payload file ([u32 BE length][payload]
records, one rectangle each). Every client message is recorded as one JSON
line. The script (--script) says what each FramebufferUpdateRequest is
answered with; steps after which the client sends no request of its own are
followed at once by the next step.

Usage: rfbserver.py --image IMG [--port 0] [--version 3.8] ... ; prints
"listening on PORT" once ready.
"""
import argparse
import json
import socket
import struct
import sys
import time

FORMATS = {
    # name: (bpp, depth, big-endian, rmax, gmax, bmax, rshift, gshift, bshift)
    "xrgb32": (32, 24, 0, 255, 255, 255, 16, 8, 0),
    "xrgb32be": (32, 24, 1, 255, 255, 255, 16, 8, 0),
    "xbgr32": (32, 24, 0, 255, 255, 255, 0, 8, 16),
    "rgb24": (24, 24, 0, 255, 255, 255, 16, 8, 0),
    "rgb24be": (24, 24, 1, 255, 255, 255, 16, 8, 0),
    "rgb565": (16, 16, 0, 31, 63, 31, 11, 5, 0),
    "rgb565be": (16, 16, 1, 31, 63, 31, 11, 5, 0),
    "rgb555": (16, 15, 0, 31, 31, 31, 10, 5, 0),
    "bgr233": (8, 8, 0, 7, 7, 3, 0, 3, 6),
    "rgb30": (32, 30, 0, 1023, 1023, 1023, 20, 10, 0),
}

# Steps after which the client asks for the next update itself.
REQUESTING_STEPS = {"frame", "video", "msg187", "zero"}


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit("only binary PPM (P6) with maxval 255 is read")
    width, height = int(fields[1]), int(fields[2])
    pos += 1
    return width, height, data[pos:pos + width * height * 3]


def read_records(path):
    data = open(path, "rb").read()
    records, pos = [], 0
    while pos + 4 <= len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        records.append(data[pos + 4:pos + 4 + length])
        pos += 4 + length
    return records


class PixelFormat:
    def __init__(self, bpp, depth, big, rmax, gmax, bmax, rshift, gshift, bshift, true_colour=1):
        self.bpp, self.depth, self.big, self.true_colour = bpp, depth, big, true_colour
        self.max = (rmax, gmax, bmax)
        self.shift = (rshift, gshift, bshift)

    @classmethod
    def named(cls, name):
        return cls(*FORMATS[name])

    @classmethod
    def parse(cls, b):
        bpp, depth, big, tc, rmax, gmax, bmax, rs, gs, bs = struct.unpack(">BBBBHHHBBB3x", b)
        return cls(bpp, depth, big, rmax, gmax, bmax, rs, gs, bs, tc)

    def wire(self):
        return struct.pack(">BBBBHHHBBB3x", self.bpp, self.depth, self.big, self.true_colour,
                           *self.max, *self.shift)

    def as_json(self):
        return {"bpp": self.bpp, "depth": self.depth, "bigEndian": self.big,
                "trueColour": self.true_colour, "redMax": self.max[0], "greenMax": self.max[1],
                "blueMax": self.max[2], "redShift": self.shift[0], "greenShift": self.shift[1],
                "blueShift": self.shift[2]}

    def encode(self, rgb):
        """Pixels of an RGB byte string in this format (the channel's top bits)."""
        size = self.bpp // 8
        order = "big" if self.big else "little"
        bits = [m.bit_length() for m in self.max]
        cache, out = {}, bytearray()
        for i in range(0, len(rgb), 3):
            key = rgb[i:i + 3]
            packed = cache.get(key)
            if packed is None:
                value = 0
                for c, b, s in zip(key, bits, self.shift):
                    scaled = c >> (8 - b) if b <= 8 else c << (b - 8)
                    value |= scaled << s
                packed = cache[key] = value.to_bytes(size, order)
            out += packed
        return bytes(out)


class Session:
    def __init__(self, conn, args, image, records, log):
        self.conn, self.args, self.log = conn, args, log
        self.image_width, self.image_height, self.image = image
        self.width, self.height = self.image_width, self.image_height
        self.records = list(records)
        self.format = PixelFormat.named(args.format)
        self.script = [s for s in args.script.split(",") if s]
        # "repeat:MS": once the script is done, each request gets a frame MS ms later.
        self.repeat_ms = None
        self.buffer = b""

    # -- wire helpers
    def send(self, data):
        chunk = self.args.chunk
        if not chunk:
            self.conn.sendall(data)
            return
        for i in range(0, len(data), chunk):
            self.conn.sendall(data[i:i + chunk])
            time.sleep(0.001)

    def recv_exact(self, n):
        while len(self.buffer) < n:
            more = self.conn.recv(65536)
            if not more:
                raise EOFError
            self.buffer += more
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def record(self, **fields):
        if self.log:
            self.log.write(json.dumps(fields) + "\n")
            self.log.flush()

    # -- handshake
    def handshake(self):
        version = self.args.version
        self.send(("RFB 003.%03d\n" % int(version.split(".")[1])).encode())
        reply = self.recv_exact(12)
        self.record(type="ProtocolVersion", text=reply.decode("latin-1"))
        types = [int(t) for t in self.args.security_types.split(",")]
        if version == "3.3":
            self.send(struct.pack(">I", types[0]))
        else:
            self.send(bytes([len(types)] + types))
            (choice,) = self.recv_exact(1)
            self.record(type="SecurityChoice", value=choice)
            if version == "3.8":
                self.send(struct.pack(">I", 0 if choice == 1 else 1))
        (shared,) = self.recv_exact(1)
        self.record(type="ClientInit", shared=shared)
        name = self.args.name
        if self.args.compression != "none":
            name = self.args.compression + "#" + name
        name = name.encode()
        self.send(struct.pack(">HH", self.width, self.height) + self.format.wire() +
                  struct.pack(">I", len(name)) + name)

    # -- server messages
    def visible_rgb(self, x, y, w, h):
        rows = []
        for row in range(y, y + h):
            if row >= self.image_height:
                rows.append(b"\0" * 3 * w)
                continue
            start = (row * self.image_width + x) * 3
            line = self.image[start:start + 3 * max(0, min(w, self.image_width - x))]
            rows.append(line + b"\0" * (3 * w - len(line)))
        return b"".join(rows)

    def rectangle(self, x, y, w, h, encoding, data, extra=b""):
        return struct.pack(">HHHHiI", x, y, w, h, encoding, len(data)) + extra + data

    def frame_payload(self, x, y, w, h):
        pixels = self.format.encode(self.visible_rgb(x, y, w, h))
        if self.args.encoding == "raw":
            return 0, pixels
        if self.args.compression == "LZ4":
            import lz4.block
            return 9, lz4.block.compress(pixels, store_size=False)
        import lzo
        return 9, lzo.compress(pixels, 1, False)

    def tiles(self):
        tw, th = (int(v) for v in self.args.tile.split("x")) if self.args.tile else (self.width, self.height)
        for y in range(0, self.height, th):
            for x in range(0, self.width, tw):
                yield x, y, min(tw, self.width - x), min(th, self.height - y)

    def step(self, step):
        name, _, arg = step.partition(":")
        if name == "frame":
            rects = [self.rectangle(x, y, w, h, *self.frame_payload(x, y, w, h)) for x, y, w, h in self.tiles()]
            self.send(struct.pack(">BxH", 0, len(rects)) + b"".join(rects))
        elif name == "video":
            record = self.records.pop(0) if self.records else b""
            self.send(struct.pack(">BxH", 0, 1) +
                      self.rectangle(0, 0, self.width, self.height, 50, record, b"\0\0\0\0"))
        elif name == "zero":
            # an empty rectangle, then the frame's first tile
            x, y, w, h = next(self.tiles())
            self.send(struct.pack(">BxH", 0, 2) + self.rectangle(x, y, w, h, 0, b"") +
                      self.rectangle(x, y, w, h, *self.frame_payload(x, y, w, h)))
        elif name == "empty":
            self.send(struct.pack(">BxH", 0, 0))
        elif name == "msg187":
            size, _, fmt = arg.partition("/")
            self.width, self.height = (int(v) for v in size.split("x"))
            if fmt:
                self.format = PixelFormat.named(fmt)
            self.send(struct.pack(">B3x", 187) + self.format.wire() + struct.pack(">HH", self.width, self.height))
        elif name == "repeat":
            self.repeat_ms = int(arg)
        elif name == "msg189":
            self.send(struct.pack(">BBxx", 189, int(arg)))
        elif name == "bell":
            self.send(b"\x02")
        elif name == "cuttext":
            text = arg.encode("latin-1")
            self.send(struct.pack(">B3xI", 3, len(text)) + text)
        elif name == "colourmap":
            count = int(arg)
            self.send(struct.pack(">BxHH", 1, 0, count) + b"\x12\x34" * 3 * count)
        else:
            raise SystemExit("unknown script step " + step)
        return name

    def answer_request(self):
        while self.script:
            if self.step(self.script.pop(0)) in REQUESTING_STEPS:
                return
        if self.repeat_ms is not None:
            time.sleep(self.repeat_ms / 1000.0)
            self.step("frame")

    # -- client messages
    def serve(self):
        self.handshake()
        while True:
            (kind,) = self.recv_exact(1)
            if kind == 0:
                body = self.recv_exact(19)
                self.format = PixelFormat.parse(body[3:])
                self.record(type="SetPixelFormat", format=self.format.as_json())
            elif kind == 2:
                _, count = struct.unpack(">BH", self.recv_exact(3))
                encodings = list(struct.unpack(">%di" % count, self.recv_exact(4 * count)))
                self.record(type="SetEncodings", encodings=encodings)
            elif kind == 3:
                inc, x, y, w, h = struct.unpack(">BHHHH", self.recv_exact(9))
                self.record(type="FramebufferUpdateRequest", incremental=inc, x=x, y=y, width=w, height=h)
                self.answer_request()
            elif kind == 4:
                down, key = struct.unpack(">B2xI", self.recv_exact(7))
                self.record(type="KeyEvent", down=down, key=key)
            elif kind == 5:
                mask, x, y = struct.unpack(">BHH", self.recv_exact(5))
                self.record(type="PointerEvent", mask=mask, x=x, y=y)
            elif kind == 6:
                (length,) = struct.unpack(">3xI", self.recv_exact(7))
                self.record(type="ClientCutText", text=self.recv_exact(length).decode("latin-1"))
            elif kind == 18:
                (flag,) = self.recv_exact(1)
                self.record(type="UserTermination", flag=flag)
            else:
                self.record(type="Unknown", value=kind)
                return


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--image", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--version", choices=["3.3", "3.7", "3.8"], default="3.8")
    parser.add_argument("--security-types", default="1", help="offered types, e.g. 2,1")
    parser.add_argument("--format", choices=sorted(FORMATS), default="xrgb32")
    parser.add_argument("--encoding", choices=["raw", "ultra"], default="raw")
    parser.add_argument("--compression", choices=["LZ4", "LZO", "none"], default="none",
                        help="the desktop name's prefix, and Ultra's compressor")
    parser.add_argument("--name", default="kvm-desktop 192.0.2.10")
    parser.add_argument("--tile", help="WxH: rectangles of at most this size")
    parser.add_argument("--video", help="payload file of encoding-50 rectangles")
    parser.add_argument("--script", default="frame", help="comma-separated steps")
    parser.add_argument("--chunk", type=int, default=0, help="send in pieces of this many bytes")
    parser.add_argument("--record", help="JSON-lines file of the client's messages")
    parser.add_argument("--connections", type=int, default=1)
    args = parser.parse_args()
    if args.encoding == "ultra" and args.compression == "none":
        parser.error("Ultra needs --compression LZ4 or LZO")

    image = read_ppm(args.image)
    records = read_records(args.video) if args.video else []
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(1)
    print("listening on %d" % listener.getsockname()[1], flush=True)
    log = open(args.record, "a") if args.record else None
    for _ in range(args.connections):
        conn, _ = listener.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            Session(conn, args, image, records, log).serve()
        except (EOFError, ConnectionError):
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    sys.exit(main())
