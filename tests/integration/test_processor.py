"""The processor target against the simulator: show and enumerate in text and
JSON, the walk below a processor and below a computer system, and every
refusal of the target frame."""
import unittest

from dashsim_run import SharedSimulatorCase


class ProcessorTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_show_prints_the_record(self):
        result = self.text("-t", "processor[0]", "SHOW", "extra")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n") + "\n",
                         "Processor Instance 0\n"
                         "Element Name                    : CPU 0\n"
                         "Device ID                       : CPU0\n"
                         "Family                          : Intel(R) Core(TM) i7 processor\n"
                         "Stepping                        : 2\n"
                         "CPU Status                      : CPU Enabled\n"
                         "Health State                    : OK\n"
                         "Cur Clock Speed                 : 3600 MHz\n"
                         "Max Clock Speed                 : 4900 MHz\n"
                         "Ext bus speed                   : 100 MHz\n"
                         "Enabled State                   : Enabled\n"
                         "Requested State                 : Not Applicable\n"
                         "Load Percent                    : 7%\n"
                         "Operational State               : OK\n"
                         "Number Of Cores                 : 8\n"
                         "Number Of Enabled Cores         : 8\n"
                         "Number Of Threads Per Processor : 16\n")

    def test_every_processor_and_the_listing(self):
        every = self.text("-t", "processor[*]", "show")
        self.assertEqual(every.returncode, 0, every.stderr)
        self.assertIn("\nProcessor Instance -2\nElement Name                    : CPU 0\n", every.stdout)
        below = self.text("-t", "computersystem[0]/processor[1]", "show")
        self.assertIn("\nProcessor Instance 1\nElement Name                    : CPU 1\n", below.stdout)
        listed = self.text("enumerate", "processor")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.count("\nProcessor Instance "), 2)
        self.assertIn("Load Percent                    : 8%", listed.stdout)

    def test_json_record_and_collection(self):
        result, record = self.json(["show"], target="processor[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/ProcessorCollection/Processor")
        self.assertEqual(record["@odata.type"], "#Processor.v1_0_0.Processor")
        self.assertEqual(record["DeviceID"], "CPU1")
        self.assertEqual(record["NumberOfCores"], 8)
        self.assertEqual(record["NumberOfThreadsPerProcessor"], 16)
        self.assertEqual(record["OperationalState"], ["OK"])
        self.assertEqual(record["InstanceNumber"], 1)
        self.assertNotIn("@odata.context", record)
        result, collection = self.json(["enumerate", "processor"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["@odata.id"], "/DASH/v1/ProcessorCollection")
        self.assertEqual(collection["Name"], "Processor Collection")
        self.assertEqual([m["InstanceNumber"] for m in collection["Members"]], [0, 1])
        result, answer = self.json([], target="processor[0]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "Invalid Command")

    def test_refusals(self):
        rows = [
            (["-t", "processor[9]", "show"], "No matching instance found in 'processor[9]'\n"),
            (["-t", "processor[0]/sensor", "show"], "Invalid instance number in 'sensor'\n"),
            (["-t", "processor[0]/memory[0]", "show"], "Invalid target path at 'memory[0]'\n"),
            (["-t", "processor[0]/fan[5]", "show"], "No matching instance found in 'fan[5]'\n"),
            (["-t", "processor[0]", "Enumerate", "fan"], "Invalid command 'Enumerate'\n"),
            (["-t", "processor[0]", "enumerate"], "enumerate needs to be followed by the type\n"),
            (["-t", "processor[0]", "enumerate", "disk"], "Invalid request to enumerate 'disk'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        memory = self.text("-t", "processor[0]", "enumerate", "memory")
        self.assertEqual(memory.returncode, 0, memory.stderr)
        self.assertIn("\nMemory Instance 0\n", memory.stdout)
        helped = self.text("-t", "processor[0]")
        self.assertEqual(helped.returncode, 255)
        self.assertIn("enumerate  sensor|fan|memory|asset", helped.stdout)

    def test_users_below_a_computer_system(self):
        listed = self.text("-t", "computersystem[0]", "enumerate", "user")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("\nUser Instance 0\n", listed.stdout)
        self.assertIn("User id                     : admin", listed.stdout)
        shown = self.text("-t", "computersystem[0]/user[0]", "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertTrue(shown.stdout.lstrip("\n").startswith("User Instance 0\n"), shown.stdout)
        missing = self.text("-t", "computersystem[0]/user[7]", "show")
        self.assertEqual(missing.stderr, "No matching instance found in 'user[7]'\n")
        self.assertEqual(missing.returncode, 255)


if __name__ == "__main__":
    unittest.main()
