#!/usr/bin/env python3
"""A USB redirection firmware emulator for tests: listens on a loopback TCP
port (the one sshd's direct-tcpip channel reaches) and, when the console's
tunnel connects, drives the redirected device as a managed system's firmware
would: 20-byte request records (a 16-byte CDB and the little-endian 32-bit
data length), each answered by a reply record (status, data length, data,
sense length, sense; every number little-endian 32-bit).

It runs a fixed script (TEST UNIT READY, INQUIRY, READ CAPACITY, READ(10)
across the whole device, a WRITE(10), a FORMAT UNIT and an oversized READ),
checks every reply and writes one JSON report line to stdout. With --rounds N
it reads the device N times and reports the READ(10) throughput.

Written from the wire format alone; it shares nothing with the client."""
import argparse
import hashlib
import json
import socket
import struct
import sys
import time

BLOCK = 512


def recv_exact(sock, size):
    data = bytearray()
    while len(data) < size:
        chunk = sock.recv(min(size - len(data), 1 << 20))
        if not chunk:
            raise EOFError("the console closed the channel")
        data += chunk
    return bytes(data)


def request(sock, cdb, length):
    sock.sendall(bytes(cdb).ljust(16, b"\0") + struct.pack("<I", length))
    status, count = struct.unpack("<II", recv_exact(sock, 8))
    data = recv_exact(sock, count)
    (sense_count,) = struct.unpack("<I", recv_exact(sock, 4))
    sense = recv_exact(sock, sense_count)
    return status, data, sense


def sense_key(sense):
    return sense[2] & 0x0F if len(sense) > 2 else None


def read10(lba, blocks):
    return [0x28, 0, *struct.pack(">I", lba), 0, *struct.pack(">H", blocks), 0]


def read_all(sock, total_blocks, blocks_per_read):
    digest = hashlib.sha256()
    lba = 0
    while lba < total_blocks:
        blocks = min(blocks_per_read, total_blocks - lba)
        status, data, _sense = request(sock, read10(lba, blocks), blocks * BLOCK)
        if status != 0 or len(data) != blocks * BLOCK:
            raise AssertionError("READ(10) at %d: status %d, %d bytes" % (lba, status, len(data)))
        digest.update(data)
        lba += blocks
    return digest


def run_script(sock, image_size, rounds, blocks_per_read):
    checks = {}
    status, data, _ = request(sock, [0x00], 0)
    checks["test_unit_ready"] = status == 0 and data == b""
    status, data, _ = request(sock, [0x12, 0, 0, 0, 36, 0], 36)
    checks["inquiry"] = status == 0 and len(data) == 36 and data[0] & 0x1F == 0
    status, data, _ = request(sock, [0x25], 8)
    last_lba, block_length = struct.unpack(">II", data) if len(data) == 8 else (0, 0)
    total_blocks = last_lba + 1
    checks["read_capacity"] = status == 0 and block_length == BLOCK and total_blocks == (image_size + BLOCK - 1) // BLOCK
    started = time.monotonic()
    for _ in range(rounds):
        digest = read_all(sock, total_blocks, blocks_per_read)
    seconds = time.monotonic() - started
    # The image's own bytes: a last partial block is padded with zeros.
    padded = total_blocks * BLOCK
    checks["read_all"] = True
    status, _, sense = request(sock, [0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0], 0)
    checks["write_refused"] = status == 2 and sense_key(sense) == 5
    status, _, sense = request(sock, [0x04, 0, 0, 0, 0, 0], 0)
    checks["format_refused"] = status == 2 and sense_key(sense) == 5
    status, data, sense = request(sock, read10(0, 4096), 4096 * BLOCK)
    checks["oversized_refused"] = status == 2 and data == b"" and sense_key(sense) == 5
    status, data, _ = request(sock, read10(total_blocks, 1), BLOCK)
    checks["past_end_refused"] = status == 2 and data == b""
    return {"checks": checks, "ok": all(checks.values()), "sha256": digest.hexdigest(), "padded_bytes": padded,
            "seconds": seconds, "mb_per_s": rounds * padded / 1e6 / seconds if seconds > 0 else 0.0}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=2022)
    parser.add_argument("--image-size", type=int, required=True, help="bytes of the image the console serves")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--blocks-per-read", type=int, default=128)
    args = parser.parse_args()
    with socket.socket() as listener:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", args.port))
        listener.listen(1)
        print("listening on %d" % listener.getsockname()[1], flush=True)
        sock, _ = listener.accept()
        with sock:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            try:
                report = run_script(sock, args.image_size, args.rounds, args.blocks_per_read)
            except (AssertionError, EOFError) as error:
                report = {"ok": False, "error": str(error)}
            print(json.dumps(report), flush=True)
            # Hold the channel until the console ends the session.
            try:
                while sock.recv(65536):
                    pass
            except OSError:
                pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
