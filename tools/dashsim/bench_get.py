#!/usr/bin/env python3
"""Times 1,000 WS-Management Gets over one keep-alive connection to the simulator (Digest auth)."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tests"))

from simhelp import BASE, Client, get, simulator  # noqa: E402

CPU0 = {"CreationClassName": "CIM_Processor", "DeviceID": "CPU0", "SystemCreationClassName": "CIM_ComputerSystem",
        "SystemName": "DASH-DESKTOP-01"}


def main(count=1000):
    with simulator() as sim:
        client = Client(sim.port)
        request = get(BASE + "CIM_Processor", CPU0)
        client.post(request)                      # answers the Digest challenge before timing
        start = time.perf_counter()
        for _ in range(count):
            status, _body = client.post(request)
            if status != 200:
                raise SystemExit("Get failed with HTTP %d" % status)
        elapsed = time.perf_counter() - start
        client.close()
    print("%d Gets over one connection: %.3f s (%.2f ms each)" % (count, elapsed, 1000 * elapsed / count))


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 1000)
