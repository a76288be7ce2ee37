"""The networkport, ethernetport and wifiport targets against the simulator:
show and enumerate in text and JSON, the Wi-Fi data that only the port's own
endpoint and radio give (the fixture lists a spare radio and a guest profile
first), the settings' passphrase that never leaves the client, and the
refusals of the target frame."""
import unittest

from dashsim_run import SharedSimulatorCase

PASSPHRASE = "fixture-passphrase-7Qx"


class PortTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_ethernet_port_record(self):
        result = self.text("-t", "ethernetport[0]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n") + "\n",
                         "Ethernet Port Instance 0\n"
                         "Element Name                 : Onboard Ethernet\n"
                         "Device ID                    : NIC0\n"
                         "Speed                        : 1.000 Gbps\n"
                         "Maximum Speed                : 1.000 Gbps\n"
                         "Requested Speed              : 1.000 Gbps\n"
                         "Link Technology              : Ethernet\n"
                         "Port Type                    : 1000BaseT\n"
                         "MAC Address                  : 0050569A1B2C\n"
                         "Enabled State                : Enabled\n"
                         "Requested State              : Not Applicable\n"
                         "Network Addresses            : 0050569A1B2C\n"
                         "Capabilities                 : AlertOnLan,\n"
                         "                               WakeOnLan,\n"
                         "                               LLDP\n"
                         "Enabled Capabilities         : WakeOnLan\n")
        result, record = self.json(["show"], target="ethernetport[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/EthernetPortCollection/EthernetPort")
        self.assertEqual(record["Speed"], "1.000 Gbps")
        self.assertEqual(record["Name"], "N/A")
        self.assertEqual(record["NetworkAddress"], ["0050569A1B2C"])
        self.assertEqual(record["EnabledCapabilities"], ["WakeOnLan"])

    def test_wifi_port_shows_its_own_radio_and_settings(self):
        result = self.text("-t", "wifiport[0]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n") + "\n",
                         "WiFi Port Instance 0\n"
                         "Element Name                : Wireless LAN\n"
                         "DeviceID                    : WLAN0\n"
                         "Speed                       : 866.700 Mbps\n"
                         "Maximum Speed               : 1.201 Gbps\n"
                         "Link Technology             : Wireless LAN\n"
                         "Port Type                   : 802.11ac (Wi-Fi 5)\n"
                         "SSID                        : Office-5G\n"
                         "Authentication Method       : WPA2 PSK\n"
                         "Encryption Method           : CCMP\n"
                         "Network Type                : Infrastructure\n"
                         "Frequency Band              : 5180 MHz\n"
                         "Signal Strength             : 70%\n"
                         "MAC Address                 : 0050569A1B2D\n"
                         "Enabled State               : Enabled\n"
                         "Requested State             : Not Applicable\n"
                         "Channel Number              : 36\n")
        result, record = self.json(["show"], target="wifiport[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/WiFiCollection/WiFiPort")
        self.assertEqual(record["@odata.type"], "#WiFiPort.v1_0_0.WiFiPort")
        self.assertEqual((record["SSID"], record["FrequencyBand"], record["ChannelNumber"]),
                         ("Office-5G", "5180 MHz", 36))

    def test_network_ports_add_wifi_rows_for_wireless_lan_only(self):
        wired = self.text("-t", "networkport[0]", "show")
        self.assertEqual(wired.returncode, 0, wired.stderr)
        self.assertIn("Device ID                   : NIC0\n", wired.stdout)
        self.assertNotIn("Port Type", wired.stdout)
        self.assertNotIn("Channel", wired.stdout)
        wireless = self.text("-t", "networkport[1]", "show")
        self.assertTrue((wireless.stdout.rstrip("\n") + "\n").endswith(
            "Requested State             : Not Applicable\n"
            "Channel Number              : 36\n"
            "Port Type                   : 802.11ac (Wi-Fi 5)\n"
            "SSID                        : Office-5G\n"
            "Authentication Method       : WPA2 PSK\n"
            "Encryption Method           : CCMP\n"
            "Network Type                : Infrastructure\n"
            "Frequency Band              : 5180 MHz\n"
            "Signal Strength             : 70%\n"), wireless.stdout)
        result, record = self.json(["show"], target="networkport[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual((record["PortType"], record["SSID"], record["ChannelNumber"]),
                         ("DMTF Reserved", "N/A", "N/A"))

    def test_enumerate_words_list_every_port(self):
        for word, title, count in [("networkport", "Network Port Instance ", 2),
                                   ("ethernetport", "Ethernet Port Instance ", 1),
                                   ("wifiport", "WiFi Port Instance ", 1)]:
            with self.subTest(word=word):
                listed = self.text("enumerate", word)
                self.assertEqual(listed.returncode, 0, listed.stderr)
                self.assertEqual(listed.stdout.count("\n" + title), count)
                self.assertNotIn(PASSPHRASE, listed.stdout + listed.stderr)
                result, collection = self.json(["enumerate", word])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual([m["InstanceNumber"] for m in collection["Members"]], list(range(count)))
                self.assertNotIn(PASSPHRASE, result.stdout)
        result, collection = self.json(["enumerate", "networkport"])
        self.assertEqual(collection["Name"], "Network Port Collection")
        self.assertEqual([m["DeviceID"] for m in collection["Members"]], ["NIC0", "WLAN0"])
        self.assertEqual(collection["Members"][1]["SignalStrength"], "70%")

    def test_the_passphrase_stays_out_of_verbose_output(self):
        result = self.text("-v", "5", "-t", "wifiport[*]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("SSID                        : Office-5G", result.stdout)
        self.assertNotIn(PASSPHRASE, result.stdout + result.stderr)

    def test_refusals(self):
        rows = [
            (["-t", "wifiport[3]", "show"], "No matching instance found in 'wifiport[3]'\n"),
            (["-t", "ethernetport[1]", "show"], "No matching instance found in 'ethernetport[1]'\n"),
            (["-t", "networkport[0]", "enumerate"], "Invalid command 'enumerate'\n"),
            (["-t", "networkport[0]/wifiport[0]", "show"], "Invalid target path at 'wifiport[0]'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        helped = self.text("-t", "ethernetport[0]")
        self.assertEqual(helped.returncode, 255)
        self.assertIn("show", helped.stdout)
        result, answer = self.json([], target="wifiport[0]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "Invalid Command")


if __name__ == "__main__":
    unittest.main()
