"""Generated accounts (--extra-accounts): enough instances to show what a listing costs as it grows."""
import copy

ACCOUNT_KEYS = ("SystemCreationClassName", "SystemName", "CreationClassName", "Name")


def _reference(classname, namespace, keys):
    return {"class": classname, "namespace": namespace, "keys": keys}


def add_accounts(fixture, count):
    """Adds `count` accounts to the fixture's first namespace with accounts, each with its own identity that is a
    member of the fixture's ReadOnly role (or its last role), and `count` roles "Bench<i>", each with one privilege.
    The new accounts copy the first account's other properties."""
    if count <= 0:
        return fixture
    namespace, rows = next((ns, by_class) for ns, by_class in fixture["namespaces"].items()
                           if "CIM_Account" in by_class)
    for cname in ("CIM_Identity", "CIM_AssignedIdentity", "CIM_MemberOfCollection", "CIM_Role", "CIM_Privilege"):
        rows.setdefault(cname, [])
    roles = rows["CIM_Role"]
    member_of = next((r for r in roles if r.get("Name") == "ReadOnly"), roles[-1] if roles else None)
    template = rows["CIM_Account"][0]
    for i in range(count):
        account = copy.deepcopy(template)
        account.update(Name="Bench%d" % i, UserID="bench%d" % i, ElementName="bench%d" % i)
        rows["CIM_Account"].append(account)
        keys = {k: account[k] for k in ACCOUNT_KEYS if k in account}
        identity = {"InstanceID": "Bench:Identity:%d" % i}
        rows["CIM_Identity"].append(dict(identity, ElementName=account["UserID"]))
        rows["CIM_AssignedIdentity"].append({"IdentityInfo": _reference("CIM_Identity", namespace, identity),
                                             "ManagedElement": _reference("CIM_Account", namespace, keys)})
        if member_of is not None:
            role_keys = {"CreationClassName": member_of["CreationClassName"], "Name": member_of["Name"]}
            rows["CIM_MemberOfCollection"].append({"Collection": _reference("CIM_Role", namespace, role_keys),
                                                   "Member": _reference("CIM_Identity", namespace, identity)})
        role = {"CreationClassName": "CIM_Role", "Name": "Bench%d" % i}
        roles.append(dict(role, ElementName=role["Name"], RoleCharacteristics=[]))
        privilege = {"InstanceID": "Bench:Privilege:%d" % i}
        rows["CIM_Privilege"].append(dict(privilege, ElementName="Bench rights", Activities=[5],
                                          ActivityQualifiers=["*"], QualifierFormats=[9]))
        rows["CIM_MemberOfCollection"].append({"Collection": _reference("CIM_Role", namespace, role),
                                               "Member": _reference("CIM_Privilege", namespace, privilege)})
    return fixture
