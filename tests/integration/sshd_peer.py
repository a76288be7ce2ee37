"""Debian's sshd on a free loopback port for the tests that tunnel through it:
fresh ed25519 keys in a folder of the test's own ("host" for the server,
"user" let in through authorized_keys, any further names not let in), sshd
in the foreground with its log in that folder."""
import os
import shutil
import socket
import subprocess


def free_port():
    """A port free a moment ago, for a peer told its port before it binds it: only in the test's own network
    (private_network), where nothing else takes the port meanwhile."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class SshdPeer:
    def __init__(self, folder, key_names=("host", "user")):
        os.makedirs("/run/sshd", exist_ok=True)
        for name in key_names:
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(folder, name)],
                           check=True)
        shutil.copy(os.path.join(folder, "user.pub"), os.path.join(folder, "authorized_keys"))
        self.port = free_port()
        config = os.path.join(folder, "sshd_config")
        with open(config, "w") as f:
            f.write("Port %d\nListenAddress 127.0.0.1\nHostKey %s/host\nPidFile %s/sshd.pid\n"
                    "AuthorizedKeysFile %s/authorized_keys\nStrictModes no\nUsePAM no\n"
                    "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                    # bash reads the login user's ~/.bashrc for a command sent over SSH only
                    # in a shell of the first level: the sessions' shells read none of the
                    # machine's start-up files, whose work (a tool's rehash waiting on its
                    # lock) made a session take a minute.
                    "SetEnv SHLVL=1\n"
                    % (self.port, folder, folder, folder))
        self.log = open(os.path.join(folder, "sshd.log"), "w")
        self.process = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config],
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.log.close()
