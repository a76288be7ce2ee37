"""The IP configuration and remote console targets against the simulator:
dhcpclient, dnsclient, ipinterface, ipconfiguration, ssh and telnet, each
shown and enumerated in text and JSON, and the refusals of the target frame."""
import unittest

from dashsim_run import SharedSimulatorCase


class NetworkEndpointsTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_text_records(self):
        rows = [
            ("dhcpclient[0]", "\nDHCPClient Instance 0\n"
             "Name                        : DHCP-NIC0\n"
             "Element Name                : DHCP client NIC0\n"
             "Name Format                 : DHCP\n"
             "Protocol IF Type            : Other\n"
             "Other Type Description      : DHCPv4 client\n"
             "Requested State             : Not Applicable\n"
             "Enabled State               : Enabled\n"
             "Client State                : Bound\n"),
            ("dnsclient[0]", "\nDNSClient Instance 0\n"
             "Name                              : DNS-NIC0\n"
             "Element Name                      : DNS client NIC0\n"
             "Name Format                       : DNS\n"
             "Hostname                          : desktop01\n"
             "Protocol IF Type                  : DNS resolver\n"
             "Append Primary Suffixes           : Yes\n"
             "Append Parent Suffixes            : No\n"
             "DNS Suffixes To Append            : office.example,\n"
             "                                    example\n"
             "Domain Name                       : office.example\n"
             "Use Suffix When Registering       : No\n"
             "Register This Connections Address : Yes\n"
             "DHCP Options To Use         : Domain Name Server,\n"
             "                              Host Name\n"),
            ("ipinterface[1]", "\nIPInterface Instance 1\n"
             "Name                        : IPv6-WLAN0\n"
             "Element Name                : Wi-Fi IP endpoint\n"
             "Name Format                 : IPv4/v6\n"
             "Protocol IF Type            : IPv4/v6\n"
             "IPv4 Address                : 127.0.0.2\n"
             "Subnet Mask                 : 255.0.0.0\n"
             "Address Origin              : DHCP\n"
             "IPv6 Address                : fe80::250:56ff:fe9a:1b2d\n"
             "IPv6 Address Type           : Link Local Unicast\n"
             "IPv6 Subnet Prefix Length   : 64\n"
             "Enabled State               : Enabled\n"
             "Requested State             : Not Applicable\n"),
            ("telnet[0]", "\nTelnet Instance 0\n"
             "ElementName                 : Telnet console\n"
             "SystemName                  : DASH-DESKTOP-01\n"
             "EnabledState                : Enabled\n"
             "RequestedState              : Not Applicable\n"
             "NameFormat                  : Telnet\n"
             "ProtocolIFType              : Telnet\n"
             "TerminalMode                : VT100\n"
             "EscapeCharacter             : ^]\n"),
        ]
        for target, expected in rows:
            with self.subTest(target=target):
                result = self.text("-t", target, "show")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip("\n") + "\n", expected.lstrip("\n"))

    def test_ssh_and_ip_configuration_text(self):
        ssh = self.text("-t", "ssh[0]", "Show")
        self.assertEqual(ssh.returncode, 0, ssh.stderr)
        for line in ("Name                                          : SSH0\n",
                     "Generation                                    : 1099511627776\n",
                     "Protocol Type                                 : TCP\n",
                     "Protocol IF Type                              : SSH\n",
                     "Idle Timeout                                  : 900\n",
                     "Keep Alive                                    : Yes\n",
                     "Enabled SSH Versions                          : SSHv2\n",
                     "SSH Version                                   : SSHv2\n",
                     "Enabled Encryption Algorithms                 : DES3,\n",
                     "Other Encryption Algorithms                   : aes256-ctr\n"):
            self.assertIn(line, ssh.stdout)
        config = self.text("-t", "ipconfiguration[0]", "show")
        self.assertEqual(config.returncode, 0, config.stderr)
        for line in ("\nIP Configuration Instance 0\nID                                            : NIC0-IPv4\n",
                     "Name                                          : IPConnection-NIC0\n",
                     "Protocol IF Type                              : IPv4\n",
                     "Address Origin                                : DHCP\n",
                     "Domain Name                                   : office.example\n",
                     "Use Suffix When Registering                   : Yes\n",
                     "Register This Connections Address             : No\n",
                     "Requested IPv4 Address                        : 127.0.0.1\n",
                     "Vendor Class Identifier                       : DASH-Desktop\n",
                     "Available Requested States                    : Enabled,\n"):
            self.assertIn(line, config.stdout)
        self.assertNotIn("Requested Lease Time", config.stdout)

    def test_json_records(self):
        result, dns = self.json(["show"], target="dnsclient[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(dns["@odata.id"], "/DASH/v1/DNSClientCollection/DNSClient")
        self.assertEqual(dns["Name"], "DNS-WLAN0")
        self.assertEqual(dns["Hostname"], "desktop01-wifi")
        self.assertEqual((dns["appendPrimarySuffixes"], dns["appendParentSuffixes"],
                          dns["useSuffixWhenRegistering"], dns["registerThisConnectionsAddress"]),
                         ("Yes", "No", "No", "Yes"))
        self.assertEqual(dns["DHCPOptionsToUse"], ["Domain Name Server", "Host Name"])
        self.assertEqual(dns["InstanceNumber"], 1)

        result, dhcp = self.json(["show"], target="dhcpclient[0]")
        self.assertEqual(dhcp["ProtocolIFType"], "Other")
        self.assertEqual(dhcp["OtherTypeDescription"], "DHCPv4 client")
        self.assertEqual(dhcp["ClientState"], "Bound")

        result, ip = self.json(["show"], target="ipinterface[0]")
        self.assertEqual((ip["Name"], ip["IPName"], ip["IPv4Address"], ip["IPv6Address"]),
                         ("IPInterface", "IPv4-0", "127.0.0.1", "N/A"))

        result, config = self.json(["show"], target="ipconfiguration[0]")
        self.assertEqual(config["strName"], "IPConnection-NIC0")
        self.assertEqual(config["ClientIdentifier"], "01:00:50:56:9A:1B:2C")
        self.assertEqual(config["OperationalStatus"], ["OK"])
        self.assertEqual(config["RequestedLeaseTime"], "N/A")
        self.assertNotIn("Name", config)

        result, ssh = self.json(["show"], target="ssh[0]")
        self.assertEqual(ssh["Generation"], 1099511627776)
        self.assertEqual(ssh["IdleTimeout"], 900)
        self.assertEqual(ssh["EnabledSSHVersions"], ["SSHv2"])
        self.assertEqual(ssh["EnabledEncryptionAlgorithms"], ["DES3", "Vendor Reserved"])
        self.assertEqual(ssh["OtherEncryptionAlgorithm"], ["aes256-ctr"])
        self.assertEqual(ssh["CreationClassName"], "CIM_SSHProtocolEndpoint")

        result, telnet = self.json(["show"], target="telnet[0]")
        self.assertEqual(telnet["EnabledTerminalModes"], ["VT100", "ANSI"])
        self.assertEqual(telnet["IdleTimeout"], 600)
        self.assertEqual(telnet["Generation"], "N/A")

    def test_enumerate_words(self):
        counts = {"dhcpclient": 2, "dnsclient": 2, "ipinterface": 2, "ipconfiguration": 1, "ssh": 1, "telnet": 1}
        titles = {"dhcpclient": "DHCPClient", "dnsclient": "DNSClient", "ipinterface": "IPInterface",
                  "ipconfiguration": "IP Configuration", "ssh": "SSH", "telnet": "Telnet"}
        for word, count in counts.items():
            with self.subTest(word=word):
                listed = self.text("enumerate", word)
                self.assertEqual(listed.returncode, 0, listed.stderr)
                self.assertEqual(listed.stdout.count("\n%s Instance " % titles[word]), count)
                result, collection = self.json(["enumerate", word])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual([m["InstanceNumber"] for m in collection["Members"]], list(range(count)))

    def test_refusals(self):
        rows = [
            (["-t", "ssh[0]", "enable"], "Invalid command 'enable'\n"),
            (["-t", "telnet[0]", "disable"], "Invalid command 'disable'\n"),
            (["-t", "dnsclient[5]", "show"], "No matching instance found in 'dnsclient[5]'\n"),
            (["-t", "ipconfiguration[0]/ssh[0]", "show"], "Invalid target path at 'ssh[0]'\n"),
            (["-t", "dhcpclient", "show"], "Invalid instance number in 'dhcpclient'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        result, answer = self.json([], target="ipinterface[0]")
        self.assertEqual(answer["ErrorMessage"], "Invalid Command")


if __name__ == "__main__":
    unittest.main()
