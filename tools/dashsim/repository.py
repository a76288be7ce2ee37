"""The CIM repository of one simulated system: class declarations and instances loaded from a JSON fixture."""

import copy
import json
import threading

DMTF_BASE = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
INTEGER_TYPES = {"uint8": (0, 2**8 - 1), "uint16": (0, 2**16 - 1), "uint32": (0, 2**32 - 1),
                 "uint64": (0, 2**64 - 1), "sint8": (-2**7, 2**7 - 1), "sint16": (-2**15, 2**15 - 1),
                 "sint32": (-2**31, 2**31 - 1), "sint64": (-2**63, 2**63 - 1)}
SCALAR_TYPES = set(INTEGER_TYPES) | {"string", "boolean", "real32", "real64", "char16", "datetime", "ref",
                                     "instance"}


class BadValue(ValueError):
    pass


class ObjectPath:
    """A CIM object path: namespace (may be None), class name and key values (a ref key holds an ObjectPath)."""

    def __init__(self, namespace, classname, keys):
        self.namespace = namespace
        self.classname = classname
        self.keys = dict(keys)

    def key(self, name):
        for k, v in self.keys.items():
            if k.lower() == name.lower():
                return v
        return None

    def matches(self, other, check_namespace=True):
        if self.classname.lower() != other.classname.lower():
            return False
        if check_namespace and self.namespace and other.namespace and \
                norm_ns(self.namespace) != norm_ns(other.namespace):
            return False
        if len(self.keys) != len(other.keys):
            return False
        for k, v in self.keys.items():
            ov = other.key(k)
            if ov is None and v is not None:
                return False
            if isinstance(v, ObjectPath) or isinstance(ov, ObjectPath):
                if not (isinstance(v, ObjectPath) and isinstance(ov, ObjectPath) and v.matches(ov)):
                    return False
            elif value_text(v) != value_text(ov):
                return False
        return True

    def to_json(self):
        keys = {k: (v.to_json() if isinstance(v, ObjectPath) else v) for k, v in self.keys.items()}
        return {"class": self.classname, "namespace": self.namespace, "keys": keys}

    def __repr__(self):
        return "%s:%s%r" % (self.namespace, self.classname, self.keys)


def norm_ns(namespace):
    return (namespace or "").strip("/").lower()


def value_text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        return repr(value)
    return "" if value is None else str(value)


def parse_type(decl):
    """'uint16[]' -> ('uint16', True, None); 'ref CIM_System' -> ('ref', False, 'CIM_System')."""
    parts = decl.split()
    base = parts[0]
    is_array = base.endswith("[]")
    base = base[:-2] if is_array else base
    if base not in SCALAR_TYPES:
        raise ValueError("unknown CIM type %r" % decl)
    return base, is_array, (parts[1] if len(parts) > 1 else None)


class Property:
    def __init__(self, name, decl, is_key):
        self.name = name
        self.type, self.is_array, self.refclass = parse_type(decl)
        self.is_key = is_key


class CimClass:
    def __init__(self, name, decl):
        self.name = name
        self.superclass = decl.get("superclass")
        self.own_properties = decl.get("properties", {})
        self.own_keys = decl.get("keys", [])
        self.association = decl.get("association")
        self.resource_uri = decl.get("resource_uri") or DMTF_BASE + name
        self.properties = {}   # lower name -> Property, filled by Repository._resolve
        self.chain = []        # names from this class up to the root, lower case


class Instance:
    """One CIM instance: its class, namespace and property values by name."""

    def __init__(self, cls, namespace, values):
        self.cls = cls
        self.namespace = namespace
        self.values = values

    @property
    def classname(self):
        return self.cls.name

    def get(self, name):
        prop = self.cls.properties.get(name.lower())
        return None if prop is None else self.values.get(prop.name)

    def set(self, name, value):
        prop = self.cls.properties[name.lower()]
        self.values[prop.name] = value

    def path(self):
        keys = {p.name: self.values.get(p.name) for p in self.cls.properties.values() if p.is_key}
        return ObjectPath(self.namespace, self.cls.name, keys)


class Repository:
    """Thread-safe store of classes and instances; every access from the server holds `lock`."""

    def __init__(self, fixture):
        self.lock = threading.RLock()
        self.identity = fixture.get("identity", {})
        self.indication_defaults = fixture.get("indication", {})
        self.classes = {}
        for name, decl in fixture.get("classes", {}).items():
            self.classes[name.lower()] = CimClass(name, decl)
        for cls in self.classes.values():
            self._resolve(cls)
        self.namespaces = {}   # normalised name -> (display name, list of instances)
        for ns_name, by_class in fixture.get("namespaces", {}).items():
            instances = []
            for cname, rows in by_class.items():
                cls = self.find_class(cname)
                if cls is None:
                    raise ValueError("instances of undeclared class %s" % cname)
                for row in rows:
                    instances.append(Instance(cls, ns_name, self.values_from_json(cls, row, ns_name)))
            self.namespaces[norm_ns(ns_name)] = (ns_name, instances)

    @classmethod
    def load(cls, path):
        with open(path, encoding="utf-8") as f:
            return cls(json.load(f))

    def clone(self):
        other = copy.copy(self)
        other.lock = threading.RLock()
        other.namespaces = {k: (n, [Instance(i.cls, i.namespace, copy.deepcopy(i.values)) for i in insts])
                            for k, (n, insts) in self.namespaces.items()}
        return other

    def _resolve(self, cls):
        chain, props, keys, assoc = [], {}, set(), None
        c = cls
        while c is not None:
            chain.append(c)
            c = self.classes.get(c.superclass.lower()) if c.superclass else None
            if chain[-1].superclass and c is None:
                raise ValueError("class %s: undeclared superclass %s" % (chain[-1].name, chain[-1].superclass))
        for c in reversed(chain):
            keys.update(k.lower() for k in c.own_keys)
            for pname, decl in c.own_properties.items():
                props[pname.lower()] = (pname, decl)
            if c.association is not None:
                assoc = c.association
        cls.chain = [c.name.lower() for c in chain]
        cls.association = bool(assoc)
        cls.properties = {low: Property(name, decl, low in keys) for low, (name, decl) in props.items()}
        missing = keys - set(props)
        if missing:
            raise ValueError("class %s: keys without declaration: %s" % (cls.name, sorted(missing)))

    # Classes and namespaces

    def find_class(self, name):
        return self.classes.get((name or "").lower())

    def class_for_uri(self, resource_uri):
        """Any resource URI whose last path segment names a declared class addresses that class."""
        if not resource_uri:
            return None
        return self.find_class(resource_uri.rstrip("/").rsplit("/", 1)[-1])

    def isa(self, cls, base_name):
        return base_name.lower() in cls.chain

    def namespace_names(self):
        return [n for n, _ in self.namespaces.values()]

    def has_namespace(self, namespace):
        return norm_ns(namespace) in self.namespaces

    def display_ns(self, namespace):
        return self.namespaces[norm_ns(namespace)][0]

    def default_namespace_for(self, cls):
        """Without a namespace the first namespace holding instances of the class serves."""
        for name, insts in self.namespaces.values():
            if cls is None or any(self.isa(i.cls, cls.name) for i in insts):
                return name
        return next(iter(self.namespaces.values()))[0]

    # Instances

    def instances(self, namespace, cls=None):
        _, insts = self.namespaces[norm_ns(namespace)]
        return [i for i in insts if cls is None or self.isa(i.cls, cls.name)]

    def all_instances(self):
        for _, insts in self.namespaces.values():
            yield from insts

    def find(self, path):
        """The instance a path names (namespace None searches every namespace), or None."""
        spaces = [norm_ns(path.namespace)] if path.namespace else list(self.namespaces)
        for ns in spaces:
            if ns not in self.namespaces:
                continue
            for inst in self.namespaces[ns][1]:
                if inst.cls.name.lower() == path.classname.lower() and inst.path().matches(path, False):
                    return inst
        return None

    def add(self, inst):
        self.namespaces[norm_ns(inst.namespace)][1].append(inst)

    def remove(self, inst):
        self.namespaces[norm_ns(inst.namespace)][1].remove(inst)

    def new_instance(self, classname, namespace, values):
        cls = self.find_class(classname)
        inst = Instance(cls, self.display_ns(namespace), {})
        for name, value in values.items():
            inst.set(name, value)
        self.add(inst)
        return inst

    def referencing(self, path):
        """Association instances (any namespace) with a reference property that names `path`."""
        found = []
        for inst in self.all_instances():
            if not inst.cls.association:
                continue
            for prop in inst.cls.properties.values():
                ref = inst.values.get(prop.name)
                if prop.type == "ref" and isinstance(ref, ObjectPath) and ref.matches(path):
                    found.append((inst, prop))
        return found

    # JSON values

    def values_from_json(self, cls, row, namespace):
        values = {}
        for name, raw in row.items():
            prop = cls.properties.get(name.lower())
            if prop is None:
                raise ValueError("class %s has no property %s" % (cls.name, name))
            values[prop.name] = self.value_from_json(prop, raw, namespace)
        return values

    def value_from_json(self, prop, raw, namespace):
        if raw is None:
            return None
        if prop.is_array:
            return [self._scalar_from_json(prop, r, namespace) for r in raw]
        return self._scalar_from_json(prop, raw, namespace)

    def _scalar_from_json(self, prop, raw, namespace):
        if prop.type == "ref":
            return path_from_json(raw, namespace)
        return check_scalar(prop.type, raw)


def path_from_json(raw, namespace):
    keys = {k: (path_from_json(v, namespace) if isinstance(v, dict) else v) for k, v in raw["keys"].items()}
    return ObjectPath(raw.get("namespace") or namespace, raw["class"], keys)


def check_scalar(ctype, value):
    if ctype in INTEGER_TYPES:
        if isinstance(value, bool) or not isinstance(value, int):
            raise BadValue("%r is not an integer" % (value,))
        lo, hi = INTEGER_TYPES[ctype]
        if not lo <= value <= hi:
            raise BadValue("%r is out of range for %s" % (value, ctype))
    elif ctype == "boolean" and not isinstance(value, bool):
        raise BadValue("%r is not a boolean" % (value,))
    elif ctype in ("real32", "real64") and (isinstance(value, bool) or not isinstance(value, (int, float))):
        raise BadValue("%r is not a number" % (value,))
    elif ctype in ("string", "datetime", "char16", "instance") and not isinstance(value, str):
        raise BadValue("%r is not a string" % (value,))
    return float(value) if ctype in ("real32", "real64") else value


def scalar_from_text(ctype, text):
    """Reads a value of a CIM type from its XML text form."""
    text = (text or "").strip() if ctype not in ("string", "char16") else (text or "")
    if ctype in INTEGER_TYPES:
        try:
            return check_scalar(ctype, int(text, 10))
        except ValueError:
            raise BadValue("%r is not a %s" % (text, ctype))
    if ctype == "boolean":
        if text.lower() in ("true", "1"):
            return True
        if text.lower() in ("false", "0"):
            return False
        raise BadValue("%r is not a boolean" % text)
    if ctype in ("real32", "real64"):
        try:
            return float(text)
        except ValueError:
            raise BadValue("%r is not a number" % text)
    if ctype == "char16" and len(text) != 1:
        raise BadValue("%r is not one character" % text)
    return text
