"""One simulated system: routes a SOAP request to its operation and answers Identify, Get, Put, Create, Delete."""

import hashlib
import itertools
import math
import os
import threading
import time
import xml.etree.ElementTree as ET

import cimxml
import enumeration
import eventing
import kvm
import methods
import misreply
from repository import BadValue, ObjectPath, scalar_from_text, value_text
from soap import (DASH, SOAP, WSA, WSE, WSMAN, WSMID, WXF, Fault, local_name, new_envelope, q,
                  serialize, WSMAN_DETAIL, fault_envelope, parse)

TRANSFER = "http://schemas.xmlsoap.org/ws/2004/09/transfer/"
ENUM = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/"
EVENT = "http://schemas.xmlsoap.org/ws/2004/08/eventing/"
KNOWN_HEADERS = {q(WSA, n) for n in ("To", "Action", "MessageID", "ReplyTo", "FaultTo", "From", "RelatesTo")} | \
    {q(WSMAN, n) for n in ("ResourceURI", "SelectorSet", "OptionSet", "OperationTimeout", "MaxEnvelopeSize",
                           "Locale", "DataLocale", "SequenceId", "RequestEPR")} | {q(WSE, "Identifier")}


class System:
    """The state of one simulated system: repository, enumerations, subscriptions, jobs and fault switches."""

    def __init__(self, repo, config):
        self.repo = repo
        self.config = config
        self.enumerations = enumeration.Contexts()
        self.events = eventing.Subscriptions(self)
        self.jobs = {}                 # job InstanceID -> methods.Job
        self.counter = itertools.count(1)
        self.lock = threading.Lock()
        self.address = None            # set by the server once it knows its port
        self.secrets = Secrets()
        self.opaque = {}               # opaque data DeviceID -> bytes
        self.opaque_locks = {}         # opaque data DeviceID -> lock token
        self.opaque_transfers = []     # ExportToURI/ImportFromURI calls, as received
        self.maker_requests = []       # WipeDrive and unown calls, as received (no password)
        systems = repo.instances(repo.default_namespace_for(repo.find_class("CIM_ComputerSystem")),
                                 repo.find_class("CIM_ComputerSystem"))
        self.system_name = systems[0].get("Name") if systems else "dashsim"
        # The instances as the fixture gave them, for a reset.
        self.pristine = repo.clone()

    def reset(self):
        """Puts the system back as it started: the fixture's instances, no jobs, enumerations, consent requests,
        opaque data, recorded transfers or set passwords, job and key numbers from 1 again. Subscriptions stay (their
        deliveries run on their own thread). The caller makes sure no request is being handled."""
        fresh = self.pristine.clone()
        with self.repo.lock, self.lock:
            self.repo.namespaces = fresh.namespaces
            self.enumerations = enumeration.Contexts()
            self.jobs = {}
            self.counter = itertools.count(1)
            self.secrets = Secrets()
            self.opaque, self.opaque_locks = {}, {}
            self.opaque_transfers, self.maker_requests = [], []
            self.kvm_consent = {}

    def run_jobs(self):
        """Runs every job still running to its end, as a controller does with nobody reading it."""
        with self.repo.lock:
            for job in list(self.jobs.values()):
                job.finish(self)

    def instances_of(self, classname):
        """The instances of the class (and of its subclasses) in every namespace, each its properties as texts;
        reading them changes nothing. None for a class the system does not have."""
        cls = self.repo.find_class(classname)
        if cls is None:
            return None
        with self.repo.lock:
            return [{name: value_text(value) if not isinstance(value, list) else [value_text(v) for v in value]
                     for name, value in inst.values.items()}
                    for inst in self.repo.all_instances() if self.repo.isa(inst.cls, cls.name)]

    # The entry of the HTTP layer: bytes in, (status, bytes) out.

    def handle(self, body, anonymous=False, endless=False, unnamed=False):
        """`endless`: a job the request starts runs until run-jobs, as a controller's job that outlasts any wait.
        `unnamed`: a 4096 answer of the request names no job (the job runs all the same, until run-jobs)."""
        req = None
        try:
            req = parse(body)
            started = set(self.jobs)
            self.unnamed_now = unnamed
            try:
                env = self.dispatch(req, anonymous)
            finally:
                self.unnamed_now = False
            endless = endless or unnamed
            for key in set(self.jobs) - started if endless else ():
                self.jobs[key].seconds = math.inf
            kind = getattr(req, "misreply", None)
            if kind == "bare-items":
                misreply.unwrap_items(env)
            if kind in misreply.KEYLESS:
                misreply.drop_item_selectors(env, kind)
            misreply.rewrite_references(self.repo, env, getattr(req, "reference_misreply", []))
            misreply.delay(kind)
            data = serialize(env, self.indent)
            if req.max_envelope_size and len(data) > req.max_envelope_size and kind != "all-items":
                # The reply is not sent: what it consumed of an enumeration is given back.
                getattr(req, "undo", lambda: None)()
                raise Fault("wsman:EncodingLimit", "The reply is larger than MaxEnvelopeSize.",
                            detail=WSMAN_DETAIL + "MaxEnvelopeSize")
            return 200, misreply.mangle(kind, data)
        except Fault as fault:
            relates = req.message_id if req is not None else None
            return fault.http_status, serialize(fault_envelope(fault, relates), self.indent)

    def refuse(self, body):
        """The fault that answers a request refused (refuse-at) in place of handling it: nothing is changed."""
        try:
            req = parse(body)
        except Fault as fault:
            return fault.http_status, serialize(fault_envelope(fault, None), self.indent)
        fault = Fault("wsman:InternalError", "Request refused (refuse-at).", code="Receiver")
        return fault.http_status, serialize(fault_envelope(fault, req.message_id), self.indent)

    @property
    def indent(self):
        """Whether replies and pushed messages are pretty-printed (--indent)."""
        return getattr(self.config, "indent", False)

    def dispatch(self, req, anonymous):
        body = req.body_element()
        if body is not None and body.tag == q(WSMID, "Identify"):
            self.inject_identify_fault()
            return self.identify(req)
        if anonymous:
            raise Fault("wsman:AccessDenied", "Only Identify is served without authentication.")
        self.check_headers(req)
        if not req.action:
            raise Fault("wsa:MessageInformationHeaderRequired", "The request has no wsa:Action.")
        if not req.message_id:
            raise Fault("wsa:MessageInformationHeaderRequired", "The request has no wsa:MessageID.")
        if req.reply_to is not None and req.reply_to != WSA + "/role/anonymous":
            raise Fault("wsman:UnsupportedFeature", "Replies go to the anonymous address only.",
                        detail=WSMAN_DETAIL + "AddressingMode")
        handler, short = self.route(req.action)
        self.inject_fault(req, short)
        req.misreply = (misreply.kind_for(getattr(self.config, "misreply", []), self.request_classes(req), short)
                        or misreply.remembered(self, req, short))
        req.reference_misreply = misreply.reference_switches(getattr(self.config, "misreply", []), short)
        with self.repo.lock:
            if req.misreply == "stall" and short in ("Enumerate", "Pull"):
                return misreply.stalled(self, req, short)
            if req.misreply in ("repeat", "repeat-new-context") and short in ("Enumerate", "Pull"):
                return misreply.repeated(self, req, short, req.misreply == "repeat-new-context")
            if req.misreply == "resend" and short in ("Enumerate", "Pull"):
                return misreply.resent(self, req, short)
            return handler(req)

    def check_headers(self, req):
        for h in req.header_elements():
            must = h.get(q(SOAP, "mustUnderstand"), "").lower() in ("true", "1")
            if must and h.tag not in KNOWN_HEADERS:
                raise Fault("s:MustUnderstand", "Header %s is not understood." % local_name(h.tag),
                            code="MustUnderstand")

    def route(self, action):
        table = {
            TRANSFER + "Get": (self.get, "Get"), TRANSFER + "Put": (self.put, "Put"),
            TRANSFER + "Create": (self.create, "Create"), TRANSFER + "Delete": (self.delete, "Delete"),
            ENUM + "Enumerate": (lambda r: enumeration.enumerate(self, r), "Enumerate"),
            ENUM + "Pull": (lambda r: enumeration.pull(self, r), "Pull"),
            ENUM + "Release": (lambda r: enumeration.release(self, r), "Release"),
            ENUM + "Renew": (None, "Renew"), ENUM + "GetStatus": (None, "GetStatus"),
            EVENT + "Subscribe": (self.events.subscribe, "Subscribe"),
            EVENT + "Renew": (self.events.renew, "Renew"),
            EVENT + "Unsubscribe": (self.events.unsubscribe, "Unsubscribe"),
        }
        if action in table:
            handler, short = table[action]
            if handler is None:
                raise Fault("wsa:ActionNotSupported", "The action %s is not supported." % action,
                            detail=action)
            return handler, short
        if "/" in action and self.repo.class_for_uri(action.rsplit("/", 1)[0]) is not None:
            method = action.rsplit("/", 1)[1]
            return (lambda r: methods.invoke(self, r, method)), method
        raise Fault("wsa:ActionNotSupported", "The action %s is not supported." % action, detail=action)

    def request_classes(self, req):
        """The classes (lower case) a request names: its resource URI's and, as an association request names
        its classes in its filter, those of the filter."""
        cls = self.repo.class_for_uri(req.resource_uri)
        names = {n.lower() for n in enumeration.association_filter_classes(req)}
        if cls is not None:
            names.add(cls.name.lower())
        return names

    def inject_fault(self, req, short):
        names = self.request_classes(req)
        filter_names = {n.lower() for n in enumeration.association_filter_classes(req)}
        for target, subcode in self.config.fault_on:
            cname, _, action = target.partition("/")
            if action.lower() == "associationfilter":
                # Only the association request: the class's own Enumerate and Get are served.
                class_ok = short == "Enumerate" and (cname == "*" and filter_names or cname.lower() in filter_names)
                action = short
            elif action.lower() == "plainenumerate":
                # Only the class's own Enumerate: the association requests that name it are served.
                class_ok = short == "Enumerate" and not filter_names and (cname == "*" or cname.lower() in names)
                action = short
            else:
                class_ok = cname == "*" or cname.lower() in names
            if class_ok and action.lower() in ("*", short.lower()):
                raise Fault(subcode, "Fault injected for %s." % target,
                            code="Receiver" if subcode == "wsman:InternalError" else "Sender")

    def inject_identify_fault(self):
        """Only a switch that names the Identify faults it: a "*" action leaves it alone."""
        for target, subcode in self.config.fault_on:
            if target.partition("/")[2].lower() == "identify":
                raise Fault(subcode, "Fault injected for %s." % target,
                            code="Receiver" if subcode == "wsman:InternalError" else "Sender")

    # Addressing helpers shared by the operations

    def target_class(self, req):
        cls = self.repo.class_for_uri(req.resource_uri)
        if cls is None:
            raise Fault("wsa:DestinationUnreachable", "No resource at %s." % req.resource_uri,
                        detail=WSMAN_DETAIL + "InvalidResourceURI")
        return cls

    def namespace(self, req, cls):
        sels = req.selectors or {}
        ns = sels.get("__cimnamespace")
        if ns is None and getattr(self.config, "require_namespace", False):
            raise Fault("wsa:DestinationUnreachable", "A __cimnamespace selector is required.",
                        detail=WSMAN_DETAIL + "InvalidResourceURI")
        if ns is None:
            return self.repo.default_namespace_for(cls)
        if not isinstance(ns, str) or not self.repo.has_namespace(ns):
            raise Fault("wsa:DestinationUnreachable", "No namespace %s." % ns,
                        detail=WSMAN_DETAIL + "InvalidResourceURI")
        return self.repo.display_ns(ns)

    def target_instance(self, req):
        cls = self.target_class(req)
        ns = self.namespace(req, cls)
        sels = {k: v for k, v in (req.selectors or {}).items() if k != "__cimnamespace"}
        keys = {p.name.lower(): p for p in cls.properties.values() if p.is_key}
        for name in sels:
            if name.lower() not in keys:
                raise Fault("wsman:InvalidSelectors", "%s is not a key of %s." % (name, cls.name),
                            detail=WSMAN_DETAIL + "UnexpectedSelectors")
        given = {n.lower(): v for n, v in sels.items()}
        if set(given) != set(keys):
            raise Fault("wsman:InvalidSelectors", "Selectors %s are missing." % sorted(set(keys) - set(given)),
                        detail=WSMAN_DETAIL + "InsufficientSelectors")
        wanted = {}
        for low, prop in keys.items():
            try:
                if prop.type == "ref":
                    wanted[low] = cimxml.path_from_epr(self.repo, given[low]) \
                        if not isinstance(given[low], str) else None
                else:
                    wanted[low] = scalar_from_text(prop.type, given[low]) \
                        if isinstance(given[low], str) else None
            except BadValue:
                raise Fault("wsman:InvalidSelectors", "The value of %s has the wrong type." % prop.name,
                            detail=WSMAN_DETAIL + "TypeMismatch")
            if wanted[low] is None:
                raise Fault("wsman:InvalidSelectors", "The value of %s has the wrong form." % prop.name,
                            detail=WSMAN_DETAIL + "TypeMismatch")
        for inst in self.repo.instances(ns, cls):
            if all(_key_equal(inst.get(low), wanted[low]) for low in keys):
                return inst
        raise Fault("wsa:DestinationUnreachable", "No instance of %s with these selectors." % cls.name,
                    detail=WSMAN_DETAIL + "InvalidResourceURI")

    def reply(self, req, action):
        return new_envelope(action, req.message_id)

    # Identify and WS-Transfer

    def identify(self, req):
        ident = self.repo.identity
        env, _header, body = new_envelope(None, None, to=None)
        resp = ET.SubElement(body, q(WSMID, "IdentifyResponse"))
        ET.SubElement(resp, q(WSMID, "ProtocolVersion")).text = ident.get("ProtocolVersion", WSMAN)
        ET.SubElement(resp, q(WSMID, "ProductVendor")).text = ident.get("ProductVendor", "")
        ET.SubElement(resp, q(WSMID, "ProductVersion")).text = ident.get("ProductVersion", "")
        if ident.get("DASHVersion"):
            ET.SubElement(resp, q(DASH, "DASHVersion")).text = ident["DASHVersion"]
        profiles = ET.SubElement(resp, q(WSMID, "SecurityProfiles"))
        for name in ident.get("SecurityProfiles", []):
            ET.SubElement(profiles, q(WSMID, "SecurityProfileName")).text = name
        return env

    def get(self, req):
        inst = self.target_instance(req)
        job = self.jobs.get(inst.get("InstanceID")) if self.repo.isa(inst.cls, "CIM_ConcreteJob") else None
        if job is not None:
            job.poll(self)
        kvm.read(self, inst)
        env, _h, body = self.reply(req, TRANSFER + "GetResponse")
        body.append(cimxml.instance_element(self.repo, inst))
        return env

    def put(self, req):
        inst = self.target_instance(req)
        elem = req.body_element()
        if elem is None:
            raise Fault("wxf:InvalidRepresentation", "Put without a representation.",
                        detail=WSMAN_DETAIL + "InvalidValues")
        values = cimxml.instance_values(self.repo, inst.cls, elem)
        for name, value in values.items():
            prop = inst.cls.properties[name.lower()]
            if prop.is_key and not _key_equal(inst.values.get(prop.name), value):
                raise Fault("wxf:InvalidRepresentation", "The key %s cannot change." % prop.name,
                            detail=WSMAN_DETAIL + "InvalidValues")
        self._keep_password_secret(inst.cls, inst.path(), values)
        inst.values.update(values)
        env, _h, body = self.reply(req, TRANSFER + "PutResponse")
        body.append(cimxml.instance_element(self.repo, inst))
        return env

    def _keep_password_secret(self, cls, path, values):
        """An account password sent in a representation becomes a salted hash, never a readable property."""
        if not self.repo.isa(cls, "CIM_Account"):
            return
        password = values.pop("UserPassword", None)
        password = password[0] if isinstance(password, list) and password else password
        if password:
            self.secrets.set_password(path, password)

    def create(self, req):
        cls = self.target_class(req)
        ns = self.namespace(req, cls)
        elem = req.body_element()
        if elem is None:
            raise Fault("wxf:InvalidRepresentation", "Create without a representation.",
                        detail=WSMAN_DETAIL + "InvalidValues")
        values = cimxml.instance_values(self.repo, cls, elem)
        for prop in cls.properties.values():
            if prop.is_key and values.get(prop.name) is None:
                if prop.name == "InstanceID":
                    values[prop.name] = "DASHSIM:%s:%d" % (cls.name, next(self.counter))
                elif prop.name == "CreationClassName":
                    values[prop.name] = cls.name
                else:
                    raise Fault("wxf:InvalidRepresentation", "The key %s is missing." % prop.name,
                                detail=WSMAN_DETAIL + "InvalidValues")
        probe = ObjectPath(ns, cls.name, {p.name: values[p.name] for p in cls.properties.values() if p.is_key})
        if self.repo.find(probe) is not None:
            raise Fault("wsman:AlreadyExists", "The instance exists already.")
        self._keep_password_secret(cls, probe, values)
        inst = self.repo.new_instance(cls.name, ns, values)
        env, _h, body = self.reply(req, TRANSFER + "CreateResponse")
        body.append(cimxml.path_epr(self.repo, inst.path(), q(WXF, "ResourceCreated")))
        return env

    def delete(self, req):
        inst = self.target_instance(req)
        self.repo.remove(inst)
        # Associations that name a deleted instance go with it.
        for link, _prop in self.repo.referencing(inst.path()):
            if link in self.repo.all_instances():
                self.repo.remove(link)
        env, _h, _body = self.reply(req, TRANSFER + "DeleteResponse")
        return env

    def now_text(self):
        return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())


class Secrets:
    """Account passwords are kept only as salted hashes; lock tokens come from the system's random source."""

    def __init__(self):
        self.hashes = {}

    def set_password(self, path, password):
        salt = os.urandom(16)
        self.hashes[repr(path)] = (salt, hashlib.pbkdf2_hmac("sha256", password.encode(), salt, 10000))

    def token(self, size):
        return os.urandom(size)


def _key_equal(a, b):
    if isinstance(a, ObjectPath) or isinstance(b, ObjectPath):
        return isinstance(a, ObjectPath) and isinstance(b, ObjectPath) and a.matches(b)
    return a == b

