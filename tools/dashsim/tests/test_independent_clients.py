"""Debian's wsl (whistle) and curl --digest talk to the simulator: Identify, Enumerate with Pulls, Get, Invoke."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from simhelp import (BASE, ENUM, IDENTIFY, NS, PASSWORD, USER, envelope, enumerate_body, get,  # noqa: E402
                     simulator)

CPU0 = {"CreationClassName": "CIM_Processor", "DeviceID": "CPU0", "SystemCreationClassName": "CIM_ComputerSystem",
        "SystemName": "DASH-DESKTOP-01"}
KVM = {"CreationClassName": "CIM_KVMRedirectionSAP", "Name": "KVMRedirection0",
       "SystemCreationClassName": "CIM_ComputerSystem", "SystemName": "DASH-DESKTOP-01"}


@unittest.skipUnless(shutil.which("wsl") and shutil.which("uuidgen") and shutil.which("xmllint"),
                     "needs wsl, uuidgen (uuid-runtime) and xmllint (libxml2-utils)")
class WslTests(unittest.TestCase):
    """wsl sends Basic credentials (curl --user), so the simulator runs with --auth basic."""

    def run_wsl(self, port, tmp, *args):
        for f in glob.glob(os.path.join(tmp, "re*.xml")):
            os.remove(f)
        env = dict(os.environ, HOME=tmp, WSENDPOINT="127.0.0.1:%d" % port, WSUSER=USER, WSPASS=PASSWORD,
                   WSNOSSL="1", KEEPHISTORY="0", WSDONTASK="y", OUTPREFIX=tmp, OUTLEVEL="1")
        subprocess.run(["wsl"] + list(args), env=env, cwd=tmp, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=60, check=False)
        replies = []
        for path in sorted(glob.glob(os.path.join(tmp, "response-*.xml")),
                           key=lambda p: int(re.search(r"-(\d+)\.xml$", p).group(1))):
            with open(path, "rb") as f:
                replies.append(ET.fromstring(f.read()))
        return replies

    def test_wsl_operations(self):
        auth = ("--auth", "basic", "--user", USER, "--password", PASSWORD)
        with tempfile.TemporaryDirectory() as tmp, simulator(auth=auth) as sim:
            with self.subTest("identify"):
                replies = self.run_wsl(sim.port, tmp, "identify", "check")
                self.assertEqual(replies[-1].find(".//wsmid:ProductVendor", NS).text, "Norvex Systems")
            with self.subTest("enumerate with a pull loop"):
                replies = self.run_wsl(sim.port, tmp, "enum", "CIM_Processor", "-mode", "epr", "-opti", "1")
                self.assertEqual(len(replies), 2)
                ids = [s.text for r in replies for s in r.findall(".//wsman:Selector[@Name='DeviceID']", NS)]
                self.assertEqual(ids, ["CPU0", "CPU1"])
                self.assertIsNotNone(replies[-1].find(".//wsen:EndOfSequence", NS))
            with self.subTest("get"):
                replies = self.run_wsl(sim.port, tmp, "get", "CIM_Processor",
                                       *["%s=%s" % kv for kv in CPU0.items()])
                self.assertEqual(replies[-1].find(".//{%sCIM_Processor}CurrentClockSpeed" % BASE).text, "3600")
            with self.subTest("invoke"):
                replies = self.run_wsl(sim.port, tmp, "invoke", "CIM_KVMRedirectionSAP", "RequestStateChange",
                                       "RequestedState=2")
                out = replies[-1].find(".//{%sCIM_KVMRedirectionSAP}RequestStateChange_OUTPUT" % BASE)
                self.assertEqual(out.find("{%sCIM_KVMRedirectionSAP}ReturnValue" % BASE).text, "4096")


@unittest.skipUnless(shutil.which("curl"), "needs curl")
class CurlDigestTests(unittest.TestCase):
    def curl(self, port, body, path="/wsman", password=PASSWORD, digest=True):
        cmd = ["curl", "-s", "-w", "\n%{http_code}", "-H", "Content-Type: application/soap+xml;charset=UTF-8",
               "--data-binary", "@-", "http://127.0.0.1:%d%s" % (port, path)]
        if digest:
            cmd[1:1] = ["--digest", "-u", "%s:%s" % (USER, password)]
        out = subprocess.run(cmd, input=body, capture_output=True, timeout=30, check=True).stdout
        data, _, status = out.rpartition(b"\n")
        return int(status), (ET.fromstring(data) if data else None)

    def test_curl_digest_md5_and_sha256(self):
        for alg in ("MD5", "SHA-256"):
            with self.subTest(algorithm=alg), simulator("--digest-alg", alg) as sim:
                status, root = self.curl(sim.port, IDENTIFY, "/wsman-anon/identify", digest=False)
                self.assertEqual(status, 200)
                self.assertEqual(root.find(".//wsmid:ProtocolVersion", NS).text, NS["wsman"])
                self.assertEqual(self.curl(sim.port, IDENTIFY, password="wrong")[0], 401)

                status, root = self.curl(sim.port, envelope(ENUM + "Enumerate", BASE + "CIM_Fan",
                                                            enumerate_body("EnumerateObjectAndEPR")))
                self.assertEqual(status, 200)
                context, names = root.find(".//wsen:EnumerationContext", NS).text, []
                while context:
                    pull = ("<wsen:Pull><wsen:EnumerationContext>%s</wsen:EnumerationContext></wsen:Pull>"
                            % context)
                    status, root = self.curl(sim.port, envelope(ENUM + "Pull", BASE + "CIM_Fan", pull))
                    self.assertEqual(status, 200)
                    names += [e.text for e in root.iter("{%sCIM_Fan}ElementName" % BASE)]
                    node = root.find(".//wsen:PullResponse/wsen:EnumerationContext", NS)
                    context = node.text if node is not None else None
                self.assertEqual(names, ["CPU fan", "System fan"])

                status, root = self.curl(sim.port, get(BASE + "CIM_Processor", CPU0))
                self.assertEqual((status, root.find(".//{%sCIM_Processor}DeviceID" % BASE).text), (200, "CPU0"))

                uri = BASE + "CIM_KVMRedirectionSAP"
                body = ('<p:RequestStateChange_INPUT xmlns:p="%s"><p:RequestedState>3</p:RequestedState>'
                        '</p:RequestStateChange_INPUT>' % uri)
                status, root = self.curl(sim.port, envelope(uri + "/RequestStateChange", uri, body, KVM))
                self.assertEqual((status, root.find(".//{%s}ReturnValue" % uri).text), (200, "4096"))


if __name__ == "__main__":
    unittest.main()
