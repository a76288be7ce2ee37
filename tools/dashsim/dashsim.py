#!/usr/bin/env python3
"""The DASH simulator: serves one or more simulated managed desktops over WS-Management on loopback."""

import argparse
import random
import collections
import ipaddress
import json
import os
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import auth  # noqa: E402
import generated  # noqa: E402
import httpd  # noqa: E402
from misreply import KINDS as MISREPLY_KINDS, fault_switch, misreply_switch  # noqa: E402
import rmcp  # noqa: E402
from repository import Repository  # noqa: E402
from service import System  # noqa: E402


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--fixture", required=True, help="JSON fixture of the system's CIM data")
    p.add_argument("--port", type=int, required=True, help="TCP port (0: any free port)")
    p.add_argument("--host", default="127.0.0.1", help="loopback address to listen on (any of 127.0.0.0/8, or ::1)")
    p.add_argument("--tls", action="store_true", help="serve HTTPS")
    p.add_argument("--cert", help="PEM certificate for --tls")
    p.add_argument("--key", help="PEM private key for --tls")
    p.add_argument("--client-ca", help="require client certificates signed by this CA")
    p.add_argument("--auth", choices=("digest", "basic", "none"), default="digest")
    p.add_argument("--user", default="admin")
    p.add_argument("--password", default="")
    p.add_argument("--realm", default="DASH")
    p.add_argument("--digest-alg", default="SHA-256,MD5",
                   help="Digest algorithms offered, in order (MD5, SHA-256, MD5-sess, SHA-256-sess)")
    p.add_argument("--nonce-lifetime", type=float, default=300.0, help="seconds before a nonce turns stale")
    p.add_argument("--log", help="append every request and reply to this file")
    p.add_argument("--fault-on", action="append", default=[], metavar="CLASS/ACTION[=SUBCODE]",
                   help="answer this operation with a fault (default subcode wsman:InternalError)")
    p.add_argument("--misreply", action="append", default=[], metavar="CLASS/ACTION=KIND",
                   help="answer ACTION on CLASS (* for any) as a misbehaving controller does: " +
                        ", ".join(MISREPLY_KINDS))
    p.add_argument("--indent", action="store_true",
                   help="pretty-print every reply and pushed message (white space between elements only)")
    p.add_argument("--drop-after", type=int, help="cut the reply after the Nth in the middle (once)")
    p.add_argument("--close-after", type=int, metavar="N",
                   help="close the connection that carried the Nth reply once it is sent, unannounced (once)")
    p.add_argument("--delay-ms", type=int, default=0, help="wait this long before every reply")
    p.add_argument("--rmcp-port", type=int, help="answer RMCP presence pings on this UDP port (0: any)")
    p.add_argument("--rmcp-no-dash", action="store_true",
                   help="answer presence pings as a plain ASF system: the pong without the DASH bit")
    p.add_argument("--systems", type=int, default=1, help="serve N systems on consecutive ports")
    p.add_argument("--extra-accounts", type=int, default=0, metavar="N",
                   help="N more accounts (own identity, member of ReadOnly) and N more roles (one privilege each)")
    p.add_argument("--require-namespace", action="store_true",
                   help="refuse requests without a __cimnamespace selector (as some controllers do)")
    p.add_argument("--association-filter-only", action="store_true",
                   help="refuse an Enumerate of an association class without a filter (as some controllers do)")
    p.add_argument("--job-polls", type=int, default=1, help="reads of a job before it completes")
    p.add_argument("--job-seconds", action="append", default=[], metavar="[METHOD=]S",
                   help="a job (one METHOD started, or any) completes at its first read S seconds or more after the "
                        "request (in place of --job-polls), as a controller's job ends by time")
    p.add_argument("--power-job", action="store_true",
                   help="RequestPowerStateChange starts a CIM_ConcreteJob (4096) instead of finishing at once")
    p.add_argument("--job-method", action="append", default=[], metavar="METHOD",
                   help="METHOD, which otherwise answers at once (SetBootConfigRole, Write, ...), starts a job (4096) "
                        "and is carried out when the job completes")
    p.add_argument("--job-unnamed", action="append", default=[], metavar="METHOD",
                   help="METHOD answers 4096 without naming its job (the job runs all the same)")
    p.add_argument("--job-state-once", type=int, metavar="STATE",
                   help="every job reads STATE (e.g. 12 Query Pending) at its first read that finds it running, "
                        "then runs on")
    p.add_argument("--event-cafile", help="CA file to verify https event sinks")
    p.add_argument("--kvm-consent", action="append", default=[], metavar="[NAME=]ANSWER",
                   help="enabling a KVM access point (the one named NAME, or any) asks the user for consent, who "
                        "answers granted, rejected or noinput")
    p.add_argument("--kvm-consent-reads", type=int, default=1,
                   help="reads of the access point that still report the consent request")
    args = p.parse_args(argv)
    try:
        if not ipaddress.ip_address(args.host).is_loopback:
            p.error("--host must be a loopback address")
    except ValueError:
        p.error("--host must be a loopback address")
    if args.tls and not (args.cert and args.key):
        p.error("--tls needs --cert and --key")
    algorithms = [a.strip().upper() for a in args.digest_alg.split(",") if a.strip()]
    if not algorithms or any(a not in auth.ALGORITHMS for a in algorithms):
        p.error("--digest-alg takes MD5, SHA-256, MD5-sess, SHA-256-sess")
    args.algorithms = algorithms
    args.fault_on = [_fault_switch(p, f) for f in args.fault_on]
    args.misreply = [_misreply_switch(p, m) for m in args.misreply]
    if args.systems < 1:
        p.error("--systems must be at least 1")
    args.job_seconds = [_job_seconds(p, text) for text in args.job_seconds]
    if args.extra_accounts < 0:
        p.error("--extra-accounts must not be negative")
    return args


def _job_seconds(parser, text):
    """(method or None for any, seconds) of a --job-seconds switch."""
    method, _, seconds = text.rpartition("=")
    try:
        value = float(seconds)
    except ValueError:
        value = -1.0
    if value < 0 or value != value:
        parser.error("--job-seconds takes [METHOD=]S, S a number of seconds not below 0")
    return (method or None, value)


def _fault_switch(parser, text):
    try:
        return fault_switch(text)
    except ValueError as exc:
        parser.error(str(exc))


def _misreply_switch(parser, text):
    try:
        return misreply_switch(text)
    except ValueError as exc:
        parser.error(str(exc))


def _searched_base(count, bound, attribute=None):
    """The first port of a searched range. One port is the kernel's choice; a range starts at random below the
    ephemeral ports, where the connections of a busy machine cannot take a port in its middle."""
    if bound:
        first = bound[0]
        return getattr(first, attribute) if attribute else first.server_address[1]
    return 0 if count == 1 else random.randrange(10000, 32000 - count)


def bind_servers(args, systems, authenticator, log, faults):
    """Binds one server per system on consecutive ports; with port 0 the base is searched."""
    for _attempt in range(50):
        servers = []
        try:
            for i, system in enumerate(systems):
                port = args.port + i if args.port else _searched_base(len(systems), servers) + i
                servers.append(httpd.Server((args.host, port), system, args, authenticator, log, faults))
            return servers
        except OSError:
            for s in servers:
                s.server_close()
            if args.port:
                raise
    raise OSError("no free range of %d ports" % len(systems))


def bind_rmcp(args, count):
    for _attempt in range(50):
        responders = []
        try:
            for i in range(count):
                port = args.rmcp_port + i if args.rmcp_port else _searched_base(count, responders, "port") + i
                responders.append(rmcp.Responder(args.host, port, dash=not args.rmcp_no_dash))
            return responders
        except OSError:
            for r in responders:
                r.stop()
            if args.rmcp_port:
                raise
    raise OSError("no free range of %d UDP ports" % count)


def next_signal(signals):
    """Sleeps until a signal handler has queued a word and returns it."""
    while not signals:
        time.sleep(0.2)
    return signals.popleft()


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    with open(args.fixture, encoding="utf-8") as f:
        base = Repository(generated.add_accounts(json.load(f), args.extra_accounts))
    systems = [System(base if i == 0 else base.clone(), args) for i in range(args.systems)]
    authenticator = auth.make(args.auth, args.realm, args.user, args.password, args.algorithms,
                              args.nonce_lifetime)
    log = httpd.RequestLog(args.log)
    faults = httpd.FaultSwitches(args.drop_after, args.delay_ms, args.close_after)
    servers = bind_servers(args, systems, authenticator, log, faults)
    scheme = "https" if args.tls else "http"
    host = "[%s]" % args.host if ":" in args.host else args.host
    for system, server in zip(systems, servers):
        system.address = "%s://%s:%d/wsman" % (scheme, host, server.server_address[1])
    responders = bind_rmcp(args, len(systems)) if args.rmcp_port is not None else []

    # The handlers only queue a word: a handler that takes a lock (Event.set,
    # Thread.start) can interrupt the main thread while it holds that very
    # lock and hang the simulator for good.
    signals = collections.deque()
    signal.signal(signal.SIGTERM, lambda *_: signals.append("stop"))
    signal.signal(signal.SIGINT, lambda *_: signals.append("stop"))
    signal.signal(signal.SIGUSR1, lambda *_: signals.append("indicate"))
    threads = [threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
               for s in servers]
    for t in threads:
        t.start()
    for r in responders:
        print("rmcp on %d" % r.port, flush=True)
    print("listening on %d" % servers[0].server_address[1], flush=True)
    while next_signal(signals) != "stop":
        threading.Thread(target=lambda: [s.events.send_indication() for s in systems], daemon=True).start()
    # A reply held back for a test never holds up the end.
    faults.release()
    for s in servers:
        s.shutdown()
        s.server_close()
    for r in responders:
        r.stop()
    for system in systems:
        system.events.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
