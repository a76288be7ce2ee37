"""An installation of its own for the KVM starts, with the viewer stand-in of test_kvmredirection as its Lumikon, a
key for the SSH tunnel and a known host: a start runs to its viewer without a real viewer or SSH server."""
import os

from test_kvmredirection import STAND_IN
from test_relay_certs import Installation, write
from vantrel_run import VANTREL


def viewer_installation(folder, binary=VANTREL):
    """(installation, environment) in `folder`: the environment points the start at the stand-in, whose
    arguments go to the file in KVM_VIEWER_RECORD and which exits 0."""
    install = Installation(os.path.join(folder, "install"), binary)
    viewer = os.path.join(folder, "viewer")
    os.makedirs(os.path.join(viewer, "bin"))
    for place in (os.path.join(viewer, "bin"), viewer):
        os.chmod(write(os.path.join(place, "Lumikon"), STAND_IN), 0o755)
    with open(install.registry, "a") as f:
        f.write("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\KVM Viewer]\n\"InstallationPath\"=\"%s\"\n" % viewer)
    os.chmod(write(os.path.join(install.root, "certs", "KVMSSHKey"), "stand-in key\n"), 0o600)
    home = os.path.join(folder, "home")
    os.makedirs(os.path.join(home, ".ssh"))
    write(os.path.join(home, ".ssh", "known_hosts"), "127.0.0.1 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5\n")
    return install, {"KVM_VIEWER_RECORD": os.path.join(folder, "viewer-args"), "KVM_VIEWER_EXIT": "0",
                     "Lumikon_64": viewer, "HOME": home, "QT_QPA_PLATFORM": "offscreen"}
