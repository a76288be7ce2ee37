"""A Wayland compositor with nothing to offer: it speaks the core wire
protocol on a socket (its registry announces no global, and each
wl_display.sync is answered), so a client connects and finds no compositor,
no shell, no output. Qt's Wayland platform makes a stand-in screen there and
a widget program run alone crashes at its first window.

    python3 bare_compositor.py PATH    serves at PATH (a socket file) until
                                       killed; prints "listening" once it
                                       does, "accepted" for each client"""
import os
import socket
import struct
import sys
import threading

# wl_display's requests (object 1) and the events sent back.
DISPLAY = 1
SYNC, GET_REGISTRY = 0, 1
CALLBACK_DONE, DELETE_ID = 0, 1


def message(target, opcode, *arguments):
    body = b"".join(struct.pack("=I", value) for value in arguments)
    return struct.pack("=II", target, (8 + len(body)) << 16 | opcode) + body


def serve(connection):
    pending = b""
    serial = 0
    with connection:
        while True:
            try:
                data = connection.recv(65536)
            except OSError:
                return
            if not data:
                return
            pending += data
            while len(pending) >= 8:
                target, word = struct.unpack_from("=II", pending)
                size = word >> 16
                if size < 8 or len(pending) < size:
                    break
                opcode, body = word & 0xffff, pending[8:size]
                pending = pending[size:]
                if target == DISPLAY and opcode == SYNC and len(body) >= 4:
                    # The callback is done, and its id free again.
                    callback = struct.unpack_from("=I", body)[0]
                    serial += 1
                    connection.sendall(message(callback, CALLBACK_DONE, serial) +
                                       message(DISPLAY, DELETE_ID, callback))
                # A registry that never announces a global; nothing else can be bound.


def main(path):
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX)
    server.bind(path)
    server.listen(8)
    print("listening", flush=True)
    while True:
        connection = server.accept()[0]
        print("accepted", flush=True)
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


if __name__ == "__main__":
    main(sys.argv[1])
