"""Extrinsic methods: reading the _INPUT element, running the method on the repository, writing the _OUTPUT element."""

import hmac
import time
import xml.etree.ElementTree as ET

import cimxml
import kvm
from repository import BadValue, ObjectPath, scalar_from_text
from soap import Fault, local_name, namespace_of, q

COMPLETED, NOT_SUPPORTED, FAILED, INVALID_PARAMETER, IN_USE, JOB_STARTED = 0, 1, 4, 5, 6, 4096
RUNNING, JOB_COMPLETED, JOB_EXCEPTION = 4, 7, 10


class BadArgument(Exception):
    """A parameter that is missing or has the wrong form: the method returns Invalid Parameter."""


class Args:
    """The parameters of a method call, by name (case-insensitive), each a list of elements."""

    def __init__(self, system, elem):
        self.system = system
        self.by_name = {}
        for child in (list(elem) if elem is not None else []):
            self.by_name.setdefault(local_name(child.tag).lower(), []).append(child)

    def _elems(self, name):
        return [e for e in self.by_name.get(name.lower(), []) if not cimxml.is_nil(e)]

    def has(self, name):
        return bool(self._elems(name))

    def values(self, name, ctype):
        try:
            return [scalar_from_text(ctype, e.text) for e in self._elems(name)]
        except BadValue as exc:
            raise BadArgument("%s: %s" % (name, exc))

    def value(self, name, ctype, required=False):
        vals = self.values(name, ctype)
        if len(vals) > 1:
            raise BadArgument("%s is not an array" % name)
        if not vals and required:
            raise BadArgument("%s is missing" % name)
        return vals[0] if vals else None

    def refs(self, name):
        try:
            return [cimxml.path_from_epr(self.system.repo, e) for e in self._elems(name)]
        except BadValue:
            raise BadArgument("%s is not a reference" % name)

    def ref(self, name, required=False):
        refs = self.refs(name)
        if not refs and required:
            raise BadArgument("%s is missing" % name)
        return refs[0] if refs else None

    def instances(self, name, classname):
        """Embedded instances: an instance element inside the parameter, or its XML as text."""
        repo = self.system.repo
        found = []
        for e in self._elems(name):
            children = list(e)
            node = children[0] if children else None
            if node is None and (e.text or "").strip().startswith("<"):
                try:
                    node = ET.fromstring(e.text.strip())
                except ET.ParseError:
                    raise BadArgument("%s holds no instance" % name)
            if node is None:
                raise BadArgument("%s holds no instance" % name)
            cls = _embedded_class(repo, node)
            if cls is None or not repo.isa(cls, classname):
                raise BadArgument("%s is not a %s" % (name, classname))
            try:
                found.append((cls, cimxml.instance_values(repo, cls, node, element_named_by_class=False)))
            except Fault as exc:
                raise BadArgument(exc.reason)
        return found


def _embedded_class(repo, node):
    """The class of an embedded instance element: named after its class, or a generic "Instance" element in
    the class's namespace (the class's resource URI)."""
    if local_name(node.tag) == "Instance":
        return repo.class_for_uri(namespace_of(node.tag))
    return repo.find_class(local_name(node.tag))


class Job:
    """A CIM_ConcreteJob that runs until it has been read `polls` times, or, with `seconds`, until its first read
    that many seconds or more after it started (as a controller ends a job by the time its work takes); then it
    applies its effect. With `passing`, the first read that finds it still running reads that state (Query Pending,
    Service, a vendor's), and the job runs on from the next read."""

    def __init__(self, inst, polls, effect, failure=None, seconds=None, passing=None):
        self.inst = inst
        self.polls = polls
        self.polls_left = polls
        self.effect = effect
        self.failure = failure
        self.seconds = seconds
        self.passing = passing
        self.started = time.monotonic()
        self.ended = False

    def poll(self, system):
        if self.ended:
            return
        self.inst.set("JobState", RUNNING)
        if self.seconds is not None:
            elapsed = time.monotonic() - self.started
            self.inst.set("PercentComplete", min(99, int(100 * elapsed / self.seconds) if self.seconds > 0 else 99))
            if elapsed >= self.seconds:
                self.finish(system)
        else:
            self.polls_left -= 1
            done = max(0, self.polls - self.polls_left)
            self.inst.set("PercentComplete", min(99, 100 * done // max(1, self.polls)))
            if self.polls_left <= 0:
                self.finish(system)
        if not self.ended and self.passing is not None:
            self.inst.set("JobState", self.passing)
            self.passing = None

    def finish(self, system):
        """Ends the job now: its effect made and Completed, or Exception for a job that fails (an effect that
        returns a text fails with it)."""
        if self.ended:
            return
        self.ended = True
        now = system.now_text()
        self.inst.set("TimeOfLastStateChange", now)
        self.inst.set("PercentComplete", 100)
        failure = self.failure or self.effect()
        if failure:
            self.inst.set("JobState", JOB_EXCEPTION)
            self.inst.set("ErrorCode", 1)
            self.inst.set("ErrorDescription", failure)
            self.inst.set("OperationalStatus", [6])
            return
        self.inst.set("JobState", JOB_COMPLETED)
        self.inst.set("OperationalStatus", [2, 17])


def job_seconds(config, method):
    """How long a job that `method` started runs (--job-seconds: the method's own, else the one for any method), or
    None when it ends after --job-polls reads."""
    chosen = dict(getattr(config, "job_seconds", None) or [])
    return chosen.get(method, chosen.get(None))


def start_job(system, namespace, name, effect, failure=None):
    n = next(system.counter)
    now = system.now_text()
    inst = system.repo.new_instance("CIM_ConcreteJob", namespace, {
        "InstanceID": "DASHSIM:Job:%d" % n, "Name": name, "ElementName": name, "JobState": RUNNING,
        "PercentComplete": 0, "TimeSubmitted": now, "TimeOfLastStateChange": now, "DeleteOnCompletion": False,
        "OperationalStatus": [2, 8], "ErrorCode": 0})
    system.jobs[inst.get("InstanceID")] = Job(inst, system.config.job_polls, effect, failure,
                                              job_seconds(system.config, name.split()[0]),
                                              getattr(system.config, "job_state_once", None))
    return inst.path()


def _named(config, option, method):
    """Whether the repeatable switch `option` names `method` (any case)."""
    return method.lower() in (m.lower() for m in getattr(config, option, None) or [])


def _through_job(system, target, impl, args, method, outputs):
    """Runs a method that the simulator carries out at once as a controller that starts a job for it does
    (--job-method): 4096 now, the method itself when the job completes; a method that then refuses ends the job in
    Exception."""
    def effect():
        try:
            code = impl(system, target, args, [])
        except BadArgument:
            code = INVALID_PARAMETER
        except Fault as fault:
            return "%s failed: %s" % (method, fault.reason)
        return None if code == COMPLETED else "%s returned %d." % (method, code)
    outputs.append(("Job", "ref", start_job(system, target.namespace, method, effect)))
    return JOB_STARTED


def invoke(system, req, method):
    action_cls = system.repo.class_for_uri(req.action.rsplit("/", 1)[0])
    impl = maker.SERVICE_METHODS.get((action_cls.name.lower(), method.lower())) if action_cls else None
    if impl is not None:
        target = maker.ServiceTarget(system, req, action_cls)
    else:
        target = system.target_instance(req)
    for cname in target.cls.chain:
        if impl is not None:
            break
        impl = TABLE.get((cname, method.lower()))
    if impl is None or not system.repo.isa(target.cls, action_cls.name):
        raise Fault("wsa:ActionNotSupported", "%s has no method %s." % (target.cls.name, method),
                    detail=req.action)
    body = req.body_element()
    if body is not None and local_name(body.tag).lower() != (method + "_INPUT").lower():
        raise Fault("wsman:SchemaValidationError", "The body must hold %s_INPUT." % method)
    args = Args(system, body)
    outputs = []
    try:
        if _named(system.config, "job_method", method):
            ret = _through_job(system, target, impl, args, method, outputs)
        else:
            ret = impl(system, target, args, outputs)
    except BadArgument:
        ret, outputs = INVALID_PARAMETER, []
    if ret == JOB_STARTED and (_named(system.config, "job_unnamed", method) or getattr(system, "unnamed_now", False)):
        # The job runs all the same, unseen: the answer names none.
        outputs = [output for output in outputs if output[0] != "Job"]
    env, _h, out = system.reply(req, req.action + "Response")
    ns = namespace_of(body.tag) if body is not None and namespace_of(body.tag) else target.cls.resource_uri
    elem = ET.SubElement(out, q(ns, method + "_OUTPUT"))
    for name, ctype, value in outputs:
        for item in (value if isinstance(value, list) else [value]):
            cimxml.add_value(system.repo, elem, q(ns, name), ctype, item)
    ET.SubElement(elem, q(ns, "ReturnValue")).text = str(ret)
    return env


# Helpers over associations

def associated(system, inst, assoc_class, via, far):
    """Instances reached from `inst` through `assoc_class` instances whose `via` reference names it."""
    repo = system.repo
    result = []
    for assoc, prop in repo.referencing(inst.path()):
        if repo.isa(assoc.cls, assoc_class) and prop.name.lower() == via.lower():
            target = repo.find(assoc.get(far))
            if target is not None:
                result.append((assoc, target))
    return result


def link(system, namespace, assoc_class, **refs):
    values = {k: (v.path() if hasattr(v, "path") else v) for k, v in refs.items()}
    return system.repo.new_instance(assoc_class, namespace, values)


def must_find(system, path):
    inst = system.repo.find(path) if path is not None else None
    if inst is None:
        raise BadArgument("no instance %r" % (path,))
    return inst


def hosting_system(system, service):
    return system.repo.find(ObjectPath(service.namespace, service.get("SystemCreationClassName"),
                                       {"CreationClassName": service.get("SystemCreationClassName"),
                                        "Name": service.get("SystemName")}))


# Power and state

POWER_RESULT = {2: 2, 3: 3, 4: 4, 5: 2, 6: 6, 7: 7, 8: 8, 9: 2, 10: 2, 11: 2, 12: 8, 13: 6, 14: 2, 15: 2, 16: 2}
ELEMENT_STATES = {2, 3, 4, 6, 7, 8, 9, 10, 11}


def request_power_state_change(system, service, args, outputs):
    state = args.value("PowerState", "uint16", required=True)
    element = must_find(system, args.ref("ManagedElement", required=True))
    if state not in POWER_RESULT:
        return INVALID_PARAMETER
    caps = [c for _a, c in associated(system, service, "CIM_ElementCapabilities", "ManagedElement", "Capabilities")]
    supported = caps[0].get("PowerStatesSupported") if caps else None
    if supported is not None and state not in supported:
        return NOT_SUPPORTED
    links = [a for a, _s in associated(system, element, "CIM_AssociatedPowerManagementService", "UserOfService",
                                       "ServiceProvided")]
    if not links:
        return NOT_SUPPORTED
    result = POWER_RESULT[state]

    def effect():
        for assoc in links:
            assoc.set("PowerState", result)
            assoc.set("RequestedPowerState", state)
        element.set("EnabledState", 2 if result == 2 else (3 if result in (6, 8) else 6))
        element.set("RequestedState", 2 if result == 2 else 3)
        element.set("TimeOfLastStateChange", system.now_text())
    if not getattr(system.config, "power_job", False):
        effect()
        return COMPLETED
    job = start_job(system, service.namespace, "RequestPowerStateChange %d" % state, effect)
    outputs.append(("Job", "ref", job))
    return JOB_STARTED


def request_state_change(system, inst, args, outputs):
    state = args.value("RequestedState", "uint16", required=True)
    if args.has("TimeoutPeriod"):
        return 4098
    if state not in ELEMENT_STATES and kvm.recovery_state(system, inst, state) is None:
        return INVALID_PARAMETER
    caps = [c for _a, c in associated(system, inst, "CIM_ElementCapabilities", "ManagedElement", "Capabilities")
            if system.repo.isa(c.cls, "CIM_EnabledLogicalElementCapabilities")]
    supported = caps[0].get("RequestedStatesSupported") if caps else None
    if supported is not None and state not in supported:
        return 4097
    inst.set("RequestedState", state)

    # An enabled text console waits for its terminal, an enabled USB
    # redirection access point for the console's device: Enabled but Offline.
    waiting = state == 2 and (system.repo.isa(inst.cls, "CIM_TextRedirectionSAP") or
                              system.repo.isa(inst.cls, "CIM_USBRedirectionSAP"))

    def effect():
        recovery = kvm.recovery_state(system, inst, state)
        inst.set("EnabledState", 6 if waiting else 2 if state in (10, 11) else recovery or state)
        inst.set("TimeOfLastStateChange", system.now_text())
        kvm.state_changed(system, inst, state)
    job = start_job(system, inst.namespace, "RequestStateChange %d" % state, effect)
    outputs.append(("Job", "ref", job))
    return JOB_STARTED


# Boot configuration

def change_boot_order(system, config, args, outputs):
    sources = args.refs("Source")
    members = {id(s): a for a, s in associated(system, config, "CIM_OrderedComponent", "GroupComponent",
                                               "PartComponent")}
    chosen = []
    for path in sources:
        source = must_find(system, path)
        if id(source) not in members or source in chosen:
            return INVALID_PARAMETER
        chosen.append(source)
    for assoc in members.values():
        assoc.set("AssignedSequence", 0)
    for n, source in enumerate(chosen, 1):
        members[id(source)].set("AssignedSequence", n)
    return COMPLETED


# The Boot Control profile's roles: 0 Is Default, 1 Is Next, 2 Is Next Single Use.
BOOT_ROLES = {0: ("IsDefault", 1, 2), 1: ("IsNext", 1, 2), 2: ("IsNext", 3, 2)}


def set_boot_config_role(system, service, args, outputs):
    config = must_find(system, args.ref("BootConfigSetting", required=True))
    role = args.value("Role", "uint16", required=True)
    if role not in BOOT_ROLES:
        return INVALID_PARAMETER
    links = [a for a, _e in associated(system, config, "CIM_ElementSettingData", "SettingData", "ManagedElement")]
    if not links:
        return INVALID_PARAMETER
    prop, taken, released = BOOT_ROLES[role]
    for assoc in system.repo.all_instances():
        if system.repo.isa(assoc.cls, "CIM_ElementSettingData") and assoc.get(prop) in (1, 3) and \
                system.repo.find(assoc.get("SettingData")) is not None and \
                system.repo.isa(system.repo.find(assoc.get("SettingData")).cls, "CIM_BootConfigSetting"):
            assoc.set(prop, released)
    for assoc in links:
        assoc.set(prop, taken)
    return COMPLETED


def create_boot_config_setting(system, service, args, outputs):
    start = must_find(system, args.ref("StartingBootConfig", required=True))
    host = must_find(system, args.ref("ScopingComputerSystem", required=True))
    ns = start.namespace
    n = next(system.counter)
    config = system.repo.new_instance("CIM_BootConfigSetting", ns, {
        "InstanceID": "DASHSIM:BootConfigSetting:Created%d" % n,
        "ElementName": "Copy of " + (start.get("ElementName") or "boot configuration"), "ChangeableType": 2})
    for assoc, source in associated(system, start, "CIM_OrderedComponent", "GroupComponent", "PartComponent"):
        link(system, ns, "CIM_OrderedComponent", GroupComponent=config, PartComponent=source,
             AssignedSequence=assoc.get("AssignedSequence"))
    link(system, ns, "CIM_ElementSettingData", ManagedElement=host, SettingData=config, IsDefault=2, IsCurrent=2,
         IsNext=2)
    outputs.append(("NewBootConfig", "ref", config.path()))
    return COMPLETED


# BIOS attributes

BIOS_ERROR = 2
SET_CURRENT_VALUE = 2


def set_bios_attribute(system, service, args, outputs):
    """Applies the value at once and says so (SetResult 2, "Set CurrentValue property"): the simulated BIOS needs
    no restart, so nothing is left pending. Every refusal is 2 "Error", the one failure code the method defines."""
    try:
        bios = _target_bios(system, service, args)
        name = args.value("AttributeName", "string", required=True)
        values = args.values("AttributeValue", "string")
    except BadArgument:
        return BIOS_ERROR
    attr = _bios_attribute(system, service, bios, name) if bios is not None else None
    if attr is None or attr.get("IsReadOnly"):
        return BIOS_ERROR
    if system.repo.isa(attr.cls, "CIM_BIOSPassword"):
        # A password is checked and forgotten: only the fact that one is set is kept.
        if len(values) != 1 or not _length_ok(attr, values[0]):
            return BIOS_ERROR
        attr.set("IsSet", True)
    else:
        if not values:
            values = attr.get("DefaultValue")
        if not values or not _bios_value_ok(system, attr, values):
            return BIOS_ERROR
        attr.set("CurrentValue", list(values))
    outputs.append(("SetResult", "uint32", SET_CURRENT_VALUE))
    return COMPLETED


def _target_bios(system, service, args):
    """The BIOS element named by TargetBIOS, else the one of the service's system."""
    path = args.ref("TargetBIOS")
    if path is not None:
        return must_find(system, path)
    host = hosting_system(system, service)
    found = associated(system, host, "CIM_SystemBIOS", "GroupComponent", "PartComponent") if host else []
    return found[0][1] if found else None


def _bios_attribute(system, service, bios, name):
    """The attribute of `bios` called `name` that this service changes."""
    affected = {id(target) for _a, target in
                associated(system, service, "CIM_ServiceAffectsElement", "AffectingElement", "AffectedElement")}
    for _assoc, attr in associated(system, bios, "CIM_ConcreteComponent", "GroupComponent", "PartComponent"):
        if system.repo.isa(attr.cls, "CIM_BIOSAttribute") and attr.get("AttributeName") == name \
                and id(attr) in affected:
            return attr
    return None


def _length_ok(attr, value):
    return (attr.get("MinLength") or 0) <= len(value) <= (attr.get("MaxLength") or 2**16)


def _bios_value_ok(system, attr, values):
    repo = system.repo
    if attr.get("IsOrderedList"):
        # An order names each entry once.
        if len(set(values)) != len(values):
            return False
    elif len(values) != 1:
        return False
    if repo.isa(attr.cls, "CIM_BIOSEnumeration"):
        return all(v in (attr.get("PossibleValues") or []) for v in values)
    if repo.isa(attr.cls, "CIM_BIOSInteger"):
        try:
            nums = [int(v) for v in values]
        except ValueError:
            return False
        return all((attr.get("LowerBound") or 0) <= n <= (attr.get("UpperBound") or 2**64) for n in nums)
    if repo.isa(attr.cls, "CIM_BIOSString"):
        return all(_length_ok(attr, v) for v in values)
    return True


# Accounts and roles

def create_account(system, service, args, outputs):
    repo = system.repo
    host = must_find(system, args.ref("System", required=True))
    templates = args.instances("AccountTemplate", "CIM_Account")
    if len(templates) != 1:
        return INVALID_PARAMETER
    _cls, values = templates[0]
    user = values.get("UserID")
    password = values.pop("UserPassword", None)
    password = password[0] if isinstance(password, list) and password else password
    if not user or not password:
        return INVALID_PARAMETER
    ns = service.namespace
    if any(a.get("UserID") == user for a in repo.instances(ns, repo.find_class("CIM_Account"))):
        return INVALID_PARAMETER
    n = next(system.counter)
    account = repo.new_instance("CIM_Account", ns, {
        "SystemCreationClassName": host.classname, "SystemName": host.get("Name"),
        "CreationClassName": "CIM_Account", "Name": "DASHSIM:Account:%d" % n, "UserID": user,
        "ElementName": values.get("ElementName") or user, "EnabledState": 2, "RequestedState": 12})
    system.secrets.set_password(account.path(), password)
    identity = repo.new_instance("CIM_Identity", ns, {"InstanceID": "DASHSIM:Identity:%d" % n,
                                                      "ElementName": user, "CurrentlyAuthenticated": False})
    link(system, ns, "CIM_AssignedIdentity", IdentityInfo=identity, ManagedElement=account)
    link(system, ns, "CIM_AccountOnSystem", GroupComponent=host, PartComponent=account)
    link(system, ns, "CIM_ServiceAffectsElement", AffectingElement=service, AffectedElement=account)
    for caps in _account_state_capabilities(system, ns):
        link(system, ns, "CIM_ElementCapabilities", ManagedElement=account, Capabilities=caps)
    outputs.append(("Account", "ref", account.path()))
    outputs.append(("Identities", "ref", [identity.path()]))
    return COMPLETED


def _account_state_capabilities(system, namespace):
    """The state capabilities the accounts already share, so that a new account can be enabled and disabled
    like its peers."""
    repo = system.repo
    found = []
    for account in repo.instances(namespace, repo.find_class("CIM_Account")):
        for _a, caps in associated(system, account, "CIM_ElementCapabilities", "ManagedElement", "Capabilities"):
            if repo.isa(caps.cls, "CIM_EnabledLogicalElementCapabilities") and caps not in found:
                found.append(caps)
    return found


def assign_roles(system, service, args, outputs):
    repo = system.repo
    identity = must_find(system, args.ref("Identity", required=True))
    roles = [must_find(system, r) for r in args.refs("Roles")]
    if not all(repo.isa(r.cls, "CIM_Role") for r in roles) or not repo.isa(identity.cls, "CIM_Identity"):
        return INVALID_PARAMETER
    for assoc, role in associated(system, identity, "CIM_MemberOfCollection", "Member", "Collection"):
        if repo.isa(role.cls, "CIM_Role"):
            repo.remove(assoc)
    for role in roles:
        link(system, identity.namespace, "CIM_MemberOfCollection", Collection=role, Member=identity)
    return COMPLETED


def modify_role(system, service, args, outputs):
    repo = system.repo
    role = must_find(system, args.ref("Role", required=True))
    if not repo.isa(role.cls, "CIM_Role"):
        return INVALID_PARAMETER
    templates = args.instances("RoleTemplate", "CIM_Role")
    privileges = args.instances("Privileges", "CIM_Privilege")
    if len(templates) > 1 or (not templates and not privileges):
        return INVALID_PARAMETER
    for _cls, values in templates:
        for name, value in values.items():
            if not role.cls.properties[name.lower()].is_key:
                role.set(name, value)
    if privileges:
        # A role's privileges are the members of the role collection; they are replaced as a whole.
        for assoc, priv in associated(system, role, "CIM_MemberOfCollection", "Collection", "Member"):
            if repo.isa(priv.cls, "CIM_Privilege"):
                repo.remove(assoc)
                repo.remove(priv)
        for _cls, values in privileges:
            values["InstanceID"] = "DASHSIM:Privilege:%d" % next(system.counter)
            priv = repo.new_instance("CIM_Privilege", role.namespace, values)
            link(system, role.namespace, "CIM_MemberOfCollection", Collection=role, Member=priv)
    return COMPLETED


# Opaque management data

def opaque_create(system, service, args, outputs):
    repo = system.repo
    size = args.value("MaxSize", "uint64", required=True)
    fmt = args.value("DataFormat", "string")
    name = args.value("ElementName", "string")
    caps = [c for _a, c in associated(system, service, "CIM_ElementCapabilities", "ManagedElement", "Capabilities")]
    limit = caps[0].get("MaxAvailableStorage") if caps else None
    used = sum(i.get("MaxSize") or 0 for i in repo.instances(service.namespace,
                                                              repo.find_class("CIM_OpaqueManagementData")))
    if size == 0 or (limit is not None and used + size > limit):
        return INVALID_PARAMETER
    owner = args.ref("Owner")
    owner = must_find(system, owner) if owner is not None else None
    if owner is not None and not repo.isa(owner.cls, "CIM_Identity"):
        return INVALID_PARAMETER
    host = hosting_system(system, service)
    n = next(system.counter)
    data = repo.new_instance("CIM_OpaqueManagementData", service.namespace, {
        "SystemCreationClassName": service.get("SystemCreationClassName"), "SystemName": service.get("SystemName"),
        "CreationClassName": "CIM_OpaqueManagementData", "DeviceID": "DASHSIM:OMD:%d" % n, "MaxSize": size,
        "DataFormat": fmt, "ElementName": name, "BlockSize": 1, "NumberOfBlocks": 0, "ConsumableBlocks": 0,
        "LastAccessed": system.now_text(), "EnabledState": 2})
    system.opaque[data.get("DeviceID")] = bytearray()
    if host is not None:
        link(system, service.namespace, "CIM_SystemDevice", GroupComponent=host, PartComponent=data)
    link(system, service.namespace, "CIM_ServiceAffectsElement", AffectingElement=service, AffectedElement=data)
    if owner is not None:
        link(system, service.namespace, "CIM_OpaqueManagementDataOwner", Subject=owner, Target=data,
             Activities=[5, 6], PrivilegeGranted=True)
    outputs.append(("OpaqueManagementData", "ref", data.path()))
    return COMPLETED


def _opaque(system, args):
    data = must_find(system, args.ref("OpaqueManagementData", required=True))
    if not system.repo.isa(data.cls, "CIM_OpaqueManagementData"):
        raise BadArgument("not opaque data")
    return data, system.opaque.setdefault(data.get("DeviceID"), bytearray())


def opaque_read(system, service, args, outputs):
    data, store = _opaque(system, args)
    offset = args.value("Offset", "uint64", required=True)
    length = args.value("Length", "uint64", required=True)
    if offset + length > len(store):
        return INVALID_PARAMETER
    data.set("LastAccessed", system.now_text())
    outputs.append(("Data", "uint8", list(store[offset:offset + length])))
    return COMPLETED


def opaque_write(system, service, args, outputs):
    data, store = _opaque(system, args)
    offset = args.value("Offset", "uint64", required=True)
    payload = bytes(args.values("Data", "uint8"))
    truncate = args.value("Truncate", "boolean") or False
    token = bytes(args.values("LockToken", "uint8"))
    held = system.opaque_locks.get(data.get("DeviceID"))
    if held is not None and not hmac.compare_digest(held, token):
        return IN_USE
    if offset > len(store) or offset + len(payload) > (data.get("MaxSize") or 0):
        return INVALID_PARAMETER
    store[offset:offset + len(payload)] = payload
    if truncate:
        del store[offset + len(payload):]
    _opaque_touched(system, data, store)
    return COMPLETED


def opaque_lock(system, service, args, outputs):
    data, _store = _opaque(system, args)
    lock = args.value("Lock", "boolean", required=True)
    device = data.get("DeviceID")
    held = system.opaque_locks.get(device)
    if lock:
        if held is not None:
            return IN_USE
        token = system.secrets.token(16)
        system.opaque_locks[device] = token
        outputs.append(("LockToken", "uint8", list(token)))
        return COMPLETED
    if held is None or not hmac.compare_digest(bytes(args.values("LockToken", "uint8")), held):
        return INVALID_PARAMETER
    del system.opaque_locks[device]
    return COMPLETED


def _opaque_range(args):
    offset = args.value("Offset", "uint64", required=True)
    length = args.value("Length", "uint64", required=True)
    return offset, length


def opaque_export(system, service, args, outputs):
    """Nothing leaves the machine: the transfer is recorded (see transfers) with the bytes it would send."""
    data, store = _opaque(system, args)
    offset, length = _opaque_range(args)
    uri = args.value("ExportURI", "string", required=True)
    if offset + length > len(store):
        return INVALID_PARAMETER
    system.opaque_transfers.append({"Method": "ExportToURI", "DeviceID": data.get("DeviceID"), "URI": uri,
                                    "Offset": offset, "Length": length,
                                    "Data": list(store[offset:offset + length])})
    outputs.append(("Length", "uint64", length))
    return COMPLETED


def opaque_import(system, service, args, outputs):
    """Nothing is fetched: the transfer is recorded and the range is filled with zero bytes."""
    data, store = _opaque(system, args)
    offset, length = _opaque_range(args)
    uri = args.value("ImportURI", "string", required=True)
    truncate = args.value("Truncate", "boolean") or False
    held = system.opaque_locks.get(data.get("DeviceID"))
    if held is not None and not hmac.compare_digest(held, bytes(args.values("LockToken", "uint8"))):
        return IN_USE
    if offset > len(store) or offset + length > (data.get("MaxSize") or 0):
        return INVALID_PARAMETER
    system.opaque_transfers.append({"Method": "ImportFromURI", "DeviceID": data.get("DeviceID"), "URI": uri,
                                    "Offset": offset, "Length": length, "Truncate": truncate})
    store[offset:offset + length] = bytes(length)
    if truncate:
        del store[offset + length:]
    _opaque_touched(system, data, store)
    outputs.append(("Length", "uint64", length))
    return COMPLETED


def _opaque_touched(system, data, store):
    data.set("NumberOfBlocks", len(store))
    data.set("ConsumableBlocks", len(store))
    data.set("LastAccessed", system.now_text())


def _identity(system, args, name):
    identity = must_find(system, args.ref(name, required=True))
    if not system.repo.isa(identity.cls, "CIM_Identity"):
        raise BadArgument("%s is not an identity" % name)
    return identity


def opaque_reassign_ownership(system, service, args, outputs):
    data, _store = _opaque(system, args)
    owner = _identity(system, args, "NewOwner")
    for assoc, _i in associated(system, data, "CIM_OpaqueManagementDataOwner", "Target", "Subject"):
        system.repo.remove(assoc)
    link(system, data.namespace, "CIM_OpaqueManagementDataOwner", Subject=owner, Target=data, Activities=[5, 6],
         PrivilegeGranted=True)
    return COMPLETED


def opaque_assign_access(system, service, args, outputs):
    """The identity's rights on the element: one CIM_AssociatedPrivilege whose Activities are replaced."""
    data, _store = _opaque(system, args)
    identity = _identity(system, args, "Identity")
    activities = args.values("Activities", "uint16")
    if not activities or any(a not in (5, 6) for a in activities):
        return INVALID_PARAMETER
    for assoc, target in associated(system, identity, "CIM_AssociatedPrivilege", "Subject", "Target"):
        if target is data and assoc.cls.name == "CIM_AssociatedPrivilege":
            system.repo.remove(assoc)
    link(system, data.namespace, "CIM_AssociatedPrivilege", Subject=identity, Target=data,
         Activities=sorted(set(activities)), PrivilegeGranted=True)
    return COMPLETED


# Software installation

def install_from_uri(system, service, args, outputs):
    uri = args.value("URI", "string", required=True)
    target = must_find(system, args.ref("Target", required=True))
    failure = "The image at the URI could not be installed." if "fail" in uri.lower() else None

    def effect():
        n = next(system.counter)
        name = uri.rstrip("/").rsplit("/", 1)[-1] or uri
        ident = system.repo.new_instance("CIM_SoftwareIdentity", target.namespace, {
            "InstanceID": "DASHSIM:SoftwareIdentity:%d" % n, "ElementName": name, "VersionString": name,
            "IsEntity": True, "Classifications": [10], "InstallDate": system.now_text()})
        if system.repo.isa(target.cls, "CIM_System"):
            link(system, target.namespace, "CIM_InstalledSoftwareIdentity", System=target, InstalledSoftware=ident)
        link(system, target.namespace, "CIM_ElementSoftwareIdentity", Antecedent=ident, Dependent=target)
    job = start_job(system, service.namespace, "InstallFromURI", effect, failure)
    outputs.append(("Job", "ref", job))
    return JOB_STARTED


TABLE = {
    ("cim_powermanagementservice", "requestpowerstatechange"): request_power_state_change,
    ("cim_enabledlogicalelement", "requeststatechange"): request_state_change,
    ("cim_bootconfigsetting", "changebootorder"): change_boot_order,
    ("cim_bootservice", "setbootconfigrole"): set_boot_config_role,
    ("cim_bootservice", "createbootconfigsetting"): create_boot_config_setting,
    ("cim_biosservice", "setbiosattribute"): set_bios_attribute,
    ("cim_accountmanagementservice", "createaccount"): create_account,
    ("cim_rolebasedauthorizationservice", "assignroles"): assign_roles,
    ("cim_rolebasedauthorizationservice", "modifyrole"): modify_role,
    ("cim_opaquemanagementdataservice", "create"): opaque_create,
    ("cim_opaquemanagementdataservice", "read"): opaque_read,
    ("cim_opaquemanagementdataservice", "write"): opaque_write,
    ("cim_opaquemanagementdataservice", "lock"): opaque_lock,
    ("cim_opaquemanagementdataservice", "exporttouri"): opaque_export,
    ("cim_opaquemanagementdataservice", "importfromuri"): opaque_import,
    ("cim_opaquemanagementdataservice", "reassignownership"): opaque_reassign_ownership,
    ("cim_opaquemanagementdataservice", "assignaccess"): opaque_assign_access,
    ("cim_softwareinstallationservice", "installfromuri"): install_from_uri,
}

# The maker's own classes (maker.py).
import maker  # noqa: E402  (maker reads the return codes above)
TABLE.update(maker.INSTANCE_METHODS)
