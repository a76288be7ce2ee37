"""The sensor target against the simulator: show, reading and enumerate in
text and JSON, the walks below a processor and a computer system, thresholds
written and read back, the subscription the simulator records, and every
refusal of the sensor's words."""
import json
import os
import socket
import tempfile
import unittest

from dashsim_run import SharedSimulatorCase, login_json, login_options, simulator
from vantrel_run import run

TEMPERATURE = ("\nSensor Instance 0\n"
               "Element Name                : CPU temperature\n"
               "Operational State           : OK\n"
               "Enabled State               : Enabled\n"
               "Device ID                   : TempSensor0\n"
               "Sensor Type                 : Temperature\n"
               "Possible States             : Normal,\n"
               "                              Upper Non-Critical,\n"
               "                              Upper Critical,\n"
               "                              Upper Fatal\n"
               "Current State               : Normal\n"
               "Base Unit                   : Degrees C\n"
               "Unit Modifier               : 0\n"
               "Rate Units                  : None\n"
               "Health State                : OK\n"
               "Sensor Reading              : 46.000000\n"
               "Threshold UNC               : 85\n"
               "Threshold UC                : 95\n"
               "Threshold UF                : 100\n")


def framed(output):
    """The records of an output without the blank lines the program puts around it."""
    return "\n" + output.strip("\n") + "\n"


class SensorReadTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_show_and_the_walks_to_a_sensor(self):
        for target in ("sensor[0]", "processor[0]/sensor[0]"):
            with self.subTest(target=target):
                shown = self.text("-t", target, "SHOW")
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertEqual(framed(shown.stdout), TEMPERATURE)
        below = self.text("-t", "computersystem[0]/sensor[1]", "show")
        self.assertEqual(below.returncode, 0, below.stderr)
        # Millivolts shown in volts: the thresholds scale like the reading.
        self.assertIn("Element Name                : 12V rail\n", below.stdout)
        self.assertIn("Unit Modifier               : -3\n"
                      "Rate Units                  : None\n"
                      "Health State                : OK\n"
                      "Sensor Reading              : 12.096000\n"
                      "Threshold LNC               : 11.400\n"
                      "Threshold UNC               : 12.600\n"
                      "Threshold LC                : 10.800\n"
                      "Threshold UC                : 13.200\n", below.stdout)
        fan = self.text("-t", "processor[0]/sensor[1]", "show")
        self.assertEqual(fan.stderr, "No matching instance found in 'sensor[1]'\n")

    def test_reading_with_its_unit(self):
        rows = [("sensor[0]", "Sensor Reading: 46 Degrees C\n"),
                ("sensor[1]", "Sensor Reading: 12.096 Volts\n"),
                ("sensor[2]", "Sensor Reading: 1450 RPM\n")]
        for target, line in rows:
            with self.subTest(target=target):
                result = self.text("-t", target, "reading")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip("\n") + "\n", line)
        result, answer = self.json(["reading"], target="sensor[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(answer, {"CurrentReading": 12.096, "BaseUnit": "Volts"})

    def test_enumerate_in_text_and_json(self):
        listed = self.text("enumerate", "sensor")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.count("\nSensor Instance "), 4)
        self.assertTrue(framed(listed.stdout).startswith(TEMPERATURE), listed.stdout)
        self.assertIn("Element Name                : System fan speed\n", listed.stdout)
        for target in ("processor[0]", "computersystem[0]"):
            below = self.text("-t", target, "enumerate", "sensor")
            self.assertEqual(below.stdout, listed.stdout)
        result, collection = self.json(["enumerate", "sensor"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["@odata.id"], "/DASH/v1/SensorCollection")
        self.assertEqual(collection["Name"], "Sensor Collection")
        self.assertEqual([m["DeviceID"] for m in collection["Members"]],
                         ["TempSensor0", "VoltSensor0", "FanSensor0", "FanSensor1"])
        self.assertEqual([m["InstanceNumber"] for m in collection["Members"]], [0, 1, 2, 3])

    def test_json_record(self):
        result, record = self.json(["show"], target="sensor[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/SensorCollection/Sensor")
        self.assertEqual(record["@odata.type"], "#Sensor.v1_0_0.Sensor")
        self.assertEqual(record["Name"], "Sensor")
        self.assertEqual(record["DeviceID"], "VoltSensor0")
        self.assertEqual(record["SensorType"], "Voltage")
        self.assertEqual(record["BaseUnit"], "Volts")
        self.assertEqual(record["SensorReading"], 12.096)
        self.assertEqual(record["UnitModifier"], -3)
        self.assertEqual(record["ThresholdUC"], 13.2)
        self.assertEqual(record["ThresholdLF"], "N/A")
        self.assertEqual(record["OperationalState"], ["OK"])
        self.assertEqual(record["InstanceNumber"], 1)
        result, record = self.json(["show"], target="sensor[0]")
        self.assertEqual(record["ThresholdUC"], 95)
        self.assertEqual(record["ThresholdLNC"], "N/A")

    def test_refusals(self):
        rows = [
            (["-t", "sensor[9]", "show"], "No matching instance found in 'sensor[9]'\n"),
            (["-t", "sensor[0]", "Reading"], "Invalid command 'Reading'\n"),
            (["-t", "sensor[0]/fan[0]", "show"], "Invalid target path at 'fan[0]'\n"),
            (["-t", "sensor[0]", "setthreshold", "UC", "85"], "Invalid arguments\n"),
            (["-t", "sensor[0]", "setthreshold", "uc", "5x"], "Invalid arguments\n"),
            (["-t", "sensor[0]", "setthreshold", "uc", ""], "Invalid arguments\n"),
            (["-t", "sensor[0]", "setthreshold", "uc", "2147483648"], "Invalid arguments\n"),
            (["-t", "sensor[0]", "setthreshold", "uc", "85", "1"], "Invalid arguments\n"),
            (["-t", "sensor[2]", "setthreshold", "lnc", "300"],
             "Setting Threshold failed\nReason: Function not supported : RestoreDefaultThresholds Method not Supported\n"),
            (["-t", "sensor[0]", "eventsubscribe", "push", "3600"], "Invalid arguments\n"),
            (["-t", "sensor[0]", "eventsubscribe", "Push", "3600", "60"], "Invalid event mode\n"),
            (["-t", "sensor[0]", "eventsubscribe", "push", "1h", "60"], "Invalid expiration timeout number\n"),
            (["-t", "sensor[0]", "eventsubscribe", "push", "3600", "x"], "Invalid heartbeat interval number\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        verbose = self.text("-v", "1", "-t", "sensor[2]", "setthreshold", "lnc", "300")
        self.assertEqual(verbose.returncode, 255)
        self.assertIn("Setting Threshold failed\nReason: ", verbose.stderr)
        self.assertIn("RestoreDefaultThresholds Method not Supported", verbose.stderr)
        result, answer = self.json(["setthreshold", "uc"], target="sensor[0]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "Invalid arguments")
        helped = self.text("-t", "sensor[0]")
        self.assertEqual(helped.returncode, 255)
        self.assertIn("setthreshold", helped.stdout)


class SensorChangeTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.log = os.path.join(self.tmp.name, "sim.log")
        context = simulator("--log", self.log)
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)

    def text(self, *args):
        return run(*login_options(self.port), *args)

    def test_set_thresholds_and_read_them_back(self):
        result = self.text("-t", "sensor[0]", "setthreshold", "uc", "85")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n"), "Threshold Set Successfully")
        result = self.text("-t", "sensor[1]", "setthreshold", "lnc", "-5")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Threshold UC                : 85\n", self.text("-t", "sensor[0]", "show").stdout)
        # Raw units are written; the record shows them scaled.
        self.assertIn("Threshold LNC               : -0.005\n", self.text("-t", "sensor[1]", "show").stdout)
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump({**login_json(self.port), "t": "sensor[0]", "Commands": ["setthreshold", "unc", "80"]}, f)
        answered = run("-ji", path)
        self.assertEqual(answered.returncode, 0, answered.stderr)
        self.assertEqual(json.loads(answered.stdout)["ErrorCode"], 0)
        with open(path, "w") as f:
            json.dump({**login_json(self.port), "t": "sensor[0]", "Commands": ["show"]}, f)
        record = json.loads(run("-ji", path).stdout)
        self.assertEqual((record["ThresholdUNC"], record["ThresholdUC"]), (80, 85))

    def subscriptions(self):
        """The Subscribe requests of the log with whether each was accepted."""
        with open(self.log, encoding="utf-8", errors="replace") as f:
            blocks = f.read().split("=== request ")[1:]
        found = []
        for block in blocks:
            request, _, reply = block.partition("=== reply ")
            if "eventing/Subscribe<" in request:
                found.append((request, "SubscribeResponse" in reply))
        return found

    def test_eventsubscribe_creates_the_subscription(self):
        host = socket.gethostname()
        said = "Subscribed to the system's alert indications; they are sent to http://%s:%d/eventsink"
        result = self.text("-t", "sensor[0]", "eventsubscribe", "push", "3600", "60")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n"), said % (host, 8080))
        result = self.text("-l", "http:9090,https:9443", "-t", "sensor[1]", "eventsubscribe", "pushack", "600", "30")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n"), said % (host, 9090))
        request = {**login_json(self.port), "t": "sensor[1]", "Commands": ["eventsubscribe", "push", "600", "30"]}
        answer = run("-jdo", stdin=json.dumps(request) + "\n")
        self.assertEqual(answer.returncode, 0, answer.stderr)
        self.assertEqual(json.loads(answer.stdout)["ErrorMessage"], said % (host, 8080))
        made = self.subscriptions()
        self.assertEqual([accepted for _request, accepted in made], [True, True, True])
        self.assertIn("http://%s:8080/eventsink" % host, made[0][0])
        self.assertIn("select * from CIM_AlertIndication where SystemCreationClassName=&quot;CIM_ComputerSystem"
                      "&quot;, SystemName=&quot;DASH-DESKTOP-01&quot;", made[0][0].replace('"', "&quot;"))
        self.assertIn("http://%s:9090/eventsink" % host, made[1][0])
        refused = self.text("-t", "sensor[0]", "eventsubscribe", "pull", "3600", "60")
        self.assertEqual(refused.returncode, 255)
        self.assertEqual(refused.stderr, "Subscription failed\nReason: wse:DeliveryModeRequestedUnavailable (Delivery "
                         "mode http://schemas.dmtf.org/wbem/wsman/1/wsman/Pull is not supported.)\n")

    def test_eventsubscribe_then_runs_the_event_viewer_where_it_subscribed(self):
        # -p is the simulator's port: the viewer listens on the subscription's
        # port instead. Standard input ends before Enter, so it stops there.
        result = self.text("-t", "sensor[0]", "eventsubscribe", "push", "3600", "60", "listenevent")
        self.assertEqual(result.returncode, 255, result.stderr)
        self.assertEqual([accepted for _request, accepted in self.subscriptions()], [True])
        self.assertRegex(result.stdout, r"\nEvents URI: http://[0-9.]+:8080/eventsink\n")


if __name__ == "__main__":
    unittest.main()
