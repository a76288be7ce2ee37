"""WS-Eventing: Subscribe, Renew, Unsubscribe, and push delivery of indications and heartbeats to loopback sinks."""

import calendar
import http.client
import ipaddress
import queue
import re
import socket
import ssl
import threading
import time
import urllib.parse
import uuid
import xml.etree.ElementTree as ET

import cimxml
import cql
from methods import associated
from repository import Instance
from soap import SOAP, WSA, WSE, WSMAN, Fault, WSMAN_DETAIL, new_envelope, parse, q, serialize

EVENT = "http://schemas.xmlsoap.org/ws/2004/08/eventing/"
PUSH = EVENT + "DeliveryModes/Push"
PUSH_WITH_ACK = "http://schemas.dmtf.org/wbem/wsman/1/wsman/PushWithAck"
EVENT_ACTION = "http://schemas.dmtf.org/wbem/wsman/1/wsman/Event"
HEARTBEAT_ACTION = "http://schemas.dmtf.org/wbem/wsman/1/wsman/Heartbeat"
ACK_ACTION = "http://schemas.dmtf.org/wbem/wsman/1/wsman/Ack"
QUERY_DIALECTS = {"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf": "DMTF:CQL",
                  "http://schemas.microsoft.com/wbem/wsman/1/WQL": "WQL"}
DURATION = re.compile(r"^P(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:\.\d*)?)S)?)?$")
DATETIME = re.compile(r"^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(?:\.\d+)?(Z|[+-]\d\d:\d\d)?$")


def parse_duration(text):
    m = DURATION.match((text or "").strip())
    if not m or text.strip() in ("P", "PT"):
        return None
    d, h, mi, s = m.groups()
    return int(d or 0) * 86400 + int(h or 0) * 3600 + int(mi or 0) * 60 + float(s or 0)


def seconds_until(text):
    """Seconds from now until an xs:dateTime (UTC when it names no zone); None for another form."""
    m = DATETIME.match((text or "").strip())
    if not m:
        return None
    year, month, day, hour, minute, second, zone = m.groups()
    try:
        when = calendar.timegm((int(year), int(month), int(day), int(hour), int(minute), int(second)))
    except (ValueError, OverflowError):
        return None
    if zone and zone != "Z":
        sign = 1 if zone[0] == "+" else -1
        when -= sign * (int(zone[1:3]) * 3600 + int(zone[4:6]) * 60)
    return when - time.time()


def loopback_url(address):
    """True for http(s) URLs on this machine (loopback or its own host name): events never leave the machine."""
    url = urllib.parse.urlsplit(address)
    if url.scheme not in ("http", "https") or not url.hostname:
        return False
    # This machine's own name reaches one of its own addresses, as a console's notify-to address names it.
    if url.hostname in ("localhost", socket.gethostname().lower()):
        return True
    try:
        return ipaddress.ip_address(url.hostname).is_loopback
    except ValueError:
        return False


class Subscription:
    def __init__(self, ident, notify_to, ack, heartbeat, expires, queries, end_to, ref_params, retries,
                 bookmarks):
        self.ident = ident
        self.notify_to = notify_to
        self.ack = ack
        self.heartbeat = heartbeat
        self.expires = expires
        # One query per filter; a filter collection brings one per member.
        self.queries = queries
        self.end_to = end_to
        self.ref_params = ref_params
        self.retries = retries
        self.bookmarks = bookmarks
        self.sequence = 0
        self.last_sent = time.monotonic()
        self.instances = []


class Subscriptions:
    def __init__(self, system):
        self.system = system
        self.lock = threading.Lock()
        self.active = {}
        self.outbox = queue.Queue()
        self.stopping = threading.Event()
        self.delivered = 0
        self.worker = threading.Thread(target=self._run, daemon=True)
        self.worker.start()

    def stop(self):
        self.stopping.set()

    # Requests

    def subscribe(self, req):
        body = req.body_element()
        if body is None or body.tag != q(WSE, "Subscribe"):
            raise Fault("wsman:SchemaValidationError", "The body holds no wse:Subscribe.")
        delivery = body.find(q(WSE, "Delivery"))
        mode = delivery.get("Mode", PUSH) if delivery is not None else PUSH
        if mode not in (PUSH, PUSH_WITH_ACK):
            raise Fault("wse:DeliveryModeRequestedUnavailable", "Delivery mode %s is not supported." % mode,
                        detail=PUSH + " " + PUSH_WITH_ACK, action=EVENT + "fault")
        notify = delivery.find(q(WSE, "NotifyTo"))
        address = (notify.findtext(q(WSA, "Address")) or "").strip() if notify is not None else ""
        if not loopback_url(address):
            raise Fault("wse:EventSourceUnableToProcess",
                        "NotifyTo must be an http or https address on the loopback interface.",
                        action=EVENT + "fault")
        ref_params = []
        for tag in ("ReferenceParameters", "ReferenceProperties"):
            node = notify.find(q(WSA, tag))
            if node is not None:
                ref_params.extend(list(node))
        heartbeat = self._duration(delivery.findtext(q(WSMAN, "Heartbeats")), "wsman:InvalidHeartbeat")
        expires = self._expiry(body.findtext(q(WSE, "Expires")))
        retries_text = (delivery.findtext(q(WSMAN, "ConnectionRetry")) or "0").strip()
        retries = int(retries_text) if retries_text.isdigit() else 0
        end_to = body.find(q(WSE, "EndTo"))
        end_to = (end_to.findtext(q(WSA, "Address")) or "").strip() if end_to is not None else None
        if end_to and not loopback_url(end_to):
            raise Fault("wse:EventSourceUnableToProcess", "EndTo must be on the loopback interface.",
                        action=EVENT + "fault")
        queries, filter_inst = self._filter(req, body)
        ident = "uuid:" + str(uuid.uuid4())
        sub = Subscription(ident, address, mode == PUSH_WITH_ACK, heartbeat, expires, queries, end_to,
                           ref_params, retries, body.find(q(WSMAN, "SendBookmarks")) is not None)
        self._record(sub, filter_inst, mode)
        with self.lock:
            self.active[ident] = sub
        env, _h, out = self.system.reply(req, EVENT + "SubscribeResponse")
        resp = ET.SubElement(out, q(WSE, "SubscribeResponse"))
        mgr = ET.SubElement(resp, q(WSE, "SubscriptionManager"))
        ET.SubElement(mgr, q(WSA, "Address")).text = self.system.address
        params = ET.SubElement(mgr, q(WSA, "ReferenceParameters"))
        ET.SubElement(params, q(WSMAN, "ResourceURI")).text = \
            self.system.repo.find_class("CIM_IndicationSubscription").resource_uri
        ET.SubElement(params, q(WSE, "Identifier")).text = ident
        if expires is not None:
            ET.SubElement(resp, q(WSE, "Expires")).text = "PT%dS" % round(expires - time.monotonic())
        return env

    def renew(self, req):
        sub = self._find(req, "wse:UnableToRenew")
        body = req.body_element()
        text = body.findtext(q(WSE, "Expires")) if body is not None else None
        sub.expires = self._expiry(text)
        env, _h, out = self.system.reply(req, EVENT + "RenewResponse")
        resp = ET.SubElement(out, q(WSE, "RenewResponse"))
        if sub.expires is not None:
            ET.SubElement(resp, q(WSE, "Expires")).text = "PT%dS" % round(sub.expires - time.monotonic())
        return env

    def unsubscribe(self, req):
        sub = self._find(req, "wsa:DestinationUnreachable")
        self._end(sub)
        env, _h, _out = self.system.reply(req, EVENT + "UnsubscribeResponse")
        return env

    def _find(self, req, subcode):
        ident = None
        for h in req.header_elements():
            if h.tag == q(WSE, "Identifier"):
                ident = (h.text or "").strip()
        with self.lock:
            if ident is None:
                ident = self._by_selectors(req.selectors or {})
            sub = self.active.get(ident)
        if sub is None:
            raise Fault(subcode, "No subscription %s." % ident, detail=WSMAN_DETAIL + "InvalidResourceURI",
                        action=EVENT + "fault" if subcode.startswith("wse:") else None)
        return sub

    def _by_selectors(self, selectors):
        for sub in self.active.values():
            if any(isinstance(v, str) and v == sub.ident for v in selectors.values()):
                return sub.ident
            path = sub.instances[-1].path() if sub.instances else None
            if path is not None and selectors:
                probe = cimxml.selectors_to_path(self.system.repo, path.classname, selectors)
                if probe.matches(path, False):
                    return sub.ident
        return None

    def _duration(self, text, subcode):
        if text is None:
            return None
        seconds = parse_duration(text)
        if seconds is None:
            raise Fault(subcode, "%r is not a duration." % text, action=EVENT + "fault")
        return seconds if seconds > 0 else None

    def _expiry(self, text):
        if text is None:
            return None
        seconds = parse_duration(text)
        if seconds is None:
            seconds = seconds_until(text)
        if seconds is None:
            raise Fault("wse:UnsupportedExpirationType", "Expiry %r is neither a duration nor a date and time." % text,
                        action=EVENT + "fault")
        if seconds <= 0:
            raise Fault("wse:InvalidExpirationTime", "The expiry must lie in the future.", action=EVENT + "fault")
        return time.monotonic() + seconds

    def _filter(self, req, body):
        repo = self.system.repo
        cls = repo.class_for_uri(req.resource_uri)
        filt = body.find(q(WSMAN, "Filter"))
        if filt is None:
            filt = body.find(q(WSE, "Filter"))
        if cls is not None and repo.isa(cls, "CIM_IndicationFilter"):
            inst = self.system.target_instance(req)
            return [self._parse_query(inst.get("Query") or "")], inst
        if cls is not None and repo.isa(cls, "CIM_FilterCollection"):
            inst = self.system.target_instance(req)
            members = [f for _a, f in associated(self.system, inst, "CIM_MemberOfCollection", "Collection", "Member")
                       if repo.isa(f.cls, "CIM_IndicationFilter")]
            if not members:
                raise Fault("wse:EventSourceUnableToProcess", "The filter collection holds no filter.",
                            action=EVENT + "fault")
            return [self._parse_query(f.get("Query") or "") for f in members], inst
        if filt is not None:
            dialect = filt.get("Dialect", "http://www.w3.org/TR/1999/REC-xpath-19991116")
            if dialect not in QUERY_DIALECTS:
                raise Fault("wse:FilteringRequestedUnavailable", "Filter dialect %s is not supported." % dialect,
                            detail=" ".join(QUERY_DIALECTS), action=EVENT + "fault")
            query = self._parse_query("".join(filt.itertext()).strip())
        elif cls is not None and repo.isa(cls, "CIM_Indication"):
            query = self._parse_query("SELECT * FROM %s" % cls.name)
        else:
            raise Fault("wse:EventSourceUnableToProcess", "%s is no source of indications." % req.resource_uri,
                        action=EVENT + "fault")
        return [query], None

    def _parse_query(self, text):
        try:
            query = cql.parse(text)
        except cql.QueryError as exc:
            raise Fault("wsman:CannotProcessFilter", "The filter cannot be processed: %s" % exc)
        qcls = self.system.repo.find_class(query.classname)
        if qcls is None or not self.system.repo.isa(qcls, "CIM_Indication"):
            raise Fault("wsman:CannotProcessFilter", "%s is not an indication class." % query.classname)
        query.text = text
        return query

    def _record(self, sub, filter_inst, mode):
        """Shows the subscription in the interop namespace as filter, listener destination and subscription."""
        repo, system = self.system.repo, self.system
        ns = repo.default_namespace_for(repo.find_class("CIM_IndicationSubscription"))
        n = next(system.counter)
        host = {"SystemCreationClassName": "CIM_ComputerSystem", "SystemName": system.system_name}
        kind = "CIM_IndicationSubscription"
        if filter_inst is not None and repo.isa(filter_inst.cls, "CIM_FilterCollection"):
            kind = "CIM_FilterCollectionSubscription"
        if filter_inst is None:
            filter_inst = repo.new_instance("CIM_IndicationFilter", ns, dict(host, **{
                "CreationClassName": "CIM_IndicationFilter", "Name": "DASHSIM:Filter:%d" % n,
                "Query": sub.queries[0].text, "QueryLanguage": "DMTF:CQL", "SourceNamespace": "root/cimv2",
                "IndividualSubscriptionSupported": True}))
            sub.instances.append(filter_inst)
        handler = repo.new_instance("CIM_ListenerDestinationWSManagement", ns, dict(host, **{
            "CreationClassName": "CIM_ListenerDestinationWSManagement", "Name": "DASHSIM:Listener:%d" % n,
            "Destination": sub.notify_to, "DeliveryMode": 3 if mode == PUSH_WITH_ACK else 2,
            "PersistenceType": 3, "Protocol": 4,
            "HeartbeatInterval": int(sub.heartbeat) if sub.heartbeat else None}))
        sub.instances.append(handler)
        sub.instances.append(repo.new_instance(kind, ns, {
            "Filter": filter_inst.path(), "Handler": handler.path(), "SubscriptionState": 2,
            "OnFatalErrorPolicy": 2}))

    def _end(self, sub, reason=None):
        with self.lock:
            self.active.pop(sub.ident, None)
        with self.system.repo.lock:
            for inst in sub.instances:
                if inst in self.system.repo.instances(inst.namespace):
                    self.system.repo.remove(inst)
        if reason and sub.end_to:
            env, _h, body = new_envelope(EVENT + "SubscriptionEnd", to=sub.end_to)
            end = ET.SubElement(body, q(WSE, "SubscriptionEnd"))
            mgr = ET.SubElement(end, q(WSE, "SubscriptionManager"))
            ET.SubElement(mgr, q(WSA, "Address")).text = self.system.address
            ET.SubElement(end, q(WSE, "Status")).text = EVENT + reason
            self.outbox.put((None, sub.end_to, serialize(env, self.system.indent), False))

    def listing(self):
        """The active subscriptions for the test hook: identifier, NotifyTo and seconds left (None: no expiry)."""
        now = time.monotonic()
        with self.lock:
            subs = list(self.active.values())
        return [{"identifier": sub.ident, "notifyTo": sub.notify_to,
                 "expiresIn": None if sub.expires is None else round(sub.expires - now)} for sub in subs]

    # Delivery

    def send_indication(self, classname=None, properties=None):
        """Queues one indication for every subscription whose filter it passes; returns how many."""
        repo = self.system.repo
        defaults = dict(repo.indication_defaults)
        cls = repo.find_class(classname or defaults.pop("class", "CIM_AlertIndication"))
        defaults.pop("class", None)
        if cls is None or not repo.isa(cls, "CIM_Indication"):
            raise ValueError("not an indication class: %r" % classname)
        values = dict(defaults, **(properties or {}))
        n = next(self.system.counter)
        values.setdefault("IndicationIdentifier", "DASHSIM:Indication:%d" % n)
        values.setdefault("IndicationTime", self.system.now_text())
        inst = Instance(cls, "root/cimv2", repo.values_from_json(cls, values, "root/cimv2"))
        count = 0
        with self.lock:
            subs = list(self.active.values())
        for sub in subs:
            if any(repo.isa(cls, query.classname) and query.matches(inst) for query in sub.queries):
                env = self._message(sub, EVENT_ACTION)
                env.find(q(SOAP, "Body")).append(cimxml.instance_element(repo, inst))
                self.outbox.put((sub, sub.notify_to, serialize(env, self.system.indent), sub.ack))
                count += 1
        return count

    def _message(self, sub, action):
        env, header, _body = new_envelope(action, to=sub.notify_to)
        for param in sub.ref_params:
            header.append(param)
        if sub.ack:
            ET.SubElement(header, q(WSMAN, "AckRequested"))
        if sub.bookmarks:
            sub.sequence += 1
            ET.SubElement(header, q(WSMAN, "Bookmark")).text = str(sub.sequence)
        return env

    def _run(self):
        while not self.stopping.is_set():
            try:
                sub, address, data, ack = self.outbox.get(timeout=0.05)
                self._deliver(sub, address, data, ack)
            except queue.Empty:
                pass
            self._housekeeping()

    def _housekeeping(self):
        now = time.monotonic()
        with self.lock:
            subs = list(self.active.values())
        for sub in subs:
            if sub.expires is not None and sub.expires <= now:
                self._end(sub)
            elif sub.heartbeat and now - sub.last_sent >= sub.heartbeat:
                sub.last_sent = now
                message = serialize(self._message(sub, HEARTBEAT_ACTION), self.system.indent)
                self.outbox.put((sub, sub.notify_to, message, sub.ack))

    def _deliver(self, sub, address, data, ack):
        ok = False
        for _attempt in range(1 + (sub.retries if sub is not None else 0)):
            ok = self._post(address, data, ack)
            if ok:
                break
        if sub is None:
            return
        sub.last_sent = time.monotonic()
        if ok:
            self.delivered += 1
        elif ack:
            self._end(sub, "DeliveryFailure")

    def _post(self, address, data, ack):
        url = urllib.parse.urlsplit(address)
        try:
            if url.scheme == "https":
                ctx = ssl.create_default_context(cafile=self.system.config.event_cafile)
                conn = http.client.HTTPSConnection(url.hostname, url.port or 443, timeout=5, context=ctx)
            else:
                conn = http.client.HTTPConnection(url.hostname, url.port or 80, timeout=5)
            try:
                conn.request("POST", url.path or "/", data,
                             {"Content-Type": "application/soap+xml;charset=UTF-8"})
                resp = conn.getresponse()
                reply = resp.read()
            finally:
                conn.close()
        except (OSError, http.client.HTTPException):
            return False
        if not 200 <= resp.status < 300:
            return False
        if not ack:
            return True
        try:
            return parse(reply).action == ACK_ACTION
        except Fault:
            return False

