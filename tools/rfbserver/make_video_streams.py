#!/usr/bin/env python3
"""Encodes PPM frames into the payload records of video rectangles (encoding 50).

Each PPM given is one frame, in order. With Debian's ffmpeg the frames become
an AV1 low-overhead OBU stream and an H.264 Annex B stream; each stream is cut
into one record per temporal unit (AV1) or access unit (H.264) and written as
[4-byte big-endian length][payload] records, one record per rectangle update:

    OUT/av1.records    OUT/h264.records

Usage:
    make_video_streams.py --out DIR [--codec av1|h264|both] [--av1-encoder NAME]
                          [--h264-pixel-format yuv420p|yuv444p]
                          [--pattern WxHxN] [FRAME.ppm ...]
--pattern writes N frames of a moving test picture of W x H into DIR first
(frame000.ppm, ...) and encodes those. Exit status 77 when ffmpeg or one of
its encoders is missing, so that callers can skip with the reason.
"""
import argparse
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

MISSING = 77


def write_ppm(path, width, height, pixels):
    """pixels: bytes of width * height RGB triples."""
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        out.write(pixels)


def read_ppm_size(path):
    data = pathlib.Path(path).read_bytes()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6":
        raise ValueError("%s: not a binary PPM" % path)
    return int(fields[1]), int(fields[2])


def pattern_background(width, height):
    """A desktop-like picture: a title band, a gradient panel and a checkered one."""
    frame = bytearray(width * height * 3)
    band = bytes((40, 70, 140)) * width
    light, dark = bytes((220, 220, 210)), bytes((90, 90, 90))
    reds = [(x * 255) // max(1, width - 1) for x in range(width)]
    for y in range(height):
        if y < height // 8:
            row = band
        elif y < height // 2:
            green = (y * 255) // max(1, height - 1)
            row = b"".join(bytes((red, green, 128)) for red in reds)
        else:
            row = b"".join(light if (x // 16 + y // 16) % 2 else dark for x in range(width))
        frame[y * width * 3:(y + 1) * width * 3] = row
    return frame


def pattern_frames(out, spec):
    """N frames of the background with a red block moving 8 pixels a frame."""
    width, height, count = (int(v) for v in spec.split("x"))
    background = pattern_background(width, height)
    block_width, top, bottom = width // 6, height // 3, height // 3 + height // 6
    paths = []
    for index in range(count):
        frame = bytearray(background)
        left = (index * 8) % max(1, width)
        right = min(width, left + block_width)
        for y in range(top, bottom):
            frame[(y * width + left) * 3:(y * width + right) * 3] = bytes((230, 40, 30)) * (right - left)
        path = out / ("frame%03d.ppm" % index)
        write_ppm(path, width, height, bytes(frame))
        paths.append(path)
    return paths


def encoders():
    listing = subprocess.run(["ffmpeg", "-hide_banner", "-encoders"], capture_output=True,
                             text=True, check=True).stdout
    return {line.split()[1] for line in listing.splitlines() if line.startswith(" V")}


def encode(frames, codec, encoder, target, h264_pixel_format="yuv420p"):
    width, height = read_ppm_size(frames[0])
    with tempfile.TemporaryDirectory() as work:
        for index, frame in enumerate(frames):
            shutil.copyfile(frame, os.path.join(work, "in%05d.ppm" % index))
        source = ["-framerate", "25", "-i", os.path.join(work, "in%05d.ppm")]
        if codec == "h264":
            # One picture out for every access unit in: no B-frames, no lookahead.
            options = ["-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency",
                       "-pix_fmt", h264_pixel_format, "-f", "h264"]
        elif encoder == "libsvtav1":
            options = ["-c:v", "libsvtav1", "-preset", "10", "-pix_fmt", "yuv420p", "-f", "obu"]
        else:
            options = ["-c:v", "libaom-av1", "-usage", "realtime", "-cpu-used", "8",
                       "-lag-in-frames", "0", "-row-mt", "1", "-crf", "20", "-b:v", "0",
                       "-pix_fmt", "yuv420p", "-f", "obu"]
        if codec == "h264" and h264_pixel_format != "yuv444p" and (width % 2 or height % 2):
            raise ValueError("H.264 4:2:0 needs an even width and height, not %dx%d" % (width, height))
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *source,
                        "-frames:v", str(len(frames)), *options, str(target)], check=True)


def leb128(data, pos):
    value = 0
    for index in range(8):
        byte = data[pos + index]
        value |= (byte & 0x7F) << (7 * index)
        if not byte & 0x80:
            return value, pos + index + 1
    raise ValueError("LEB128 longer than 8 bytes")


def av1_temporal_units(data):
    """Cuts a low-overhead OBU stream before every temporal delimiter."""
    units, start, pos = [], 0, 0
    while pos < len(data):
        header = data[pos]
        if (header >> 3) & 0x0F == 2 and pos > start:
            units.append(data[start:pos])
            start = pos
        if not header & 0x02:
            raise ValueError("OBU without a size field at %d" % pos)
        size, body = leb128(data, pos + 1 + ((header >> 2) & 1))
        pos = body + size
    if pos > start:
        units.append(data[start:pos])
    return units


def nal_units(data):
    """(start, NAL type, first byte after the header) of each NAL, start at its start code."""
    found = []
    pos = data.find(b"\x00\x00\x01")
    while pos >= 0 and pos + 3 < len(data):
        start = pos - 1 if pos > 0 and data[pos - 1] == 0 else pos
        header = data[pos + 3]
        after = data[pos + 4] if pos + 4 < len(data) else 0
        found.append((start, header & 0x1F, after))
        pos = data.find(b"\x00\x00\x01", pos + 3)
    return found


def h264_access_units(data):
    """Cuts an Annex B stream where a new access unit begins (H.264 7.4.1.2.3)."""
    units, start, seen_picture = [], 0, False
    for nal_start, kind, after in nal_units(data):
        opens_unit = kind in (6, 7, 8, 9, 14, 15, 16, 17, 18) or (kind in (1, 5) and after & 0x80)
        if opens_unit and seen_picture:
            units.append(data[start:nal_start])
            start, seen_picture = nal_start, False
        if kind in (1, 5):
            seen_picture = True
    if len(data) > start:
        units.append(data[start:])
    return units


def write_records(path, units):
    with open(path, "wb") as out:
        for unit in units:
            out.write(struct.pack(">I", len(unit)))
            out.write(unit)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("--codec", choices=("av1", "h264", "both"), default="both")
    parser.add_argument("--av1-encoder", choices=("libaom-av1", "libsvtav1"), default="libaom-av1")
    parser.add_argument("--h264-pixel-format", choices=("yuv420p", "yuv444p"), default="yuv420p",
                        help="yuv444p: the High 4:4:4 profile")
    parser.add_argument("--pattern", help="WxHxN: write N moving test frames of W x H first")
    parser.add_argument("frames", nargs="*", type=pathlib.Path)
    args = parser.parse_args()

    if shutil.which("ffmpeg") is None:
        print("ffmpeg is not installed", file=sys.stderr)
        return MISSING
    args.out.mkdir(parents=True, exist_ok=True)
    frames = list(args.frames) + (pattern_frames(args.out, args.pattern) if args.pattern else [])
    if not frames:
        parser.error("no frames: give PPM files or --pattern")
    codecs = ("av1", "h264") if args.codec == "both" else (args.codec,)
    wanted = {"av1": args.av1_encoder, "h264": "libx264"}
    available = encoders()
    for codec in codecs:
        if wanted[codec] not in available:
            print("ffmpeg has no %s encoder" % wanted[codec], file=sys.stderr)
            return MISSING
    for codec in codecs:
        stream = args.out / ("stream.obu" if codec == "av1" else "stream.h264")
        encode(frames, codec, args.av1_encoder, stream, args.h264_pixel_format)
        data = stream.read_bytes()
        units = av1_temporal_units(data) if codec == "av1" else h264_access_units(data)
        write_records(args.out / ("%s.records" % codec), units)
    return 0


if __name__ == "__main__":
    sys.exit(main())
