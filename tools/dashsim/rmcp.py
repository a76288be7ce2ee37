"""ASF RMCP presence ping responder: answers a Presence Ping with a Presence Pong that advertises DASH
(or, for a plain ASF system, one without the DASH bit)."""

import socket
import struct
import threading

RMCP_VERSION = 0x06
CLASS_ASF = 0x06
ACK_FLAG = 0x80
ASF_IANA = 4542
PRESENCE_PING = 0x80
PRESENCE_PONG = 0x40
NO_ACK_SEQUENCE = 0xFF
ENTITY_ASF_1 = 0x01          # supported entities: ASF version 1.0, no IPMI
INTERACTION_DASH = 0x20      # supported interactions: bit 5, DASH is supported


def pong_for(packet, dash=True):
    """Returns the datagrams that answer `packet` (an RMCP ACK when one is asked for, then the pong)."""
    if len(packet) < 12:
        return []
    version, _reserved, sequence, msg_class = struct.unpack("!BBBB", packet[:4])
    if version != RMCP_VERSION or msg_class & 0x0F != CLASS_ASF or msg_class & ACK_FLAG:
        return []
    iana, msg_type, tag, _res, _length = struct.unpack("!IBBBB", packet[4:12])
    if iana != ASF_IANA or msg_type != PRESENCE_PING:
        return []
    replies = []
    if sequence != NO_ACK_SEQUENCE:
        replies.append(struct.pack("!BBBB", RMCP_VERSION, 0, sequence, CLASS_ASF | ACK_FLAG))
    data = struct.pack("!IIBB6x", ASF_IANA, 0, ENTITY_ASF_1, INTERACTION_DASH if dash else 0)
    header = struct.pack("!BBBB", RMCP_VERSION, 0, NO_ACK_SEQUENCE, CLASS_ASF)
    replies.append(header + struct.pack("!IBBBB", ASF_IANA, PRESENCE_PONG, tag, 0, len(data)) + data)
    return replies


class Responder:
    """A UDP socket on a loopback address with a thread that answers pings until `stop`."""

    def __init__(self, host, port, dash=True):
        self.dash = dash
        family = socket.AF_INET6 if ":" in host else socket.AF_INET
        self.sock = socket.socket(family, socket.SOCK_DGRAM)
        self.sock.bind((host, port))
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while self.running:
            try:
                packet, peer = self.sock.recvfrom(512)
            except socket.timeout:
                continue
            except OSError:
                return
            for reply in pong_for(packet, self.dash):
                try:
                    self.sock.sendto(reply, peer)
                except OSError:
                    pass

    def stop(self):
        self.running = False
        self.thread.join(1)
        self.sock.close()
