"""Replies as misbehaving controllers send them (--misreply): the faults a client must report rather than
read as an empty or complete answer."""
import re
import time
import xml.etree.ElementTree as ET

import cimxml
import enumeration
from repository import value_text
from soap import SOAP, WSA, WSEN, WSMAN, q

# One past the client's 8 MiB reply limit, in a trailing comment (still well-formed XML).
OVERSIZE = 8 * 1024 * 1024 + 1
# Longer than the one-second time-out the tests give the client.
LATE_SECONDS = 4

KINDS = {
    "empty": "HTTP 200 with an empty body",
    "truncated": "the first half of the reply",
    "doctype": "the reply behind a DOCTYPE with an internal subset",
    "undeclared-prefix": "an element with an undeclared prefix in the Body",
    "oversized": "the reply followed by a comment that takes it over 8 MiB",
    "stall": "(Enumerate, Pull) no items, the same context and no EndOfSequence, for ever",
    "bare-items": "(Enumerate, Pull) the instance elements without their wsman:Item wrapper",
    "repeat": "(Enumerate, Pull) the first item again and again, the same context, no EndOfSequence, for ever",
    "repeat-new-context": "(Enumerate, Pull) the first item again and again, a new context each time, for ever",
    "late": "the reply after %d seconds, as a controller does that answers past the client's time-out"
            % LATE_SECONDS,
    "all-items": "(Enumerate, Pull) every item left in one reply, whatever MaxElements and MaxEnvelopeSize ask",
    "resend": "(Enumerate, Pull) one new item a reply, each Pull's reply starting with the item of the reply "
              "before it",
    "no-selectors": "(Enumerate, Pull) the items' endpoint references with an empty selector set",
    "namespace-selector-only": "(Enumerate, Pull) the items' endpoint references with the __cimnamespace "
                               "selector alone",
    "references-keyless": "the references to CLASS that instances hold, with the __cimnamespace selector alone",
    "references-shared-keys": "the references to CLASS that instances hold, with only the key selectors whose "
                              "value every instance of CLASS shares",
    "references-drop-key": "the references to CLASS that instances hold, without the first key selector whose "
                           "value every instance of CLASS shares",
    "references-wrong-value": "the references to CLASS that instances hold, each key value changed",
    "references-other-case": "the references to CLASS that instances hold, each key value but a class name in "
                             "the other letter case",
    "references-duplicate-key": "the references to CLASS that instances hold, the first key selector whose value "
                                "tells the instances apart followed by a second one of that name holding another "
                                "instance's value",
}

# The kinds that rewrite the references instances hold to the switch's class, whatever class the request names.
REFERENCE_KINDS = tuple(kind for kind in KINDS if kind.startswith("references-"))

# The kinds that take the key selectors out of the items' endpoint references.
KEYLESS = ("no-selectors", "namespace-selector-only")


def fault_switch(text):
    """A --fault-on CLASS/ACTION[=SUBCODE] switch as (target, subcode); ValueError for another form."""
    target, _, subcode = text.partition("=")
    if "/" not in target:
        raise ValueError("--fault-on takes CLASS/ACTION, for example CIM_Processor/Get")
    return target, subcode or "wsman:InternalError"


def misreply_switch(text):
    """A --misreply CLASS/ACTION=KIND switch as (target, kind); ValueError for another form."""
    target, _, kind = text.partition("=")
    if "/" not in target or kind not in KINDS:
        raise ValueError("--misreply takes CLASS/ACTION=KIND, KIND one of " + ", ".join(KINDS))
    return target, kind


def kind_for(switches, class_names, action):
    """The kind the first matching CLASS/ACTION switch asks for, or None; `class_names` (lower case) are the
    classes the request names."""
    for target, kind in switches:
        if kind in REFERENCE_KINDS:
            continue
        cname, _, act = target.partition("/")
        class_ok = cname == "*" or cname.lower() in class_names
        if class_ok and act.lower() in ("*", action.lower()):
            return kind
    return None


def remembered(system, req, action):
    """The repeating kind of the enumeration a Pull continues: a Pull names no class of its own."""
    if action != "Pull":
        return None
    body = req.body_element()
    key = (body.findtext(q(WSEN, "EnumerationContext")) or "").strip() if body is not None else ""
    with system.enumerations.lock:
        enum = system.enumerations.open.get(key)
    return getattr(enum, "misreply", None)


def stalled(system, req, action):
    """An EnumerateResponse or PullResponse that never ends: no items, a context that stays the same
    (the Pull's own), no EndOfSequence."""
    body = req.body_element()
    key = (body.findtext(q(WSEN, "EnumerationContext")) or "").strip() if body is not None else ""
    env, _h, out = system.reply(req, WSEN + "/" + action + "Response")
    resp = ET.SubElement(out, q(WSEN, action + "Response"))
    ET.SubElement(resp, q(WSEN, "EnumerationContext")).text = key or "stalled"
    ET.SubElement(resp, q(WSEN, "Items") if action == "Pull" else q(WSMAN, "Items"))
    return env


def repeated(system, req, action, new_context):
    """An EnumerateResponse or PullResponse that never ends: the enumeration's first item each time, under
    the context of the Pull (or one made at the Enumerate) or under a new one each time, no EndOfSequence."""
    body = req.body_element()
    if action == "Enumerate":
        instances, properties = enumeration.select(system, req, body)
        mode = enumeration.MODES.get(cimxml.wsman_text(body, "EnumerationMode"), "both")
        enum = enumeration.Enumeration(instances, mode, properties)
        enum.misreply = "repeat-new-context" if new_context else "repeat"
        key = system.enumerations.add(enum)
    else:
        key = (body.findtext(q(WSEN, "EnumerationContext")) or "").strip()
        enum = system.enumerations.take(key)
        if new_context:
            system.enumerations.drop(key)
            key = system.enumerations.add(enum)
    env, _h, out = system.reply(req, WSEN + "/" + action + "Response")
    resp = ET.SubElement(out, q(WSEN, action + "Response"))
    ET.SubElement(resp, q(WSEN, "EnumerationContext")).text = key
    items = ET.SubElement(resp, q(WSEN, "Items") if action == "Pull" else q(WSMAN, "Items"))
    enum.position = 0
    enumeration.fill(system, enum, items, 1)
    return env


def resent(system, req, action):
    """An enumeration that ends, but sends each item twice: one new item a reply (in the EnumerateResponse only
    when it is optimized), and every PullResponse first repeats the item the reply before it brought."""
    body = req.body_element()
    optimized = action == "Pull" or body.find(q(WSMAN, "OptimizeEnumeration")) is not None
    if action == "Enumerate":
        instances, properties = enumeration.select(system, req, body)
        mode = enumeration.MODES.get(cimxml.wsman_text(body, "EnumerationMode"), "both")
        enum = enumeration.Enumeration(instances, mode, properties)
        enum.misreply = "resend"
        chunk = []
    else:
        key = (body.findtext(q(WSEN, "EnumerationContext")) or "").strip()
        enum = system.enumerations.take(key)
        chunk = enum.instances[enum.position - 1:enum.position] if enum.position else []
    env, _h, out = system.reply(req, WSEN + "/" + action + "Response")
    resp = ET.SubElement(out, q(WSEN, action + "Response"))
    context = ET.SubElement(resp, q(WSEN, "EnumerationContext"))
    if optimized:
        new = enum.instances[enum.position:enum.position + 1]
        enum.position += len(new)
        chunk += new
        items = ET.SubElement(resp, q(WSEN, "Items") if action == "Pull" else q(WSMAN, "Items"))
        enumeration.append_items(system, enum, items, chunk)
    ended = optimized and enum.position >= len(enum.instances)
    if action == "Enumerate":
        if ended:
            ET.SubElement(resp, q(WSMAN, "EndOfSequence"))
        else:
            context.text = system.enumerations.add(enum)
    elif ended:
        resp.remove(context)
        ET.SubElement(resp, q(WSEN, "EndOfSequence"))
        system.enumerations.drop(key)
    else:
        context.text = key
    return env


def delay(kind):
    """Waits before the reply when the kind asks for it."""
    if kind == "late":
        time.sleep(LATE_SECONDS)


def unwrap_items(env):
    """Replaces every wsman:Item by the instance element it holds."""
    for items in list(env.iter(q(WSEN, "Items"))) + list(env.iter(q(WSMAN, "Items"))):
        for position, item in enumerate(list(items)):
            if item.tag == q(WSMAN, "Item") and len(item):
                items.remove(item)
                items.insert(position, item[0])


def drop_item_selectors(env, kind):
    """Empties the selector set of every item's own endpoint reference (an EPR-and-object item's, or an item
    that is one), but for the __cimnamespace selector with namespace-selector-only. References inside the
    instances stay whole."""
    keep = {"__cimnamespace"} if kind == "namespace-selector-only" else set()
    for items in list(env.iter(q(WSEN, "Items"))) + list(env.iter(q(WSMAN, "Items"))):
        for item in items:
            epr = item if item.tag == q(WSA, "EndpointReference") else item.find(q(WSA, "EndpointReference"))
            selector_set = None if epr is None else epr.find(q(WSA, "ReferenceParameters") + "/" +
                                                             q(WSMAN, "SelectorSet"))
            for selector in [] if selector_set is None else list(selector_set):
                if selector.get("Name") not in keep:
                    selector_set.remove(selector)


def mangle(kind, data):
    """The reply bytes as the kind sends them."""
    if kind == "empty":
        return b""
    if kind == "truncated":
        return data[:len(data) // 2]
    if kind == "doctype":
        declaration = re.match(rb"<\?xml[^>]*\?>", data)
        at = declaration.end() if declaration else 0
        return data[:at] + b'<!DOCTYPE Envelope [<!ENTITY x "y">]>' + data[at:]
    if kind == "undeclared-prefix":
        body = re.search(rb"<[^>/]*Body[^>]*>", data)
        return data[:body.end()] + b"<zz:Note/>" + data[body.end():] if body else data
    if kind == "oversized":
        return data + b"<!--" + b"x" * OVERSIZE + b"-->"
    return data


def reference_switches(switches, action):
    """The (class, kind) of every reference-rewriting switch whose action matches `action`."""
    found = []
    for target, kind in switches:
        cname, _, act = target.partition("/")
        if kind in REFERENCE_KINDS and act.lower() in ("*", action.lower()):
            found.append((cname, kind))
    return found


def rewrite_references(repo, env, switches):
    """Rewrites, as each (class, kind) asks, the references to that class that the reply's instances hold (as
    property values, or as key values in the endpoint references of association instances); the items' own
    endpoint references stay whole."""
    body = env.find(q(SOAP, "Body"))
    own = {q(WSMAN, "Item"), q(WSMAN, "Items"), q(WSEN, "Items"), q(SOAP, "Body")}
    for parent in [] if body is None or not switches else body.iter():
        for holder in [] if parent.tag in own else parent:
            parameters = holder.find(q(WSA, "ReferenceParameters"))
            selector_set = None if parameters is None else parameters.find(q(WSMAN, "SelectorSet"))
            if selector_set is None:
                continue
            cls = repo.class_for_uri(parameters.findtext(q(WSMAN, "ResourceURI"), "").strip())
            for cname, kind in switches:
                if cls is not None and repo.isa(cls, cname):
                    _rewrite_selectors(repo, repo.find_class(cname), selector_set, kind)


def _key_values(repo, cls):
    """The values (sorted texts) each key of `cls` (by lower-case name) has among the instances of it."""
    values = {}
    for inst in repo.all_instances():
        if repo.isa(inst.cls, cls.name):
            for name, prop in inst.cls.properties.items():
                if prop.is_key:
                    values.setdefault(name, set()).add(value_text(inst.values.get(prop.name)))
    return {name: sorted(seen) for name, seen in values.items()}


def _shared_keys(repo, cls):
    """The names (lower case) of the keys of `cls` whose value every instance of it shares."""
    return {name for name, seen in _key_values(repo, cls).items() if len(seen) == 1}


def _duplicate_key(repo, cls, selector_set, keys):
    """Adds after the first selector whose key tells the instances apart a second one of its name holding another
    instance's value."""
    values = _key_values(repo, cls)
    for selector in keys:
        seen = values.get(selector.get("Name", "").lower(), [])
        others = [value for value in seen if value != (selector.text or "")]
        if len(selector) == 0 and len(seen) > 1 and others:
            copy = ET.Element(selector.tag, selector.attrib)
            copy.text = others[0]
            selector_set.insert(list(selector_set).index(selector) + 1, copy)
            return


def _rewrite_selectors(repo, cls, selector_set, kind):
    keys = [s for s in selector_set if s.get("Name") != "__cimnamespace"]
    shared = _shared_keys(repo, cls)
    if kind == "references-keyless":
        drop = keys
    elif kind == "references-shared-keys":
        drop = [s for s in keys if s.get("Name", "").lower() not in shared]
    elif kind == "references-drop-key":
        drop = [s for s in keys if s.get("Name", "").lower() in shared][:1]
    else:
        drop = []
    if kind == "references-duplicate-key":
        _duplicate_key(repo, cls, selector_set, keys)
    for selector in drop:
        selector_set.remove(selector)
    for selector in keys if kind == "references-wrong-value" else []:
        selector.text = (selector.text or "") + "-none"
    for selector in keys if kind == "references-other-case" else []:
        if not selector.get("Name", "").lower().endswith("creationclassname"):
            selector.text = (selector.text or "").swapcase()
