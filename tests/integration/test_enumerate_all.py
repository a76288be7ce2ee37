"""enumerate all against the simulator: the framed text listing with its
sections in order, the one JSON document with every target's key, sections
whose reading the system faults, the exit code that tells a script whether
every section was read, and the requests the run sends (none twice). One
simulator serves the faulted runs and logs their requests; another serves a
run that reads every section."""
import json
import os
import re
import tempfile
import unittest

from dashsim_run import login_json, login_options, simulator
from vantrel_run import run

FRAME = "=" * 80
LISTING_ORDER = [
    "Alert Destination", "Battery", "BIOS", "Boot Config", "Computer System", "DHCP Client", "DNS Client",
    "Ethernet Port", "Fan", "Filter Collection", "Indication Filter", "Indication Subscription", "Indicator LED",
    "IP Configuration", "IP Interface", "KVM Redirection", "Media Redirection", "Memory", "Network Port",
    "Opaque Management Data", "Operating System", "PCI Device", "Physical Asset", "Physical Computer System View",
    "Platform Watchdog", "Power Supply", "Processor", "Record Log", "Registered Profile", "Role", "Sensor",
    "Service Processor", "Software", "Software Installation", "Software Installation Capabilities", "SSH",
    "Telnet", "Text Redirection", "Upgradable Software", "USB Redirection", "User", "WiFi Port",
]
KEYS = sorted([
    "computersystem", "user", "kvmredirection", "bootconfig", "recordlog", "usbredirection", "textredirection",
    "asset", "fan", "sensor", "battery", "telnet", "ssh", "dhcpclient", "dnsclient", "ipinterface",
    "ipconfiguration", "serviceprocessor", "registeredprofile", "softwareinstallationservice",
    "softwareinstallationservicecapabilities", "opaquemanagementdata", "physicalcomputersystemview", "memory",
    "processor", "indicationfilter", "filtercollection", "alertdestination", "indicationsubscription", "software",
    "upgradablesoftware", "bios", "logentry", "ethernetport", "operatingsystem", "powersupply", "networkport",
    "indicatorled", "mediaredirection", "pcidevice", "platformwatchdog", "role", "diskinfo", "vesk",
    "powerscheduler", "wifiport",
])
# The simulator faults on the association that ties boot configurations (and
# IP configurations) to their settings, so the boot configurations' owner
# raises, and on the enumeration of the fans, which gives their owner no list.
# (switch, listing title, document key)
FAULTED = [
    ("CIM_ElementSettingData/Enumerate", "Boot Config", "bootconfig"),
    ("CIM_Fan/Enumerate", "Fan", "fan"),
]
FAILED = 255
HEADER = re.compile(r"^" + FRAME + r"\n(.+)\n" + FRAME + r"\n\n", re.M)
VOLATILE = re.compile(r"<wsa:MessageID[^>]*>[^<]*</wsa:MessageID>|<wsa:To[^>]*>[^<]*</wsa:To>")


def exchanges(log):
    """The request envelopes of the log, in order; challenged sends counted once."""
    with open(log, encoding="utf-8", errors="replace") as f:
        blocks = f.read().split("=== request ")[1:]
    envelopes = []
    for block in blocks:
        request, _, reply = block.partition("=== reply ")
        if " 401 " in reply.splitlines()[1]:
            continue
        envelopes.append(VOLATILE.sub("", request[request.find("<s:Envelope"):]))
    return envelopes


class LoggedSimulator:
    """Mixin for a unittest.TestCase whose tests look at what one set of runs
    against one logging simulator (started with SIMULATOR options) printed and
    sent: `collect` makes the runs."""
    SIMULATOR = ()

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.log = os.path.join(cls.tmp.name, "requests.log")
        cls.context = simulator("--log", cls.log, *cls.SIMULATOR)
        cls.port = cls.context.__enter__()
        try:
            cls.collect()
        except BaseException:
            # tearDownClass does not run after a failed set-up: the simulator would be left running.
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()


class EnumerateAllTest(LoggedSimulator, unittest.TestCase):
    SIMULATOR = [argument for switch, _title, _key in FAULTED for argument in ("--fault-on", switch)]

    @classmethod
    def collect(cls):
        cls.listing = run(*login_options(cls.port), "enumerate", "all")
        cls.listing_requests = exchanges(cls.log)
        request = os.path.join(cls.tmp.name, "all.json")
        with open(request, "w") as f:
            json.dump({**login_json(cls.port), "Commands": ["enumerate", "all"]}, f)
        cls.document = run("-ji", request)

    def titles(self):
        return [match.group(1) for match in HEADER.finditer(self.listing.stdout)]

    def test_listing_sections_in_order_with_counts(self):
        self.assertEqual(self.listing.returncode, FAILED, self.listing.stderr)
        titles = [re.sub(r" \(\d+ instances?\)$", "", title) for title in self.titles()]
        # The fixture offers every target the listing shows.
        self.assertEqual(titles, LISTING_ORDER)
        self.assertIn("Processor (2 instances)", self.titles())
        self.assertIn("Service Processor (1 instance)", self.titles())
        self.assertIn("\nService Processor Instance 0\n", self.listing.stdout)
        self.assertNotIn("No resources found", self.listing.stdout)

    def test_failed_sections_show_their_error_and_the_others_remain(self):
        document = self.parsed()
        for switch, title, key in FAULTED:
            with self.subTest(switch):
                reason = "(Fault injected for %s.)" % switch
                self.assertIn("%s\n%s\n%s\n\nError: CIM Error : wsman:InternalError %s\n"
                              % (FRAME, title, FRAME, reason), self.listing.stdout)
                self.assertEqual(document[key]["ErrorCode"], -1)
                self.assertTrue(document[key]["ErrorMessage"].endswith(reason), document[key])
                # Why, as every failure's JSON answer gives it.
                self.assertEqual(document[key]["VerboseMessage"], "wsman:InternalError " + reason, document[key])
        self.assertEqual(len(document["processor"]["Members"]), 2)

    def parsed(self):
        self.assertEqual(self.document.returncode, FAILED, self.document.stderr)
        return json.loads(self.document.stdout)

    def test_document_has_every_key(self):
        document = self.parsed()
        self.assertEqual(sorted(document), KEYS)
        self.assertIsNone(document["logentry"])
        processors = document["processor"]
        self.assertEqual(list(processors), ["@odata.id", "@odata.type", "Id", "Members", "Name"])
        self.assertEqual(processors["@odata.id"], "/DASH/v1/ProcessorCollection")
        self.assertEqual([m["InstanceNumber"] for m in processors["Members"]], [0, 1])
        sensor = document["sensor"]
        self.assertEqual((sensor["@odata.id"], sensor["@odata.type"], sensor["Id"], sensor["Name"]),
                         ("/DASH/v1/SensorCollection", "#SensorCollection.v1_0_0.SensorCollection",
                          "SensorCollection", "Sensor Collection"))
        self.assertEqual(len(document["serviceprocessor"]["Members"]), 1)
        self.assertTrue(document["diskinfo"]["Members"])

    def test_no_request_is_sent_twice(self):
        seen = set()
        repeated = []
        for envelope in self.listing_requests:
            if envelope in seen:
                repeated.append(envelope)
            seen.add(envelope)
        self.assertGreater(len(self.listing_requests), 0)
        self.assertEqual(repeated, [], "%d of %d requests repeat" % (len(repeated), len(self.listing_requests)))


class EverySectionReadTest(unittest.TestCase):
    def test_exit_0_when_every_section_was_read(self):
        # A system without fans answers that it has no such class: the section
        # is absent, nothing failed.
        with simulator("--fault-on", "CIM_Fan/Enumerate=wsa:DestinationUnreachable") as port, \
                tempfile.TemporaryDirectory() as tmp:
            listing = run(*login_options(port), "enumerate", "all")
            self.assertEqual(listing.returncode, 0, listing.stderr)
            self.assertNotIn(FRAME + "\n\nError: ", listing.stdout)
            self.assertNotIn(FRAME + "\nFan", listing.stdout)
            request = os.path.join(tmp, "all.json")
            with open(request, "w") as f:
                json.dump({**login_json(port), "Commands": ["enumerate", "all"]}, f)
            document = run("-ji", request)
            self.assertEqual(document.returncode, 0, document.stderr)
            self.assertIsNone(json.loads(document.stdout)["fan"])


class PairedSectionsTest(LoggedSimulator, unittest.TestCase):
    """The sections one owner fills together stand apart: the software's keyless references fail only the
    updatable part, and on a system without network ports the Wi-Fi ports' fault is theirs alone."""
    SIMULATOR = ["--misreply", "CIM_SoftwareIdentity/*=no-selectors",
                 "--fault-on", "CIM_NetworkPort/Enumerate=wsa:DestinationUnreachable",
                 "--fault-on", "CIM_WiFiPort/Enumerate"]

    @classmethod
    def collect(cls):
        cls.listing = run(*login_options(cls.port), "enumerate", "all")
        request = os.path.join(cls.tmp.name, "all.json")
        with open(request, "w") as f:
            json.dump({**login_json(cls.port), "Commands": ["enumerate", "all"]}, f)
        cls.document = run("-ji", request)

    def test_each_section_shows_its_own_listing_or_its_own_error(self):
        self.assertEqual(self.listing.returncode, FAILED, self.listing.stderr)
        text = self.listing.stdout
        self.assertIn("%s\nSoftware (5 instances)\n%s\n" % (FRAME, FRAME), text)
        self.assertRegex(text, r"%s\nUpgradable Software\n%s\n\nError: .*CIM_SoftwareIdentity" % (FRAME, FRAME))
        self.assertNotIn(FRAME + "\nNetwork Port", text)
        self.assertIn("%s\nWiFi Port\n%s\n\nError: CIM Error : wsman:InternalError "
                      "(Fault injected for CIM_WiFiPort/Enumerate.)\n" % (FRAME, FRAME), text)
        self.assertEqual(self.document.returncode, FAILED, self.document.stderr)
        document = json.loads(self.document.stdout)
        self.assertEqual(len(document["software"]["Members"]), 5)
        self.assertEqual(document["upgradablesoftware"]["ErrorCode"], -1)
        self.assertIn("CIM_SoftwareIdentity", document["upgradablesoftware"]["ErrorMessage"])
        self.assertIsNone(document["networkport"])
        self.assertEqual(document["wifiport"]["ErrorCode"], -1)
        self.assertIn("CIM_WiFiPort/Enumerate", document["wifiport"]["ErrorMessage"])


class SectionsMatchTheirTargetsTest(LoggedSimulator, unittest.TestCase):
    """Every section of the whole document and of the framed listing is what
    the target's own command shows, and the whole run costs no more requests
    than the targets' own runs together."""

    @classmethod
    def collect(cls):
        cls.whole, cls.whole_requests = cls.document("all")
        cls.own = {key: cls.document(key) for key in KEYS}
        cls.listing = run(*login_options(cls.port), "enumerate", "all").stdout
        cls.own_text = {key: run(*login_options(cls.port), "enumerate", key).stdout for key in KEYS}

    @classmethod
    def document(cls, target):
        """The JSON answer to `enumerate target` and the exchanges it sent."""
        before = len(exchanges(cls.log)) if os.path.exists(cls.log) else 0
        request = os.path.join(cls.tmp.name, "request.json")
        with open(request, "w") as f:
            json.dump({**login_json(cls.port), "Commands": ["enumerate", target]}, f)
        answer = run("-ji", request, timeout=300)
        return json.loads(answer.stdout), exchanges(cls.log)[before:]

    def test_every_section_is_what_its_target_shows(self):
        self.assertEqual(sorted(self.whole), KEYS)
        # Log entries are shown within their record log, not as a section.
        for key in [key for key in KEYS if key != "logentry"]:
            with self.subTest(key):
                section, own = self.whole[key], self.own[key][0]
                if key == "sensor" and section is not None:
                    # The whole document names its own version of the sensor collection.
                    section = {**section, "@odata.type": own["@odata.type"]}
                self.assertEqual(section, own)

    def test_every_framed_section_is_the_text_of_its_target(self):
        def lines(text):
            return [line for line in text.splitlines() if line.strip()]

        parts = HEADER.split(self.listing)
        sections = dict(zip(parts[1::2], parts[2::2]))
        self.assertEqual(len(sections), len(LISTING_ORDER))
        own = [lines(text) for text in self.own_text.values()]
        for title, body in sections.items():
            with self.subTest(title):
                self.assertIn(lines(body), own)

    def test_requests_are_within_the_targets_own(self):
        own = sum(len(requests) for _document, requests in self.own.values())
        self.assertEqual(len(set(self.whole_requests)), len(self.whole_requests), "a request repeats")
        self.assertLessEqual(len(self.whole_requests), 1.1 * own)
        gets = [envelope for envelope in self.whole_requests if "/transfer/Get<" in envelope]
        self.assertEqual(len(gets), 0, "an instance read again comes from one enumeration of its class")


if __name__ == "__main__":
    unittest.main()
