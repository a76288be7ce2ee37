"""HTTP authentication of the simulator: Digest with MD5 and SHA-256 (qop auth, nonce counts, stale nonces), Basic, none."""

import base64
import hashlib
import hmac
import os
import re
import threading
import time

ALGORITHMS = {"MD5": hashlib.md5, "SHA-256": hashlib.sha256, "MD5-SESS": hashlib.md5,
              "SHA-256-SESS": hashlib.sha256}
PARAM = re.compile(r'\s*([A-Za-z0-9_-]+)\s*=\s*(?:"((?:[^"\\]|\\.)*)"|([^\s,]*))\s*,?')


def parse_params(text):
    """Reads the auth-params of a credentials or challenge value (quoted strings may hold escapes)."""
    params, pos = {}, 0
    while pos < len(text):
        m = PARAM.match(text, pos)
        if not m or m.end() == pos:
            break
        value = m.group(2)
        params[m.group(1).lower()] = re.sub(r"\\(.)", r"\1", value) if value is not None else m.group(3)
        pos = m.end()
    return params


def quote(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


class Result:
    def __init__(self, ok, challenges=()):
        self.ok = ok
        self.challenges = list(challenges)


class NoAuth:
    def check(self, method, target, header):
        return Result(True)


class BasicAuth:
    def __init__(self, realm, user, password):
        self.realm, self.user, self.password = realm, user, password

    def check(self, method, target, header):
        challenge = ["Basic realm=%s" % quote(self.realm)]
        if not header or not header.lower().startswith("basic "):
            return Result(False, challenge)
        try:
            user, _, password = base64.b64decode(header[6:].strip(), validate=True).decode("utf-8").partition(":")
        except (ValueError, UnicodeDecodeError):
            return Result(False, challenge)
        ok = hmac.compare_digest(user.encode(), self.user.encode()) & \
            hmac.compare_digest(password.encode(), self.password.encode())
        return Result(ok, [] if ok else challenge)


class DigestAuth:
    """Nonces carry their time and algorithm under an HMAC, so forged ones fail and old ones are stale."""

    def __init__(self, realm, user, password, algorithms, nonce_lifetime):
        self.realm, self.user, self.password = realm, user, password
        self.algorithms = algorithms
        self.lifetime = nonce_lifetime
        self.secret = os.urandom(32)
        self.opaque = base64.b64encode(os.urandom(12)).decode()
        self.lock = threading.Lock()
        self.counts = {}   # nonce -> highest nonce count seen

    def _sign(self, stamp, algorithm):
        return hmac.new(self.secret, ("%s:%s" % (stamp, algorithm)).encode(), hashlib.sha256).hexdigest()[:32]

    def new_nonce(self, algorithm):
        stamp = "%.6f" % time.time()
        return base64.b64encode(("%s:%s:%s" % (stamp, algorithm, self._sign(stamp, algorithm))).encode()).decode()

    def nonce_state(self, nonce):
        """Returns (algorithm, stale) for a nonce this server issued, or None for any other text."""
        try:
            stamp, algorithm, sig = base64.b64decode(nonce, validate=True).decode().split(":")
        except (ValueError, UnicodeDecodeError):
            return None
        if not hmac.compare_digest(sig, self._sign(stamp, algorithm)):
            return None
        return algorithm, time.time() - float(stamp) > self.lifetime

    def challenges(self, stale=False):
        out = []
        for alg in self.algorithms:
            parts = ["realm=" + quote(self.realm), 'qop="auth"', "algorithm=" + alg,
                     "nonce=" + quote(self.new_nonce(alg)), "opaque=" + quote(self.opaque)]
            if stale:
                parts.append("stale=true")
            out.append("Digest " + ", ".join(parts))
        return out

    def check(self, method, target, header):
        if not header or not header.lower().startswith("digest "):
            return Result(False, self.challenges())
        p = parse_params(header[7:])
        state = self.nonce_state(p.get("nonce", ""))
        if state is None:
            return Result(False, self.challenges())
        issued_alg, stale = state
        algorithm = (p.get("algorithm") or issued_alg).upper()
        nc = p.get("nc", "")
        if (algorithm != issued_alg.upper() or p.get("qop") != "auth" or p.get("realm") != self.realm
                or p.get("uri") != target or not p.get("cnonce") or p.get("opaque", self.opaque) != self.opaque
                or not re.fullmatch(r"[0-9a-fA-F]{8}", nc) or p.get("userhash", "false").lower() == "true"):
            return Result(False, self.challenges())
        if not self._response_ok(method, p, algorithm):
            return Result(False, self.challenges())
        if stale:
            return Result(False, self.challenges(stale=True))
        with self.lock:
            count = int(nc, 16)
            if count <= self.counts.get(p["nonce"], 0):
                return Result(False, self.challenges())
            self.counts[p["nonce"]] = count
            if len(self.counts) > 10000:
                self.counts.pop(next(iter(self.counts)))
        return Result(True)

    def _response_ok(self, method, p, algorithm):
        h = ALGORITHMS[algorithm]

        def hex_of(*parts):
            return h(":".join(parts).encode("utf-8")).hexdigest()
        ha1 = hex_of(p.get("username", ""), self.realm, self.password)
        if algorithm.endswith("-SESS"):
            ha1 = hex_of(ha1, p["nonce"], p["cnonce"])
        ha2 = hex_of(method, p["uri"])
        expected = hex_of(ha1, p["nonce"], p["nc"], p["cnonce"], "auth", ha2)
        user_ok = hmac.compare_digest(p.get("username", "").encode(), self.user.encode())
        return hmac.compare_digest(expected, p.get("response", "").lower()) and user_ok


def make(kind, realm, user, password, algorithms, nonce_lifetime):
    if kind == "none":
        return NoAuth()
    if kind == "basic":
        return BasicAuth(realm, user, password)
    return DigestAuth(realm, user, password, algorithms, nonce_lifetime)
