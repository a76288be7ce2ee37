"""The WS-CIM mapping of instances, values and object paths to XML and back."""

import xml.etree.ElementTree as ET

from repository import BadValue, ObjectPath, scalar_from_text, value_text
from soap import (ANONYMOUS, CIMCOMMON, WSA, WSMAN, XSI, Fault, epr_element, epr_parts, local_name,
                  namespace_of, q)

NIL = q(XSI, "nil")


def datetime_child(parent, text):
    """Date-times travel as one child of the common schema: an xs:dateTime, an interval or the CIM form."""
    if len(text) == 25 and text[14] == "." and text[21] in "+-:":
        tag = "CIM_DateTime"
    elif text.startswith("P") or text.startswith("-P"):
        tag = "Interval"
    else:
        tag = "Datetime"
    ET.SubElement(parent, q(CIMCOMMON, tag)).text = text


def path_selectors(repo, path):
    cls = repo.find_class(path.classname)
    names = list(path.keys)
    if cls is not None:
        order = [p.name for p in cls.properties.values() if p.is_key]
        names = sorted(names, key=lambda n: order.index(n) if n in order else len(order))
    sels = []
    for name in names:
        value = path.keys[name]
        if isinstance(value, ObjectPath):
            sels.append((name, path_epr(repo, value)))
        else:
            sels.append((name, value_text(value)))
    if path.namespace:
        sels.append(("__cimnamespace", repo.display_ns(path.namespace) if repo.has_namespace(path.namespace)
                     else path.namespace))
    return sels


def path_uri(repo, path):
    cls = repo.find_class(path.classname)
    return cls.resource_uri if cls is not None else "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/" + \
        path.classname


def path_epr(repo, path, tag=q(WSA, "EndpointReference")):
    return epr_element(tag, ANONYMOUS, path_uri(repo, path), path_selectors(repo, path))


def instance_element(repo, inst, properties=None):
    cls = inst.cls
    ns = cls.resource_uri
    elem = ET.Element(q(ns, cls.name))
    wanted = None if properties is None else {p.lower() for p in properties}
    for prop in sorted(cls.properties.values(), key=lambda p: p.name.lower()):
        if wanted is not None and prop.name.lower() not in wanted and not prop.is_key:
            continue
        value = inst.values.get(prop.name)
        tag = q(ns, prop.name)
        if value is None:
            ET.SubElement(elem, tag, {NIL: "true"})
            continue
        for item in (value if prop.is_array else [value]):
            add_value(repo, elem, tag, prop.type, item)
    return elem


def add_value(repo, parent, tag, ctype, value):
    if ctype == "ref":
        parent.append(path_epr(repo, value, tag))
    elif ctype == "datetime":
        datetime_child(ET.SubElement(parent, tag), value)
    else:
        ET.SubElement(parent, tag).text = value_text(value)


def path_from_epr(repo, node):
    """Object path from an EPR-typed element; the namespace comes from the __cimnamespace selector."""
    parts = epr_parts(node)
    if parts is None:
        raise BadValue("not an endpoint reference")
    _address, uri, selectors = parts
    cls = repo.class_for_uri(uri)
    classname = cls.name if cls is not None else uri.rstrip("/").rsplit("/", 1)[-1]
    return selectors_to_path(repo, classname, selectors)


def selectors_to_path(repo, classname, selectors):
    keys = {}
    namespace = None
    for name, value in (selectors or {}).items():
        if name == "__cimnamespace":
            namespace = value if isinstance(value, str) else None
        elif isinstance(value, str):
            keys[name] = value
        else:
            keys[name] = path_from_epr(repo, value)
    return ObjectPath(namespace, classname, keys)


def is_nil(elem):
    return elem.get(NIL, "").strip().lower() in ("true", "1")


def element_value(repo, prop, elem):
    if is_nil(elem):
        return None
    if prop.type == "ref":
        return path_from_epr(repo, elem)
    if prop.type == "datetime":
        children = list(elem)
        return ((children[0].text if children else elem.text) or "").strip()
    if prop.type == "instance":
        children = list(elem)
        return ET.tostring(children[0], encoding="unicode") if children else (elem.text or "")
    return scalar_from_text(prop.type, elem.text)


def instance_values(repo, cls, elem, element_named_by_class=True):
    """{property: value} from an instance element of class `cls`; unknown properties are refused. The element
    must be named after the class unless the caller found the class otherwise."""
    if element_named_by_class and local_name(elem.tag).lower() != cls.name.lower():
        raise Fault("wxf:InvalidRepresentation", "The body holds %s, not %s." % (local_name(elem.tag), cls.name),
                    detail="http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValues")
    values = {}
    for child in elem:
        prop = cls.properties.get(local_name(child.tag).lower())
        if prop is None or namespace_of(child.tag) not in (cls.resource_uri, namespace_of(elem.tag)):
            raise Fault("wxf:InvalidRepresentation", "%s has no property %s." % (cls.name, local_name(child.tag)),
                        detail="http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValues")
        try:
            value = element_value(repo, prop, child)
        except BadValue as exc:
            raise Fault("wxf:InvalidRepresentation", "%s: %s" % (prop.name, exc),
                        detail="http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValues")
        if prop.is_array:
            values.setdefault(prop.name, [])
            if value is not None:
                values[prop.name].append(value)
        else:
            if prop.name in values:
                raise Fault("wxf:InvalidRepresentation", "%s is not an array." % prop.name,
                            detail="http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValues")
            values[prop.name] = value
    return values


def wsman_text(node, name):
    found = node.find(q(WSMAN, name))
    return None if found is None else (found.text or "").strip()
