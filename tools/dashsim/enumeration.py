"""WS-Enumeration: Enumerate, Pull and Release with EPR modes, optimisation, and CQL, selector and association filters."""

import threading
import time
import uuid
import xml.etree.ElementTree as ET

import cimxml
import cql
import kvm
from cimxml import path_from_epr
from repository import BadValue, value_text
from soap import WSEN, WSMAN, WSMB, Fault, WSMAN_DETAIL, local_name, q, read_selector_set

ENUM = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/"
ALL_CLASSES = "http://schemas.dmtf.org/wbem/wscim/1/*"
CQL = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf"
WQL = "http://schemas.microsoft.com/wbem/wsman/1/WQL"
ASSOCIATION = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter"
SELECTOR = "http://schemas.dmtf.org/wbem/wsman/1/wsman/SelectorFilter"
MODES = {None: "objects", "EnumerateEPR": "epr", "EnumerateObjectAndEPR": "both"}
CONTEXT_LIFETIME = 600.0
MAX_CONTEXTS = 1000


class Enumeration:
    def __init__(self, instances, mode, properties):
        self.instances = instances
        self.mode = mode
        self.properties = properties
        self.position = 0
        self.expires = time.monotonic() + CONTEXT_LIFETIME


class Contexts:
    """Open enumerations by context text; stale ones expire so a careless client cannot fill the memory."""

    def __init__(self):
        self.lock = threading.Lock()
        self.open = {}

    def add(self, enum):
        with self.lock:
            now = time.monotonic()
            for key in [k for k, e in self.open.items() if e.expires < now]:
                del self.open[key]
            if len(self.open) >= MAX_CONTEXTS:
                del self.open[next(iter(self.open))]
            key = "uuid:" + str(uuid.uuid4())
            self.open[key] = enum
            return key

    def take(self, key):
        with self.lock:
            enum = self.open.get(key)
            if enum is None or enum.expires < time.monotonic():
                self.open.pop(key, None)
                raise Fault("wsen:InvalidEnumerationContext", "The enumeration context is not valid.",
                            code="Receiver", action=ENUM + "fault")
            return enum

    def restore(self, key, enum):
        """Puts back a context that a reply dropped but did not deliver."""
        with self.lock:
            self.open[key] = enum

    def drop(self, key):
        with self.lock:
            self.open.pop(key, None)

    def count(self):
        with self.lock:
            return len(self.open)


def enumerate(system, req):
    body = req.body_element()
    if body is None or body.tag != q(WSEN, "Enumerate"):
        raise Fault("wsman:SchemaValidationError", "The body holds no wsen:Enumerate.")
    mode_text = cimxml.wsman_text(body, "EnumerationMode")
    if mode_text not in MODES:
        raise Fault("wsman:UnsupportedFeature", "EnumerationMode %s is not supported." % mode_text,
                    detail=WSMAN_DETAIL + "EnumerationMode")
    optimize = body.find(q(WSMAN, "OptimizeEnumeration")) is not None
    max_elements = _requested_items(req, cimxml.wsman_text(body, "MaxElements"))
    instances, properties = select(system, req, body)
    enum = Enumeration(instances, MODES[mode_text], properties)
    env, _h, out = system.reply(req, ENUM + "EnumerateResponse")
    resp = ET.SubElement(out, q(WSEN, "EnumerateResponse"))
    context = ET.SubElement(resp, q(WSEN, "EnumerationContext"))
    if optimize:
        items = ET.SubElement(resp, q(WSMAN, "Items"))
        fill(system, enum, items, max_elements)
        if enum.position >= len(enum.instances):
            ET.SubElement(resp, q(WSMAN, "EndOfSequence"))
            return env
    key = system.enumerations.add(enum)
    context.text = key
    req.undo = lambda: system.enumerations.drop(key)
    return env


def pull(system, req):
    body = req.body_element()
    if body is None or body.tag != q(WSEN, "Pull"):
        raise Fault("wsman:SchemaValidationError", "The body holds no wsen:Pull.")
    key = (body.findtext(q(WSEN, "EnumerationContext")) or "").strip()
    enum = system.enumerations.take(key)
    max_elements = _requested_items(req, (body.findtext(q(WSEN, "MaxElements")) or "").strip() or None)
    env, _h, out = system.reply(req, ENUM + "PullResponse")
    resp = ET.SubElement(out, q(WSEN, "PullResponse"))
    context = ET.SubElement(resp, q(WSEN, "EnumerationContext"))
    items = ET.SubElement(resp, q(WSEN, "Items"))
    start = enum.position
    req.undo = lambda: _rewind(system, key, enum, start)
    fill(system, enum, items, max_elements)
    if enum.position >= len(enum.instances):
        resp.remove(context)
        ET.SubElement(resp, q(WSEN, "EndOfSequence"))
        system.enumerations.drop(key)
    else:
        context.text = key
    return env


def release(system, req):
    body = req.body_element()
    key = (body.findtext(q(WSEN, "EnumerationContext")) or "").strip() if body is not None else ""
    system.enumerations.take(key)
    system.enumerations.drop(key)
    env, _h, _out = system.reply(req, ENUM + "ReleaseResponse")
    return env


def _positive(text, default):
    if text is None:
        return default
    try:
        value = int(text)
    except ValueError:
        raise Fault("wsman:SchemaValidationError", "MaxElements %r is not a number." % text)
    if value < 1:
        raise Fault("wsman:UnsupportedFeature", "MaxElements must be at least 1.",
                    detail=WSMAN_DETAIL + "MaxElements")
    return value


def _rewind(system, key, enum, position):
    """A Pull whose reply was not sent (it was larger than MaxEnvelopeSize) leaves the context where it was, so the
    client can ask again for fewer items."""
    enum.position = position
    system.enumerations.restore(key, enum)


def _requested_items(req, text):
    """The items one reply may hold; a controller that ignores the limit (misreply all-items) sends them all."""
    count = _positive(text, 1)
    return None if getattr(req, "misreply", None) == "all-items" else count


def fill(system, enum, items, max_elements):
    end = len(enum.instances) if max_elements is None else enum.position + max_elements
    chunk = enum.instances[enum.position:end]
    enum.position += len(chunk)
    append_items(system, enum, items, chunk)


def append_items(system, enum, items, chunk):
    """Appends the instances to the items element in the enumeration's mode."""
    repo = system.repo
    for inst in chunk:
        if enum.mode == "epr":
            items.append(cimxml.path_epr(repo, inst.path()))
            continue
        kvm.read(system, inst)
        elem = cimxml.instance_element(repo, inst, enum.properties)
        if enum.mode == "objects":
            items.append(elem)
            continue
        item = ET.SubElement(items, q(WSMAN, "Item"))
        item.append(elem)
        item.append(cimxml.path_epr(repo, inst.path()))


def select(system, req, body):
    """The instances an Enumerate names: the class, then the filter; returns (instances, projection)."""
    repo = system.repo
    filt = body.find(q(WSMAN, "Filter"))
    if filt is None:
        filt = body.find(q(WSEN, "Filter"))
    wildcard = (req.resource_uri or "").rstrip("/") == ALL_CLASSES
    cls = None if wildcard else system.target_class(req)
    if filt is None:
        if wildcard:
            raise Fault("wsman:UnsupportedFeature", "Enumerating every class needs a filter.",
                        detail=WSMAN_DETAIL + "FilteringRequired")
        ns = system.namespace(req, cls)
        # The profile registrations of the interop namespace stay enumerable: clients find the namespaces there.
        if cls.association and getattr(system.config, "association_filter_only", False) and "interop" not in ns:
            raise Fault("wsman:UnsupportedFeature", "%s is served through the association filter only." % cls.name,
                        detail=WSMAN_DETAIL + "FilteringRequired")
        return repo.instances(ns, cls), None
    dialect = filt.get("Dialect") or "http://www.w3.org/TR/1999/REC-xpath-19991116"
    if dialect in (CQL, WQL):
        return _query(system, req, cls, filt)
    if dialect == ASSOCIATION:
        return _associations(system, req, filt), None
    if dialect == SELECTOR and cls is not None:
        return _selector_filter(system, req, cls, filt), None
    raise Fault("wsen:FilterDialectRequestedUnavailable", "Filter dialect %s is not supported." % dialect,
                detail=WSMAN_DETAIL + "FilterDialect", action=ENUM + "fault")


def _query(system, req, cls, filt):
    text = "".join(filt.itertext()).strip()
    try:
        query = cql.parse(text)
    except cql.QueryError as exc:
        raise Fault("wsen:CannotProcessFilter", "The query cannot be processed: %s" % exc,
                    action=ENUM + "fault")
    qcls = system.repo.find_class(query.classname)
    if qcls is None or (cls is not None and not system.repo.isa(qcls, cls.name)
                        and not system.repo.isa(cls, qcls.name)):
        raise Fault("wsen:CannotProcessFilter", "The query names the unknown class %s." % query.classname,
                    action=ENUM + "fault")
    for prop in query.properties or []:
        if prop.lower() not in qcls.properties:
            raise Fault("wsen:CannotProcessFilter", "%s has no property %s." % (qcls.name, prop),
                        action=ENUM + "fault")
    ns = system.namespace(req, qcls)
    return [i for i in system.repo.instances(ns, qcls) if query.matches(i)], query.properties


def _selector_filter(system, req, cls, filt):
    sset = filt.find(q(WSMAN, "SelectorSet"))
    sels = read_selector_set(sset) or {}
    ns = system.namespace(req, cls)
    found = []
    for inst in system.repo.instances(ns, cls):
        if all(isinstance(v, str) and value_text(inst.get(k)) == v for k, v in sels.items()
               if k != "__cimnamespace"):
            found.append(inst)
    return found


def association_filter_classes(req):
    """The AssociationClassName and ResultClassName an association filter of the request names, if any."""
    if req.body is None:
        return []
    return [(e.text or "").strip() for e in req.body.iter()
            if local_name(e.tag) in ("AssociationClassName", "ResultClassName") and (e.text or "").strip()]


def _associations(system, req, filt):
    repo = system.repo
    children = [c for c in filt if local_name(c.tag) in ("AssociatedInstances", "AssociationInstances")]
    if len(children) != 1 or children[0].tag.split("}")[0][1:] != WSMB:
        raise Fault("wsen:CannotProcessFilter", "The association filter holds no AssociatedInstances or "
                    "AssociationInstances of the CIM binding.", action=ENUM + "fault")
    spec = children[0]
    opts = {local_name(c.tag): (c.text or "").strip() for c in spec if local_name(c.tag) != "Object"}
    obj = spec.find(q(WSMB, "Object"))
    try:
        source = path_from_epr(repo, obj)
    except BadValue:
        raise Fault("wsen:CannotProcessFilter", "The filter's Object is not an endpoint reference.",
                    action=ENUM + "fault")
    if repo.find_class(source.classname) is None:
        raise Fault("wsa:DestinationUnreachable", "No class %s." % source.classname,
                    detail=WSMAN_DETAIL + "InvalidResourceURI")
    target = repo.find(source)
    if target is None:
        raise Fault("wsa:DestinationUnreachable", "The filter's Object names no instance.",
                    detail=WSMAN_DETAIL + "InvalidResourceURI")
    for name in ("AssociationClassName", "ResultClassName"):
        if opts.get(name) and repo.find_class(opts[name]) is None:
            raise Fault("wsen:CannotProcessFilter", "No class %s." % opts[name], action=ENUM + "fault")
    source = target.path()
    role = opts.get("Role", "").lower()
    links = [(a, p) for a, p in repo.referencing(source) if not role or p.name.lower() == role]
    if local_name(spec.tag) == "AssociationInstances":
        result_cls = opts.get("ResultClassName")
        return _unique([a for a, _ in links if not result_cls or repo.isa(a.cls, result_cls)])
    assoc_cls, result_cls = opts.get("AssociationClassName"), opts.get("ResultClassName")
    result_role = opts.get("ResultRole", "").lower()
    found = []
    for assoc, via in links:
        if assoc_cls and not repo.isa(assoc.cls, assoc_cls):
            continue
        for prop in assoc.cls.properties.values():
            if prop.type != "ref" or prop.name == via.name:
                continue
            if result_role and prop.name.lower() != result_role:
                continue
            far = assoc.values.get(prop.name)
            inst = repo.find(far) if far is not None else None
            if inst is not None and (not result_cls or repo.isa(inst.cls, result_cls)):
                found.append(inst)
    return _unique(found)


def _unique(instances):
    seen, out = set(), []
    for inst in instances:
        if id(inst) not in seen:
            seen.add(id(inst))
            out.append(inst)
    return out
