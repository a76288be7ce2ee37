#!/usr/bin/env python3
"""Compares the WS-Management exchanges of every read command, and of the changes, of two staged installations
against the DASH simulator.

    python3 bench/command_exchanges.py STAGE --before OTHER_STAGE [--variant NAME]... [--all]

STAGE and OTHER_STAGE are staged installations (bin/vantrel and registry.reg), absolute or relative to the
current folder. The commands: `enumerate all`, and for every target of its JSON document (record log and log
entry too) `enumerate TARGET` and `-t TARGET[0] show` and `-t TARGET[1] show` (the desktop fixture holds two of
several targets, the second computer system without power data of its own), plus the power status of both
computer systems and a sensor reading; each in text and in JSON (-jdo). Every command of one stage and variant
runs against one simulator (they only read), its exchanges counted from the simulator's log since the command
before (401 challenges aside). Variants (all by default): `desktop` (the fixture as it is), `filter-only`
(`--association-filter-only`: a controller that refuses the bulk association enumerations, so the listings walk)
and `computed` (every association filter refused: the walks are computed on the client from the classes).
Prints, per variant, the commands whose exchanges differ or repeat (every command with --all) with the exchanges
of each stage by operation and class where they differ, the exchanges of each that repeat an earlier one of the
same command (as for the changes below), and the sums. The variant `changes` runs each command of CHANGES
(changes of the system, two menus of `capabilities`, a text console start) against a fresh simulator per stage,
and prints also the exchanges of STAGE that repeat an earlier one of the same command (same envelope; Pulls and
the polls of a job aside). The variant `kvm` runs the KVM starts of KVM_STARTS each against a fresh simulator per
stage, with a one-line viewer in an installation of its own (kvm_start_check.py's), and prints the same; an
access point's polls repeat by design, so its repeats are those of other classes.
"""
import argparse
import collections
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from computersystem_show import DESKTOP, PASSWORD, USER, exchanges, start_simulator, stop_simulator  # noqa: E402
from kvm_start_check import TRIVIAL_VIEWER, Installation  # noqa: E402

ACTION = re.compile(r"<(?:\w+:)?Action\b[^>]*>([^<]*)</")
RESOURCE = re.compile(r"<(?:\w+:)?ResourceURI\b[^>]*>([^<]*)</")

VARIANTS = {
    "desktop": [],
    "filter-only": ["--association-filter-only"],
    # A controller that refuses the association filter: every walk is computed on the client from the classes.
    "computed": ["--fault-on", "*/AssociationFilter=wsen:FilterDialectRequestedUnavailable"],
}

# Commands that change the system (and the menus of one that asks), each run against a fresh simulator (desktop
# fixture): (target, words[, standard input[, environment]]).
CHANGES = [
    ("computersystem[0]", ["power", "cycle"]),
    ("computersystem[0]", ["power", "supportedstates"]),
    ("computersystem[0]", ["bootconfig", "add", "1", "false", "true", "3", "0"]),
    ("computersystem[0]", ["user", "add", "tester1", "Tester1pass"]),
    ("computersystem[0]", ["opaquemanagementdata", "create", "notes", "64"]),
    ("battery[1]", ["enable"]),
    ("bios[0]", ["setattribute", "BootDelay", "11"]),
    ("bootconfig[0]", ["changebootorder", "2", "0"]),
    ("bootconfig[0]", ["setdefault"]),
    ("bootconfig[1]", ["delete"]),
    ("diskinfo[1]", ["wipedisk", "enable"]),
    ("indicationsubscription[1]", ["renew"]),
    ("indicationsubscription[1]", ["unsubscribe"]),
    ("indicatorled[0]", ["blink"]),
    ("kvmredirection[0]", ["disable"]),
    ("kvmredirection[0]", ["enablewinrekvm"]),
    ("logentry[0]", ["delete"]),
    ("recordlog[0]", ["clear"]),
    ("mediaredirection[0]", ["enable"]),
    ("role[1]", ["addpermission", "write,Operator"]),
    ("role[1]", ["removepermission", "read,*"]),
    ("role[0]", ["setpermission", "read,*"]),
    ("sensor[1]", ["setthreshold", "lnc", "-5"]),
    ("sensor[0]", ["eventsubscribe", "push", "3600", "60"]),
    ("software[1]", ["install", "http://127.0.0.1/fw.bin"]),
    ("ssh[0]", ["enable"]),
    ("telnet[0]", ["disable"]),
    ("textredirection[0]", ["activate"]),
    ("textredirection[0]", ["disable"]),
    ("usbredirection[0]", ["activate"]),
    ("usbredirection[0]", ["disable"]),
    ("user[1]", ["assignroles", "ReadOnly"]),
    ("user[1]", ["removeroles", "Operator"]),
    ("user[1]", ["changepassword", "N3w-Secret"]),
    ("user[1]", ["disable"]),
    ("user[1]", ["delete"]),
    # The menus of the capabilities command that list the text and USB redirection services' modes.
    (None, ["capabilities"], "15\nn\n"),
    (None, ["capabilities"], "16\nn\n"),
    # The text console start: the reboot, a real boot wait of 7 s, and a terminal program that ends at once.
    ("textredirection[0]", ["starttcr"], "", {"VANTREL_TERMINAL_PROGRAM": "/bin/true"}),
]


# KVM starts against a fresh simulator each, with a one-line viewer: (JSON mode, target, words). startkvm restarts
# the system and waits for it (16 s of the simulator's time).
KVM_STARTS = [
    (False, "kvmredirection[0]", ["connect"]),
    (True, "kvmredirection[0]", ["connect"]),
    (False, "kvmredirection[0]", ["startoskvm"]),
    (False, "kvmredirection[0]", ["startkvm"]),
]


def operation(envelope):
    """(action, class) of a request; an Identify names no class."""
    action, resource = ACTION.search(envelope), RESOURCE.search(envelope)
    return (action.group(1).rsplit("/", 1)[-1] if action else "?",
            resource.group(1).rsplit("/", 1)[-1] if resource else "")


class Stage:
    """A staged vantrel and the simulator it is measured against."""

    def __init__(self, path, variant, folder):
        stage = os.path.abspath(path)
        self.binary = os.path.join(stage, "bin", "vantrel")
        self.env = dict(os.environ, VANTREL_REGISTRY_FILE=os.path.join(stage, "registry.reg"))
        self.log = os.path.join(folder, "sim.log")
        self.logged = 0
        self.process, self.port = start_simulator(DESKTOP, self.log, 0, VARIANTS[variant])

    def close(self):
        stop_simulator(self.process)

    def run(self, json_mode, target, words, stdin="", env=None):
        """Runs one command; its exchanges as (operation, class) pairs."""
        if json_mode:
            request = {"h": "127.0.0.1", "p": str(self.port), "S": "http", "u": USER, "P": PASSWORD,
                       "Commands": list(words)}
            if target:
                request["t"] = target
            line, text = [self.binary, "-jdo"], json.dumps(request) + "\n"
        else:
            line = [self.binary, "-h", "127.0.0.1", "-p", str(self.port), "-S", "http", "-u", USER, "-P", PASSWORD]
            line += (["-t", target] if target else []) + list(words)
            text = stdin
        subprocess.run(line, input=text, capture_output=True, text=True, env=dict(self.env, **(env or {})),
                       cwd=os.path.dirname(self.binary), timeout=120)
        envelopes = exchanges(self.log)[1]
        self.envelopes, self.logged = envelopes[self.logged:], len(envelopes)
        return [operation(envelope) for envelope in self.envelopes]


def commands(stage):
    """(name, json mode, target, words) of every command measured, from the targets `enumerate all` lists."""
    self_document = subprocess.run(
        [stage.binary, "-jdo"], capture_output=True, text=True, env=stage.env, cwd=os.path.dirname(stage.binary),
        input=json.dumps({"h": "127.0.0.1", "p": str(stage.port), "S": "http", "u": USER, "P": PASSWORD,
                          "Commands": ["enumerate", "all"]}) + "\n").stdout
    targets = [key for key in json.loads(self_document) if key != "logentry"] + ["recordlog", "logentry"]
    found = [("enumerate all", None, ["enumerate", "all"])]
    for target in targets:
        found.append(("enumerate " + target, None, ["enumerate", target]))
        for index in (0, 1):
            found.append(("-t %s[%d] show" % (target, index), "%s[%d]" % (target, index), ["show"]))
    for index in (0, 1):
        found.append(("-t computersystem[%d] power status" % index, "computersystem[%d]" % index,
                      ["power", "status"]))
    found.append(("-t sensor[1] reading", "sensor[1]", ["reading"]))
    return [(name + (" (JSON)" if json_mode else ""), json_mode, target, words)
            for name, target, words in found for json_mode in (False, True)]


def difference(before, after):
    """The (operation, class) pairs one side sent more often than the other, as text."""
    counted_before, counted_after = collections.Counter(before), collections.Counter(after)
    parts = []
    for key in sorted(set(counted_before) | set(counted_after)):
        change = counted_after[key] - counted_before[key]
        if change:
            parts.append("%+d %s %s" % (change, key[0], key[1]))
    return ", ".join(parts)


def repeats(sent, envelopes):
    """The exchanges that repeat an earlier one of the command (same envelope), Pulls and job polls aside: a Pull
    carries its enumeration's context again, and a job is read until it ends."""
    seen, again = set(), []
    for pair, envelope in zip(sent, envelopes):
        if pair[0] == "Pull" or pair == ("Get", "CIM_ConcreteJob"):
            continue
        if envelope in seen:
            again.append(pair)
        seen.add(envelope)
    return again


def measure_changes(args, tmp):
    """Each change against a fresh simulator per stage: the exchanges of both stages, and the repeated ones."""
    print("changes (a fresh simulator each):")
    print("| command | before | after | repeated after | what differs |")
    print("|---|---|---|---|---|")
    totals = [0, 0, 0]
    for number, (target, words, *extra) in enumerate(CHANGES):
        counts = []
        for side, path in enumerate((args.before, args.stage)):
            folder = os.path.join(tmp, "change-%d-%d" % (number, side))
            os.mkdir(folder)
            stage = Stage(path, "desktop", folder)
            try:
                counts.append(stage.run(False, target, words, *extra))
                envelopes = exchanges(stage.log)[1]
            finally:
                stage.close()
            totals[side] += len(counts[-1])
        again = repeats(counts[1], envelopes)
        totals[2] += len(again)
        if args.all or counts[0] != counts[1] or again:
            name = ("-t %s " % target if target else "") + " ".join(words) + (" (menu %s)" % extra[0].split()[0]
                                                                             if extra and extra[0] else "")
            print("| %s | %d | %d | %s | %s |" % (name, len(counts[0]), len(counts[1]),
                                                      ", ".join("%s %s" % pair for pair in again) or "0",
                                                      difference(counts[0], counts[1])))
    print("| %d changes | %d | %d | %d | |" % (len(CHANGES), totals[0], totals[1], totals[2]))


def run_kvm_start(stage_path, folder, json_mode, target, words):
    """One KVM start of the stage against a fresh simulator: its exchanges, and their envelopes."""
    installation = Installation(os.path.join(folder, "install"), os.path.join(os.path.abspath(stage_path), "bin",
                                                                               "vantrel"), TRIVIAL_VIEWER)
    home = os.path.join(folder, "home")
    os.makedirs(os.path.join(home, ".ssh"))
    with open(os.path.join(home, ".ssh", "known_hosts"), "w") as f:
        f.write("127.0.0.1 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5\n")
    stage = Stage(stage_path, "desktop", folder)
    stage.binary = installation.vantrel
    stage.env = dict(os.environ, VANTREL_REGISTRY_FILE=installation.registry, HOME=home, TMPDIR=folder)
    try:
        sent = stage.run(json_mode, target, words)
        return sent, exchanges(stage.log)[1]
    finally:
        stage.close()


def measure_kvm(args, tmp):
    """Each KVM start against a fresh simulator per stage; repeats of the access point's own polls aside."""
    print("kvm (a fresh simulator each, a one-line viewer):")
    print("| command | before | after | repeated after (not the access point) | what differs |")
    print("|---|---|---|---|---|")
    for number, (json_mode, target, words) in enumerate(KVM_STARTS):
        counts = []
        for side, path in enumerate((args.before, args.stage)):
            folder = os.path.join(tmp, "kvm-%d-%d" % (number, side))
            os.mkdir(folder)
            sent, envelopes = run_kvm_start(path, folder, json_mode, target, words)
            counts.append(sent)
        again = [pair for pair in repeats(counts[1], envelopes) if pair[1] != "CIM_KVMRedirectionSAP"]
        name = "-t %s %s%s" % (target, " ".join(words), " (JSON)" if json_mode else "")
        print("| %s | %d | %d | %s | %s |" % (name, len(counts[0]), len(counts[1]),
                                              ", ".join("%s %s" % pair for pair in again) or "0",
                                              difference(counts[0], counts[1])))


def measure_variant(args, variant, tmp):
    folders = [os.path.join(tmp, variant + "-before"), os.path.join(tmp, variant + "-after")]
    for folder in folders:
        os.mkdir(folder)
    before = Stage(args.before, variant, folders[0])
    after = Stage(args.stage, variant, folders[1])
    try:
        listed = commands(after)
        after.logged = len(exchanges(after.log)[1])
        totals, changed = [0, 0, 0, 0], 0
        print("%s:" % variant)
        print("| command | before | after | repeated before | repeated after | what differs |")
        print("|---|---|---|---|---|---|")
        for name, json_mode, target, words in listed:
            sent_before = before.run(json_mode, target, words)
            again_before = repeats(sent_before, before.envelopes)
            sent_after = after.run(json_mode, target, words)
            again_after = repeats(sent_after, after.envelopes)
            for column, count in enumerate((sent_before, sent_after, again_before, again_after)):
                totals[column] += len(count)
            changed += len(sent_before) != len(sent_after)
            if args.all or sent_before != sent_after or again_before or again_after:
                print("| %s | %d | %d | %d | %d | %s |" % (name, len(sent_before), len(sent_after), len(again_before),
                                                           len(again_after), difference(sent_before, sent_after)))
        print("| %d commands, %d of them changed | %d | %d | %d | %d | |" % (len(listed), changed, *totals))
    finally:
        before.close()
        after.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stage")
    parser.add_argument("--before", required=True)
    parser.add_argument("--variant", action="append", choices=sorted(VARIANTS) + ["changes", "kvm"])
    parser.add_argument("--all", action="store_true", help="list every command, not only those that differ")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        for variant in args.variant or list(VARIANTS) + ["changes", "kvm"]:
            if variant == "changes":
                measure_changes(args, tmp)
            elif variant == "kvm":
                measure_kvm(args, tmp)
            else:
                measure_variant(args, variant, tmp)


if __name__ == "__main__":
    main()
