"""The values a KVM start hands the viewer are judged by the viewer's own
rules before the managed system is touched. The console's own relay
connection refuses a relay port the viewer refuses ("+8443") when it starts
the relay; a batch entry that finds the relay of another entry running starts
none, and its port would reach the viewer only after the reboot, which then
exits 3. Each row runs with a working relay (stunnel in front of tinyproxy)
and the recording stand-in viewer, text and JSON, and must end with the
reason and no state or power change in the simulator's log."""
import os
import shutil
import unittest

import test_redirection_start_failures as failures
import usbr_peers
from test_relay_certs import Certificates
from usbr_peers import login_json, login_options

RELAY_PORT = 8443


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
@unittest.skipIf(any(shutil.which(p) is None for p in ("stunnel4", "tinyproxy", "openssl")),
                 "the relay peers need stunnel4, tinyproxy and openssl")
class ViewerValuesBeforeAnyChange(failures.StartFailureTable, unittest.TestCase):

    @classmethod
    def _arrange(cls):
        super()._arrange()
        folder = os.path.join(cls.tmp, "relay-certs")
        os.makedirs(folder)
        certs = Certificates(folder)
        ca = certs.ca("relay-ca")
        client = certs.client("console", ca)
        cls.peers.start_relay(certs.server("relay-server", ca), ca[0], RELAY_PORT, 8888)
        cls.relay = {"r": "127.0.0.1", "rc": client[0], "rk": client[1], "rca": ca[0]}

    def relay_words(self, port):
        return ["-r", self.relay["r"], "-rp", port, "-rc", self.relay["rc"], "-rk", self.relay["rk"],
                "-rca", self.relay["rca"]]

    def rows(self):
        kvm = [*login_options(self.port), "-t", "kvmredirection[0]"]
        json_viewer = {"Lumikon_64": os.path.join(self.tmp, "install", "bin")}
        bad = "+%d" % RELAY_PORT
        entry = {**login_json(self.port), **self.relay, "t": "kvmredirection[0]"}
        # The first entry starts the relay (and holds it while it comes up);
        # the second finds it running, and its port is judged by the viewer's
        # rule alone. The entries run at once: a second that comes first
        # fails on the relay itself. Either way its reason names the port,
        # and nothing changes.
        batch = {"batch": [{**entry, "rp": str(RELAY_PORT), "Commands": ["show"]},
                           {**entry, "rp": bad, "Commands": ["startkvm"]}]}
        return [
            dict(name="-rp %s, startkvm" % bad, kind="kvm", local=True, words=[*self.relay_words(bad), *kvm, "startkvm"],
                 message="Cannot connect to cloud relay at 127.0.0.1:" + bad),
            dict(name="-rp %s, startkvm, -ji" % bad, kind="kvm", local=True, env=json_viewer,
                 words=self.json_words({**entry, "rp": bad, "Commands": ["startkvm"]}),
                 answer="Cannot connect to cloud relay at 127.0.0.1:" + bad),
            dict(name="-rp %s, startkvm, batch behind a running relay" % bad, kind="kvm", local=True, env=json_viewer,
                 words=self.json_words(batch), code=0, absent='"isSuccessful" : "true"', message=bad),
        ]

    def test_a_value_the_viewer_refuses_is_found_before_any_change(self):
        self.check_rows(self.rows())


if __name__ == "__main__":
    unittest.main()
