"""SOAP 1.2 envelopes with WS-Addressing headers: reading requests, building replies and faults."""

import uuid
import xml.etree.ElementTree as ET

SOAP = "http://www.w3.org/2003/05/soap-envelope"
WSA = "http://schemas.xmlsoap.org/ws/2004/08/addressing"
WSMAN = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
WSEN = "http://schemas.xmlsoap.org/ws/2004/09/enumeration"
WSE = "http://schemas.xmlsoap.org/ws/2004/08/eventing"
WXF = "http://schemas.xmlsoap.org/ws/2004/09/transfer"
WSMID = "http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd"
WSMB = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd"
XSI = "http://www.w3.org/2001/XMLSchema-instance"
CIMCOMMON = "http://schemas.dmtf.org/wbem/wscim/1/common"
DASH = "http://schemas.dmtf.org/wbem/dash/1/dash.xsd"

ANONYMOUS = WSA + "/role/anonymous"
WSMAN_FAULT_ACTION = "http://schemas.dmtf.org/wbem/wsman/1/wsman/fault"
WSA_FAULT_ACTION = WSA + "/fault"

for _prefix, _uri in (("s", SOAP), ("wsa", WSA), ("wsman", WSMAN), ("wsen", WSEN), ("wse", WSE),
                      ("wxf", WXF), ("wsmid", WSMID), ("wsmb", WSMB), ("xsi", XSI), ("cim", CIMCOMMON),
                      ("dash", DASH)):
    ET.register_namespace(_prefix, _uri)


def q(ns, local):
    return "{%s}%s" % (ns, local)


def local_name(tag):
    return tag.rsplit("}", 1)[-1]


def namespace_of(tag):
    return tag[1:].split("}", 1)[0] if tag.startswith("{") else ""


class Fault(Exception):
    """A SOAP fault to send back: code Sender or Receiver, a prefixed subcode, a reason and an optional detail."""

    PREFIXES = {"wsa": WSA, "wsman": WSMAN, "wsen": WSEN, "wse": WSE, "wxf": WXF, "wsmb": WSMB, "s": SOAP}

    def __init__(self, subcode, reason, code="Sender", detail=None, action=None):
        super().__init__("%s: %s" % (subcode, reason))
        self.subcode = subcode
        self.reason = reason
        self.code = code
        self.detail = detail
        self.action = action

    @property
    def http_status(self):
        return 400 if self.code == "Sender" else 500


class Request:
    """A parsed SOAP request: the addressing headers, the selectors, the options and the body element."""

    def __init__(self, root):
        self.root = root
        self.header = root.find(q(SOAP, "Header"))
        self.body = root.find(q(SOAP, "Body"))
        if self.body is None:
            raise Fault("wsman:SchemaValidationError", "The envelope has no Body.")
        self.action = self._text(WSA, "Action")
        self.to = self._text(WSA, "To")
        self.message_id = self._text(WSA, "MessageID")
        self.resource_uri = self._text(WSMAN, "ResourceURI")
        self.selectors = read_selector_set(self._header(WSMAN, "SelectorSet"))
        self.options = self._options()
        self.reply_to = None
        reply_to = self._header(WSA, "ReplyTo")
        if reply_to is not None:
            self.reply_to = (reply_to.findtext(q(WSA, "Address")) or "").strip()
        max_env = self._text(WSMAN, "MaxEnvelopeSize")
        self.max_envelope_size = int(max_env) if max_env and max_env.isdigit() else None

    def _header(self, ns, name):
        return None if self.header is None else self.header.find(q(ns, name))

    def _text(self, ns, name):
        node = self._header(ns, name)
        return None if node is None else (node.text or "").strip()

    def _options(self):
        opts = {}
        node = self._header(WSMAN, "OptionSet")
        if node is not None:
            for opt in node.findall(q(WSMAN, "Option")):
                opts[opt.get("Name", "")] = (opt.text or "").strip()
        return opts

    def header_elements(self):
        return [] if self.header is None else list(self.header)

    def body_element(self):
        children = list(self.body)
        return children[0] if children else None


def read_selector_set(node):
    """Returns {name: text or EPR element} from a wsman:SelectorSet (None when absent)."""
    if node is None:
        return None
    result = {}
    for sel in node.findall(q(WSMAN, "Selector")):
        name = sel.get("Name")
        if name is None:
            raise Fault("wsman:InvalidSelectors", "A selector has no Name.",
                        detail=WSMAN_DETAIL + "InvalidValue")
        if name in result:
            raise Fault("wsman:InvalidSelectors", "Duplicate selector %s." % name,
                        detail=WSMAN_DETAIL + "DuplicateSelectors")
        epr = sel.find(q(WSA, "EndpointReference"))
        result[name] = epr if epr is not None else (sel.text or "").strip()
    return result


WSMAN_DETAIL = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/"


def parse(body_bytes):
    if b"<!DOCTYPE" in body_bytes or b"<!ENTITY" in body_bytes:
        raise Fault("wsman:SchemaValidationError", "Document type declarations are not accepted.")
    try:
        root = ET.fromstring(body_bytes)
    except ET.ParseError as exc:
        raise Fault("wsman:SchemaValidationError", "The request is not well-formed XML: %s" % exc)
    if root.tag != q(SOAP, "Envelope"):
        if local_name(root.tag) == "Envelope":
            raise Fault("s:VersionMismatch", "Only SOAP 1.2 envelopes are understood.", code="VersionMismatch")
        raise Fault("wsman:SchemaValidationError", "The document is not a SOAP envelope.")
    return Request(root)


def new_envelope(action, relates_to=None, to=ANONYMOUS):
    env = ET.Element(q(SOAP, "Envelope"))
    header = ET.SubElement(env, q(SOAP, "Header"))
    if to is not None:
        ET.SubElement(header, q(WSA, "To")).text = to
    if action is not None:
        ET.SubElement(header, q(WSA, "Action")).text = action
        ET.SubElement(header, q(WSA, "MessageID")).text = "uuid:" + str(uuid.uuid4())
    if relates_to:
        ET.SubElement(header, q(WSA, "RelatesTo")).text = relates_to
    body = ET.SubElement(env, q(SOAP, "Body"))
    return env, header, body


def serialize(env, indent=False):
    """The envelope's bytes; with `indent`, laid out as controllers that pretty-print send it: line ends and
    spaces between elements only, never inside a text value."""
    if indent:
        ET.indent(env)
    return ET.tostring(env, encoding="utf-8", xml_declaration=True)


def fault_envelope(fault, relates_to=None):
    action = fault.action or (WSA_FAULT_ACTION if fault.subcode.startswith("wsa:") else WSMAN_FAULT_ACTION)
    env, _header, body = new_envelope(action, relates_to)
    f = ET.SubElement(body, q(SOAP, "Fault"))
    code = ET.SubElement(f, q(SOAP, "Code"))
    ET.SubElement(code, q(SOAP, "Value")).text = "s:" + fault.code
    prefix = fault.subcode.split(":", 1)[0]
    if fault.subcode and prefix != "s":
        sub = ET.SubElement(code, q(SOAP, "Subcode"))
        value = ET.SubElement(sub, q(SOAP, "Value"))
        # The subcode is a QName: its prefix must be declared where it is used.
        value.text = fault.subcode
        value.set("xmlns:" + prefix, Fault.PREFIXES.get(prefix, WSMAN))
    reason = ET.SubElement(f, q(SOAP, "Reason"))
    text = ET.SubElement(reason, q(SOAP, "Text"))
    text.set("{http://www.w3.org/XML/1998/namespace}lang", "en-US")
    text.text = fault.reason
    if fault.detail:
        detail = ET.SubElement(f, q(SOAP, "Detail"))
        ET.SubElement(detail, q(WSMAN, "FaultDetail")).text = fault.detail
    return env


def epr_element(tag, address, resource_uri, selectors):
    """Builds an endpoint reference; selectors is a list of (name, text or element-builder)."""
    epr = ET.Element(tag)
    ET.SubElement(epr, q(WSA, "Address")).text = address
    params = ET.SubElement(epr, q(WSA, "ReferenceParameters"))
    ET.SubElement(params, q(WSMAN, "ResourceURI")).text = resource_uri
    sset = ET.SubElement(params, q(WSMAN, "SelectorSet"))
    for name, value in selectors:
        sel = ET.SubElement(sset, q(WSMAN, "Selector"), {"Name": name})
        if isinstance(value, ET.Element):
            sel.append(value)
        else:
            sel.text = value
    return epr


def epr_parts(node):
    """Reads (address, resource URI, selectors) from an EPR-typed element, wrapped or not."""
    if node is None:
        return None
    if node.tag != q(WSA, "EndpointReference"):
        inner = node.find(q(WSA, "EndpointReference"))
        if inner is not None:
            node = inner
    params = node.find(q(WSA, "ReferenceParameters"))
    if params is None:
        return None
    uri = (params.findtext(q(WSMAN, "ResourceURI")) or "").strip()
    selectors = read_selector_set(params.find(q(WSMAN, "SelectorSet"))) or {}
    address = (node.findtext(q(WSA, "Address")) or "").strip()
    return address, uri, selectors
