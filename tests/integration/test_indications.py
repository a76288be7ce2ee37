"""Indications against the simulator: filters, filter collections and alert
destinations created, read back through their targets and deleted; static,
dynamic and collection subscriptions delivering to a receiver on loopback,
renewed (the expiry the simulator holds changes) and ended; the JSON
subscription request; and the interactive dialogue typed into a terminal."""
import calendar
import http.client
import http.server
import json
import os
import re
import shlex
import shutil
import tempfile
import threading
import time
import unittest

from dashsim_run import SOURCE, login_json, login_options, simulator
from test_menus import Terminal
from vantrel_run import run

ALL_CLASSES = "http://schemas.dmtf.org/wbem/wscim/1/*"


class Receiver:
    """A loopback HTTP server that keeps the body of every POST it gets."""

    def __init__(self):
        bodies, arrived = [], threading.Event()

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                bodies.append(self.rfile.read(int(self.headers.get("Content-Length", 0))).decode())
                arrived.set()
                self.send_response(200)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass

        self.bodies, self.arrived = bodies, arrived
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/sink" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def wait(self, seconds=10):
        return self.arrived.wait(seconds)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class IndicationsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        context = simulator()
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)
        self.receiver = Receiver()
        self.addCleanup(self.receiver.close)

    def text(self, *args, stdin=""):
        return run(*login_options(self.port), *args, stdin=stdin)

    def ok(self, *args, stdin=""):
        result = self.text(*args, stdin=stdin)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout.strip()

    def json_request(self, words, target=None):
        request = {**login_json(self.port), "Commands": list(words)}
        if target:
            request["t"] = target
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path)
        return result, json.loads(result.stdout)

    def members(self, word):
        result, answer = self.json_request(["enumerate", word])
        self.assertEqual(result.returncode, 0, result.stderr)
        return answer.get("Members", [])

    def simulator_get(self, path, body=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        conn.request("POST" if body is not None else "GET", path, body)
        data = json.loads(conn.getresponse().read())
        conn.close()
        return data

    def active(self):
        """The subscriptions the simulator holds, by NotifyTo address."""
        return {s["notifyTo"]: s for s in self.simulator_get("/dashsim/subscriptions")}

    def test_filters_destinations_and_collections_are_created_shown_and_deleted(self):
        query = "SELECT * FROM CIM_AlertIndication WHERE PerceivedSeverity = 2"
        self.assertEqual(self.ok("indication", "createfilter", "CQL", query), "Filter created successfully")
        created = self.members("indicationfilter")[2]
        self.assertEqual((created["Query"], created["QueryLanguage"], created["SourceNamespace"]),
                         (query, "CQL", "root/interop"))
        shown = self.ok("-t", "indicationfilter[2]", "show")
        self.assertIn("IndicationFilter Instance 2\n", shown)
        self.assertIn("Query                             : " + query + "\n", shown)

        self.assertEqual(self.ok("indication", "createdestination", "http://127.0.0.1:9/new"),
                         "Destination created successfully")
        destinations = self.members("alertdestination")
        self.assertEqual(destinations[2]["Destination"], "http://127.0.0.1:9/new")
        self.assertIn("Alert Destination Instance0\n", self.ok("-t", "alertdestination[0]", "show"))
        self.assertEqual(destinations[0]["Protocol"], "WS-Management")
        self.assertEqual(destinations[0]["PersistenceType"], "Permanent")

        self.assertEqual(self.ok("indication", "createcollectionfilter", "Mine", "0,2"),
                         "Filter Collection created successfully")
        self.assertEqual(self.members("filtercollection")[1]["CollectionName"], "Mine")
        listed = json.loads(self.ok("-t", "filtercollection[1]", "showallfilters"))
        self.assertEqual(listed, {"Members": [
            {"Name": "DASHSIM:Filter:AllAlerts", "QueryString": "SELECT * FROM CIM_AlertIndication"},
            {"Name": created["Name"], "QueryString": query}]})

        refused = self.text("indication", "createcollectionfilter", "Other", "0,9")
        self.assertEqual((refused.returncode != 0, refused.stderr), (True, "Error : Filter instance 9 not found\n"))

        for target, answer in (("filtercollection[1]", "Filter Collection Deleted Successfully"),
                               ("indicationfilter[2]", "Indication Filter Deleted Successfully"),
                               ("alertdestination[2]", "Alert Destination Deleted Successfully")):
            with self.subTest(target):
                self.assertEqual(self.ok("-t", target, "delete"), answer)
        self.assertEqual((len(self.members("filtercollection")), len(self.members("indicationfilter")),
                          len(self.members("alertdestination"))), (1, 2, 2))

        for words, message in ((["-t", "indicationfilter[0]", "Delete"], "Invalid command 'Delete'\n"),
                               (["-t", "filtercollection[0]", "ShowAllFilters"], "Invalid command 'ShowAllFilters'\n")):
            with self.subTest(words=words):
                result = self.text(*words)
                self.assertEqual((result.returncode != 0, result.stderr), (True, message))

    def test_subscriptions_deliver_renew_and_end(self):
        url = self.receiver.url
        self.assertEqual(self.ok("indication", "staticsubscribe", url, "push", "PT600S", "1"),
                         "Indication subscription created successfully")
        subscriptions = self.members("indicationsubscription")
        # The fixture's own subscription: its handler's destination, not the
        # backup listener whose name merely contains the handler's name.
        self.assertEqual((subscriptions[0]["FilterName"], subscriptions[0]["Destination"],
                          subscriptions[0]["FailureTriggerTimeInterval"], subscriptions[0]["RepeatNotificationCount"]),
                         ("DASHSIM:Filter:AllAlerts", "http://127.0.0.1:9/eventsink", 6000000000, 3))
        self.assertEqual((subscriptions[1]["FilterName"], subscriptions[1]["Destination"],
                          subscriptions[1]["SubscriptionState"]), ("DASHSIM:Filter:Critical", url, "Enabled"))
        self.assertIn("Filter Name                     : DASHSIM:Filter:Critical\n",
                      self.ok("-t", "indicationsubscription[1]", "show"))

        self.assertEqual(self.simulator_get("/dashsim/send-indication", json.dumps({"properties": {
            "PerceivedSeverity": 7}})), {"queued": 1})
        self.assertTrue(self.receiver.wait(), "no indication arrived")
        self.assertIn("CIM_AlertIndication", self.receiver.bodies[0])

        self.assertAlmostEqual(self.active()[url]["expiresIn"], 600, delta=30)
        tomorrow = time.strftime("%Y-%m-%dT%H:%M:%S+00:00", time.gmtime(time.time() + 86400))
        self.assertEqual(self.ok("-t", "indicationsubscription[1]", "renew", tomorrow, "extra"),
                         "Indication subscription renewed Successfully")
        self.assertAlmostEqual(self.active()[url]["expiresIn"], 86400, delta=30)
        self.assertIn("Renew operation successful.", self.ok("indication", "renew", stdin="1\n"))
        self.assertAlmostEqual(self.active()[url]["expiresIn"], 3600, delta=30)

        refused = self.text("-t", "indicationsubscription[1]", "renew")
        self.assertEqual((refused.returncode != 0, refused.stderr), (True, "Invalid Command\n"))
        self.assertAlmostEqual(self.active()[url]["expiresIn"], 3600, delta=30)

        listing = self.text("indication", "unsubscribe", stdin="2\n")
        self.assertIn("\n Filter Collection Instance 1\nFilter Name                : DASHSIM:Filter:Critical\n",
                      listing.stdout)
        self.assertEqual(listing.stderr, "Error : Subscription instance 2 not found\n")
        self.assertIn("Unsubscribe operation successful.", self.ok("indication", "unsubscribe", stdin="1\n"))
        self.assertEqual(self.active(), {})
        self.assertEqual(len(self.members("indicationsubscription")), 1)

    def test_dynamic_collection_and_json_subscriptions(self):
        url = self.receiver.url
        # Expiration 0 asks for none; plain seconds become a duration.
        self.assertEqual(self.ok("indication", "dynamicsubscribe", url, "push", "0", "CQL",
                                 "SELECT * FROM CIM_AlertIndication WHERE PerceivedSeverity = 2", ALL_CLASSES),
                         "Event subscribed successfully")
        self.assertIsNone(self.active()[url]["expiresIn"])
        self.assertEqual(self.simulator_get("/dashsim/send-indication", json.dumps({"properties": {
            "PerceivedSeverity": 3}})), {"queued": 0})
        self.assertEqual(self.ok("-t", "indicationsubscription[1]", "unsubscribe"), "UnSubscribed Successfully")

        collection_url = url + "/collection"
        self.assertEqual(self.ok("indication", "collectionsubscribe", collection_url, "push", "60", "0"),
                         "Indication subscription created successfully")
        self.assertAlmostEqual(self.active()[collection_url]["expiresIn"], 60, delta=10)
        # Both member filters pass a critical alert, which still arrives once.
        self.assertEqual(self.simulator_get("/dashsim/send-indication", json.dumps({"properties": {
            "PerceivedSeverity": 7}})), {"queued": 1})
        self.assertTrue(self.receiver.wait())

        json_url = url + "/json"
        result, answer = self.json_request(["indication", "subscribe", " 0", json_url])
        self.assertEqual((result.returncode, answer["ErrorCode"], answer["ErrorMessage"]),
                         (0, 0, "Indication Filter Created Successfully"))
        self.assertIn(json_url, self.active())
        for words, message in ((["indication", "subscribe", "1", json_url], "Error : Filter instance 1 not found"),
                               (["indication", "subscribe", "x", json_url], "Error : Invalid Filter instance"),
                               (["indication", "subscribe", "0"], "Invalid Command")):
            with self.subTest(words=words):
                _result, answer = self.json_request(words)
                self.assertEqual((answer["ErrorCode"], answer["ErrorMessage"]), (-1, message))

        for words, message in ((["staticsubscribe", url, "push", "NULL", "01x"], "Error : Invalid Filter instance\n"),
                               (["staticsubscribe", url, "push", "NULL", "3"], "Error : Filter instance 3 not found\n"),
                               (["staticsubscribe", "http://192.0.2.1/sink", "push", "NULL", "0"],
                                "Error: Subscribe Events Failed\nReason: wse:EventSourceUnableToProcess (NotifyTo must be an http "
                                "or https address on the loopback interface.)\n")):
            with self.subTest(words=words):
                refused = self.text("indication", *words)
                self.assertEqual((refused.returncode != 0, refused.stderr), (True, message))

    def test_examples_of_the_dynamic_subscription_help_subscribe(self):
        # The help follows the refused command line; each of its example lines,
        # aimed at the simulator and a receiver path of its own, must work.
        shown = self.text("indication", "dynamicsubscribe").stdout
        examples = [shlex.split(line) for line in shown.partition("Example:\n")[2].splitlines() if line.strip()]
        self.assertEqual(len(examples), 2, shown)
        for number, example in enumerate(examples):
            words = example[example.index("indication"):]
            url = "%s/example%d" % (self.receiver.url, number)
            words[2] = url
            with self.subTest(words=words):
                self.assertEqual(self.ok(*words), "Event subscribed successfully")
                self.assertIn(url, self.active())

    def test_readme_subscription_examples_run_in_order(self):
        # docs/vantrel.md's subscribe and renew lines, run one after the other as a
        # new administrator would, with the simulator and the receiver filled in.
        with open(os.path.join(SOURCE, "docs", "vantrel.md")) as f:
            readme = f.read()
        lines = re.findall(r"^    vantrel -h HOST \.\.\. ((?:indication staticsubscribe|-t indicationsubscription)[^#\n]*)",
                           readme, re.M)
        self.assertEqual(len(lines), 2, lines)
        for line in lines:
            words = shlex.split(line.replace("http://CONSOLE:PORT/sink", self.receiver.url))
            with self.subTest(words=words):
                self.ok(*words)
        self.assertAlmostEqual(self.active()[self.receiver.url]["expiresIn"],
                               calendar.timegm(time.strptime("2030-01-01", "%Y-%m-%d")) - time.time(), delta=60)

    def test_a_refused_change_of_a_subscription_says_why(self):
        # The fixture's own subscription is not one the simulator can renew.
        for words, failure, reason in (
                (["renew", "2030-01-01T00:00:00Z"], "Renew Indication subscription failed",
                 "wse:UnableToRenew (No subscription None.)"),
                (["unsubscribe"], "UnSubscribe failed", "wsa:DestinationUnreachable (No subscription None.)")):
            with self.subTest(words=words):
                refused = self.text("-t", "indicationsubscription[0]", *words)
                self.assertEqual((refused.returncode, refused.stderr),
                                 (255, "%s\nReason: %s\n" % (failure, reason)))

    @unittest.skipUnless(shutil.which("tmux"), "tmux is not installed (scripts/install-deps installs it)")
    def test_interactive_dialogue_ends_in_the_subscription(self):
        url = self.receiver.url
        terminal = Terminal(*login_options(self.port), "indication", "subscribe")
        self.addCleanup(terminal.close)
        terminal.answer("Notification URI [Mandatory]:", url)
        terminal.answer("Choose Mode [1] :", "1")
        terminal.answer("Expiration Time [Optional] :", "PT900S")
        terminal.answer("Choose the type of filter subscription [1/2/3]: ", "4")
        terminal.wait_for("Invalid option selected...")
        terminal.answer("Choose the type of filter subscription [1/2/3]: ", "2", 2)
        shown = terminal.wait_for("Choose valid instance number from the above list : ")
        self.assertIn("Indication Filter Instance 1", shown)
        terminal.type("1")
        terminal.wait_for("EndTo URI [Default - Delivered to NotifyTo URI]:")
        terminal.key("Enter")
        terminal.answer("Choose the type [1/2] :", "1")
        terminal.wait_for("Locale (Ex: ln-en) [Optional] :")
        terminal.key("Enter")
        terminal.answer("Request BookMarks [Y/N] [Optional] :", "n")
        terminal.wait_for("Heartbeat Interval in seconds [Optional] :")
        terminal.key("Enter")
        terminal.answer("Connection Retry Count [Optional] :", "2")
        terminal.wait_for("Indication subscription created successfully")
        self.assertEqual(terminal.exit_code(), 0)
        self.assertAlmostEqual(self.active()[url]["expiresIn"], 900, delta=30)
        subscriptions = self.members("indicationsubscription")
        self.assertEqual((subscriptions[1]["FilterName"], subscriptions[1]["Destination"]),
                         ("DASHSIM:Filter:Critical", url))


if __name__ == "__main__":
    unittest.main()
