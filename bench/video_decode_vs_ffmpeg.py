#!/usr/bin/env python3
"""Milliseconds of CPU per 1080p frame: our video rectangles (bench_video_av1,
bench_video_h264: decode, conversion to B, G, R, X and the rectangle's image)
beside ffmpeg on the same streams, all pinned to one core and interleaved in
one run. ffmpeg decodes the stream concatenated ten times (600 frames) with
one thread, once to nothing and once converted to bgr0 by libswscale; its
whole process is timed (start-up included, so its figures are slightly high).

Usage: bench/video_decode_vs_ffmpeg.py BUILD_DIR [CORE] [REPETITIONS]   (for example build-release 5 5)
The benches make their streams on first run in BUILD_DIR/video-streams-1080p."""
import json
import os
import statistics
import subprocess
import sys
import tempfile

COPIES = 10
CODECS = {"av1": ("stream.obu", ["-c:v", "libdav1d"]), "h264": ("stream.h264", [])}


def child_cpu_ms(command, cwd=None):
    before = os.times()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    after = os.times()
    return ((after.children_user - before.children_user) + (after.children_system - before.children_system)) * 1000


def ours_ms(build, core, codec):
    out = subprocess.run(["taskset", "-c", core, os.path.join("bench", "bench_video_" + codec),
                          "--benchmark_filter=DecodeAndConvert", "--benchmark_format=json"],
                         cwd=build, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["cpu_time"]  # milliseconds: the bench's unit


def main():
    build = os.path.abspath(sys.argv[1])
    core = sys.argv[2] if len(sys.argv) > 2 else "5"
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    streams = os.path.join(build, "video-streams-1080p")
    with tempfile.TemporaryDirectory() as scratch:
        for codec, (name, decoder) in CODECS.items():
            ours_ms(build, core, codec)  # makes the stream on a first run; warm-up
            source = open(os.path.join(streams, name), "rb").read()
            stream = os.path.join(scratch, name)
            with open(stream, "wb") as out:
                out.write(source * COPIES)
            frames = 60 * COPIES
            ffmpeg = ["taskset", "-c", core, "ffmpeg", "-hide_banner", "-nostdin", "-threads", "1", *decoder,
                      "-i", stream]
            runs = {"ours": [], "ffmpeg decode": [], "ffmpeg decode + bgr0": []}
            child_cpu_ms(ffmpeg + ["-f", "null", "-"])  # warm-up
            for _ in range(repetitions):
                runs["ours"].append(ours_ms(build, core, codec))
                runs["ffmpeg decode"].append(child_cpu_ms(ffmpeg + ["-f", "null", "-"]) / frames)
                runs["ffmpeg decode + bgr0"].append(
                    child_cpu_ms(ffmpeg + ["-pix_fmt", "bgr0", "-f", "null", "-"]) / frames)
            medians = {key: statistics.median(values) for key, values in runs.items()}
            line = "  ".join("%s %.2f ms (%.0f/s)" % (key, value, 1000 / value) for key, value in medians.items())
            print("%-5s %s  ours/ffmpeg+bgr0 %.2fx" % (codec, line,
                                                       medians["ffmpeg decode + bgr0"] / medians["ours"]))


if __name__ == "__main__":
    main()
