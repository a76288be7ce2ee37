"""Tests of the DASH simulator over real HTTP: transport, auth, every operation, methods, eventing, faults, RMCP."""

import http.client
import http.server
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from simhelp import (BASE, ENUM, EVENT, FIXTURE, IDENTIFY, NS, PASSWORD, SIM_DIR, TRANSFER, USER,  # noqa: E402
                     Client, envelope, once, enumerate_body, epr_xml, fault_subcode, get, simulator, unverified_tls)

SYS = "DASH-DESKTOP-01"
CS_KEYS = {"CreationClassName": "CIM_ComputerSystem", "Name": SYS}
CPU0 = {"CreationClassName": "CIM_Processor", "DeviceID": "CPU0", "SystemCreationClassName": "CIM_ComputerSystem",
        "SystemName": SYS}


def service_keys(classname, name):
    return {"CreationClassName": classname, "Name": name, "SystemCreationClassName": "CIM_ComputerSystem",
            "SystemName": SYS}


def enumerate_all(client, uri, mode=None, filter_xml="", namespace=None, max_elements=1):
    """Enumerate then Pull until the end; returns (list of item elements, number of exchanges)."""
    status, root = client.call(envelope(ENUM + "Enumerate", uri, enumerate_body(mode, filter_xml=filter_xml),
                                        namespace=namespace))
    if status != 200:
        return root, 1
    ctx = root.find(".//wsen:EnumerationContext", NS).text
    items, exchanges = [], 1
    while ctx:
        status, root = client.call(envelope(ENUM + "Pull", uri, "<wsen:Pull><wsen:EnumerationContext>%s"
                                            "</wsen:EnumerationContext><wsen:MaxElements>%d</wsen:MaxElements>"
                                            "</wsen:Pull>" % (ctx, max_elements)))
        exchanges += 1
        assert status == 200, ET.tostring(root)
        items.extend(list(root.find(".//wsen:Items", NS)))
        node = root.find(".//wsen:PullResponse/wsen:EnumerationContext", NS)
        ctx = node.text if node is not None else None
        if root.find(".//wsen:EndOfSequence", NS) is not None:
            assert ctx is None
    return items, exchanges


def prop(elem, name):
    for child in elem:
        if child.tag.rsplit("}", 1)[-1] == name:
            return child.text
    return None


def invoke(client, classname, method, selectors, params="", namespace=None):
    uri = BASE + classname
    body = '<p:%s_INPUT xmlns:p="%s">%s</p:%s_INPUT>' % (method, uri, params, method)
    status, root = client.call(envelope(uri + "/" + method, uri, body, selectors, namespace))
    out = root.find(".//{%s}%s_OUTPUT" % (uri, method))
    return status, root, out


def associated_instances(client, source_epr, **opts):
    """The instances that the association filter reaches from `source_epr` (a wsmb:Object EPR)."""
    dialect = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter"
    inner = "".join("<wsmb:%s>%s</wsmb:%s>" % (k, v, k) for k, v in opts.items())
    filt = ('<wsman:Filter Dialect="%s"><wsmb:AssociatedInstances>%s%s</wsmb:AssociatedInstances></wsman:Filter>'
            % (dialect, source_epr, inner))
    items, _ = enumerate_all(client, "http://schemas.dmtf.org/wbem/wscim/1/*", "EnumerateObjectAndEPR", filt,
                             max_elements=100)
    return [list(i)[0] for i in items]


def values(elem, name):
    return [c.text for c in elem if c.tag.rsplit("}", 1)[-1] == name]


def role_privileges(client, role_name):
    """(ElementName, Activities, ActivityQualifiers) of each privilege that is a member of the role."""
    role = epr_xml(BASE + "CIM_Role", {"CreationClassName": "CIM_Role", "Name": role_name}, "root/cimv2",
                   "wsmb:Object")
    found = associated_instances(client, role, AssociationClassName="CIM_MemberOfCollection",
                                 ResultClassName="CIM_Privilege", Role="Collection", ResultRole="Member")
    return [(prop(p, "ElementName"), values(p, "Activities"), values(p, "ActivityQualifiers")) for p in found]


def state_capabilities(client, classname, selectors):
    """RequestedStatesSupported of each CIM_EnabledLogicalElementCapabilities tied to the element."""
    element = epr_xml(BASE + classname, selectors, "root/cimv2", "wsmb:Object")
    found = associated_instances(client, element, AssociationClassName="CIM_ElementCapabilities",
                                 ResultClassName="CIM_EnabledLogicalElementCapabilities", Role="ManagedElement",
                                 ResultRole="Capabilities")
    return [values(c, "RequestedStatesSupported") for c in found]


class SimTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._ctx = simulator("--job-polls", "2")
        cls.sim = cls._ctx.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls._ctx.__exit__(None, None, None)

    def setUp(self):
        self.client = Client(self.sim.port)

    def tearDown(self):
        self.client.close()


class TransferTests(SimTestCase):
    def test_identify_anonymous_and_authenticated(self):
        for path in ("/wsman-anon/identify", "/wsman"):
            with self.subTest(path=path):
                status, root = self.client.call(IDENTIFY, path)
                self.assertEqual(status, 200)
                self.assertEqual(root.find(".//wsmid:ProductVendor", NS).text, "Norvex Systems")
                self.assertEqual(root.find(".//{http://schemas.dmtf.org/wbem/dash/1/dash.xsd}DASHVersion").text,
                                 "1.2.0")
                self.assertEqual(len(root.findall(".//wsmid:SecurityProfiles/wsmid:SecurityProfileName", NS)), 2)
        status, root = once(self.sim.port, get(BASE + "CIM_Processor", CPU0), "/wsman-anon/identify", parse=True)
        self.assertEqual(fault_subcode(root), "wsman:AccessDenied")

    def test_get_returns_typed_properties_and_nil(self):
        status, root = self.client.call(get(BASE + "CIM_Processor", CPU0, "root/cimv2"))
        self.assertEqual(status, 200)
        inst = root.find(".//{%sCIM_Processor}CIM_Processor" % BASE)
        self.assertEqual(prop(inst, "CurrentClockSpeed"), "3600")
        chars = [c.text for c in inst if c.tag.endswith("}Characteristics")]
        self.assertEqual(chars, ["2", "3", "4", "5", "7"])
        caption = inst.find("{%sCIM_Processor}Caption" % BASE)
        self.assertEqual(caption.get("{%s}nil" % NS["xsi"]), "true")
        self.assertEqual(root.find(".//wsa:RelatesTo", NS).text[:5], "uuid:")

    def test_addressing_faults(self):
        cases = [
            ("unknown class", get(BASE + "CIM_NoSuchClass", CPU0), "wsa:DestinationUnreachable", 400),
            ("no such instance", get(BASE + "CIM_Processor", dict(CPU0, DeviceID="CPU9")),
             "wsa:DestinationUnreachable", 400),
            ("missing key", get(BASE + "CIM_Processor", {"DeviceID": "CPU0"}), "wsman:InvalidSelectors", 400),
            ("extra selector", get(BASE + "CIM_Processor", dict(CPU0, Color="red")), "wsman:InvalidSelectors", 400),
            ("bad namespace", get(BASE + "CIM_Processor", CPU0, "root/none"), "wsa:DestinationUnreachable", 400),
            ("bad action", envelope("http://example.org/Frobnicate", BASE + "CIM_Processor", "", CPU0),
             "wsa:ActionNotSupported", 400),
            ("unknown method", envelope(BASE + "CIM_Processor/Explode", BASE + "CIM_Processor", "", CPU0),
             "wsa:ActionNotSupported", 400),
            ("not xml", b"<s:Envelope", "wsman:SchemaValidationError", 400),
        ]
        for name, body, subcode, status in cases:
            with self.subTest(name):
                got_status, root = self.client.call(body)
                self.assertEqual((got_status, fault_subcode(root)), (status, subcode))

    def test_vendor_prefix_resource_uri_addresses_the_class(self):
        status, _root = self.client.call(get("http://example.com/wbem/wscim/1/cim-schema/2/CIM_Processor", CPU0))
        self.assertEqual(status, 200)

    def test_put_create_delete(self):
        uri = BASE + "CIM_Processor"
        body = '<p:CIM_Processor xmlns:p="%s"><p:ElementName>Renamed CPU</p:ElementName></p:CIM_Processor>' % uri
        status, root = self.client.call(envelope(TRANSFER + "Put", uri, body, CPU0))
        self.assertEqual(status, 200)
        _s, root = self.client.call(get(uri, CPU0))
        self.assertEqual(prop(root.find(".//{%s}CIM_Processor" % uri), "ElementName"), "Renamed CPU")
        bad = '<p:CIM_Processor xmlns:p="%s"><p:Family>many</p:Family></p:CIM_Processor>' % uri
        status, root = self.client.call(envelope(TRANSFER + "Put", uri, bad, CPU0))
        self.assertEqual(fault_subcode(root), "wxf:InvalidRepresentation")

        uri = BASE + "CIM_Identity"
        body = ('<p:CIM_Identity xmlns:p="%s"><p:InstanceID>test:1</p:InstanceID><p:ElementName>t</p:ElementName>'
                '</p:CIM_Identity>' % uri)
        status, root = self.client.call(envelope(TRANSFER + "Create", uri, body, namespace="root/cimv2"))
        self.assertEqual(status, 200)
        created = root.find(".//{http://schemas.xmlsoap.org/ws/2004/09/transfer}ResourceCreated")
        self.assertEqual(created.find(".//wsman:Selector[@Name='InstanceID']", NS).text, "test:1")
        status, root = self.client.call(envelope(TRANSFER + "Create", uri, body, namespace="root/cimv2"))
        self.assertEqual(fault_subcode(root), "wsman:AlreadyExists")
        self.assertEqual(self.client.call(get(uri, {"InstanceID": "test:1"}))[0], 200)
        status, _ = self.client.call(envelope(TRANSFER + "Delete", uri, "", {"InstanceID": "test:1"}))
        self.assertEqual(status, 200)
        _s, root = self.client.call(get(uri, {"InstanceID": "test:1"}))
        self.assertEqual(fault_subcode(root), "wsa:DestinationUnreachable")

    def test_put_keeps_an_account_password_out_of_the_instance(self):
        uri = BASE + "CIM_Account"
        account = service_keys("CIM_Account", "Account1")
        body = ('<p:CIM_Account xmlns:p="%s"><p:UserPassword>0x0000000E4E33772D536563726574</p:UserPassword>'
                '</p:CIM_Account>' % uri)
        status, root = self.client.call(envelope(TRANSFER + "Put", uri, body, account))
        self.assertEqual(status, 200)
        self.assertIsNone(prop(root.find(".//{%s}CIM_Account" % uri), "UserPassword"))
        _s, root = self.client.call(get(uri, account))
        self.assertIsNone(prop(root.find(".//{%s}CIM_Account" % uri), "UserPassword"))


class EnumerationTests(SimTestCase):
    def test_modes_and_pull_loop(self):
        uri = BASE + "CIM_Processor"
        for mode, check in ((None, lambda i: i.tag.endswith("}CIM_Processor")),
                            ("EnumerateEPR", lambda i: i.tag == "{%s}EndpointReference" % NS["wsa"]),
                            ("EnumerateObjectAndEPR", lambda i: i.tag == "{%s}Item" % NS["wsman"]
                             and len(list(i)) == 2)):
            with self.subTest(mode=mode):
                items, exchanges = enumerate_all(self.client, uri, mode)
                self.assertEqual(len(items), 2)
                self.assertEqual(exchanges, 3)   # Enumerate, then one Pull per item by default
                self.assertTrue(all(check(i) for i in items))

    def test_optimized_enumeration_ends_in_the_first_reply(self):
        uri = BASE + "CIM_RegisteredProfile"
        body = enumerate_body("EnumerateObjectAndEPR", optimize=True, max_elements=250)
        status, root = self.client.call(envelope(ENUM + "Enumerate", uri, body))
        self.assertEqual(status, 200)
        self.assertEqual(len(root.findall(".//wsman:Items/wsman:Item", NS)), 24)
        self.assertIsNotNone(root.find(".//wsman:EndOfSequence", NS))
        epr = root.find(".//wsman:Item/wsa:EndpointReference", NS)
        self.assertEqual(epr.find(".//wsman:Selector[@Name='__cimnamespace']", NS).text, "root/interop")
        body = enumerate_body(optimize=True, max_elements=5)
        status, root = self.client.call(envelope(ENUM + "Enumerate", uri, body))
        ctx = root.find(".//wsen:EnumerationContext", NS).text
        self.assertEqual(len(list(root.find(".//wsman:Items", NS))), 5)
        status, _ = self.client.call(envelope(ENUM + "Release", uri, "<wsen:Release><wsen:EnumerationContext>"
                                              "%s</wsen:EnumerationContext></wsen:Release>" % ctx))
        self.assertEqual(status, 200)
        pull = "<wsen:Pull><wsen:EnumerationContext>%s</wsen:EnumerationContext></wsen:Pull>" % ctx
        status, root = self.client.call(envelope(ENUM + "Pull", uri, pull))
        self.assertEqual((status, fault_subcode(root)), (500, "wsen:InvalidEnumerationContext"))

    def test_namespace_selector(self):
        uri = BASE + "CIM_RegisteredProfile"
        items, _ = enumerate_all(self.client, uri, namespace="root/interop", max_elements=100)
        self.assertEqual(len(items), 24)
        items, _ = enumerate_all(self.client, uri, namespace="root/cimv2")
        self.assertEqual(items, [])

    def test_cql_filter(self):
        cql = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf"
        cases = [("SELECT * FROM CIM_Processor WHERE DeviceID = 'CPU1'", ["CPU1"]),
                 ("SELECT * FROM CIM_Processor WHERE LoadPercentage > 7 OR DeviceID = 'CPU0'", ["CPU0", "CPU1"]),
                 ("SELECT * FROM CIM_Processor WHERE NOT (DeviceID = 'CPU1') AND Family = 198", ["CPU0"])]
        for query, expected in cases:
            with self.subTest(query):
                filt = '<wsman:Filter Dialect="%s">%s</wsman:Filter>' % (cql, query)
                items, _ = enumerate_all(self.client, BASE + "CIM_Processor", filter_xml=filt, max_elements=10)
                self.assertEqual([prop(i, "DeviceID") for i in items], expected)
        filt = '<wsman:Filter Dialect="%s">SELECT FROM WHERE</wsman:Filter>' % cql
        _root, _ = enumerate_all(self.client, BASE + "CIM_Processor", filter_xml=filt)
        self.assertEqual(fault_subcode(_root), "wsen:CannotProcessFilter")
        filt = '<wsman:Filter Dialect="http://www.w3.org/TR/1999/REC-xpath-19991116">/a</wsman:Filter>'
        _root, _ = enumerate_all(self.client, BASE + "CIM_Processor", filter_xml=filt)
        self.assertEqual(fault_subcode(_root), "wsen:FilterDialectRequestedUnavailable")

    def test_association_filters(self):
        assoc = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter"
        cs = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, "root/cimv2", "wsmb:Object")

        def run(kind, **opts):
            inner = "".join("<wsmb:%s>%s</wsmb:%s>" % (k, v, k) for k, v in opts.items())
            filt = '<wsman:Filter Dialect="%s"><wsmb:%s>%s%s</wsmb:%s></wsman:Filter>' % (assoc, kind, cs, inner,
                                                                                          kind)
            items, _ = enumerate_all(self.client, "http://schemas.dmtf.org/wbem/wscim/1/*", "EnumerateObjectAndEPR",
                                     filt, max_elements=100)
            return [list(i)[0].tag.rsplit("}", 1)[-1] for i in items]
        cases = [
            ("processors", "AssociatedInstances", dict(ResultClassName="CIM_Processor"), ["CIM_Processor"] * 2),
            ("devices by association class", "AssociatedInstances",
             dict(AssociationClassName="CIM_SystemDevice", ResultClassName="CIM_Fan", Role="GroupComponent",
                  ResultRole="PartComponent"), ["CIM_Fan"] * 2),
            ("wrong role", "AssociatedInstances", dict(ResultClassName="CIM_Fan", Role="PartComponent"), []),
            ("profile of the system", "AssociatedInstances",
             dict(AssociationClassName="CIM_ElementConformsToProfile"), ["CIM_RegisteredProfile"]),
            ("references", "AssociationInstances", dict(ResultClassName="CIM_AssociatedPowerManagementService"),
             ["CIM_AssociatedPowerManagementService"]),
        ]
        for name, kind, opts, expected in cases:
            with self.subTest(name):
                self.assertEqual(run(kind, **opts), expected)

    def test_wildcard_without_filter_is_refused(self):
        root, _ = enumerate_all(self.client, "http://schemas.dmtf.org/wbem/wscim/1/*")
        self.assertEqual(fault_subcode(root), "wsman:UnsupportedFeature")


class MethodTests(SimTestCase):
    def test_power_state_change_persists(self):
        pms = service_keys("CIM_PowerManagementService", "PowerManagementService")
        cs_ref = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:ManagedElement")
        status, _root, out = invoke(self.client, "CIM_PowerManagementService", "RequestPowerStateChange", pms,
                                    "<p:PowerState>8</p:PowerState>" + cs_ref)
        self.assertEqual((status, prop(out, "ReturnValue")), (200, "0"))
        filt = ('<wsman:Filter Dialect="http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf">SELECT * FROM '
                'CIM_AssociatedPowerManagementService</wsman:Filter>')
        items, _ = enumerate_all(self.client, BASE + "CIM_AssociatedPowerManagementService", filter_xml=filt)
        self.assertEqual((prop(items[0], "PowerState"), prop(items[0], "RequestedPowerState")), ("8", "8"))
        _s, root = self.client.call(get(BASE + "CIM_ComputerSystem", CS_KEYS))
        self.assertEqual(prop(root.find(".//{%sCIM_ComputerSystem}CIM_ComputerSystem" % BASE), "EnabledState"), "3")
        _s, _root, out = invoke(self.client, "CIM_PowerManagementService", "RequestPowerStateChange", pms,
                                "<p:PowerState>3</p:PowerState>" + cs_ref)
        self.assertEqual(prop(out, "ReturnValue"), "1")   # not among PowerStatesSupported

    def test_request_state_change_runs_a_job(self):
        sap = service_keys("CIM_KVMRedirectionSAP", "KVMRedirection0")
        _s, _root, out = invoke(self.client, "CIM_KVMRedirectionSAP", "RequestStateChange", sap,
                                "<p:RequestedState>2</p:RequestedState>")
        self.assertEqual(prop(out, "ReturnValue"), "4096")
        job = out.find("{%sCIM_KVMRedirectionSAP}Job" % BASE)
        job_id = job.find(".//wsman:Selector[@Name='InstanceID']", NS).text
        states = []
        for _ in range(3):
            _s, root = self.client.call(get(BASE + "CIM_ConcreteJob", {"InstanceID": job_id}))
            states.append(prop(root.find(".//{%sCIM_ConcreteJob}CIM_ConcreteJob" % BASE), "JobState"))
        self.assertEqual(states, ["4", "7", "7"])
        _s, root = self.client.call(get(BASE + "CIM_KVMRedirectionSAP", sap))
        self.assertEqual(prop(root.find(".//{%sCIM_KVMRedirectionSAP}CIM_KVMRedirectionSAP" % BASE),
                              "EnabledState"), "2")
        _s, _root, out = invoke(self.client, "CIM_KVMRedirectionSAP", "RequestStateChange", sap,
                                "<p:RequestedState>9</p:RequestedState>")
        self.assertEqual(prop(out, "ReturnValue"), "4097")

    def test_boot_order_and_bios_attribute(self):
        config = {"InstanceID": "DASHSIM:BootConfigSetting:Default"}
        sources = "".join(epr_xml(BASE + "CIM_BootSourceSetting", {"InstanceID": "DASHSIM:BootSourceSetting:" + t},
                                  tag="p:Source") for t in ("USB", "Hard-Disk"))
        _s, _root, out = invoke(self.client, "CIM_BootConfigSetting", "ChangeBootOrder", config, sources)
        self.assertEqual(prop(out, "ReturnValue"), "0")
        items, _ = enumerate_all(self.client, BASE + "CIM_OrderedComponent", max_elements=10)
        part = "{%sCIM_OrderedComponent}PartComponent" % BASE
        group = "{%sCIM_OrderedComponent}GroupComponent" % BASE
        selector = "//wsman:Selector[@Name='InstanceID']"
        order = {i.find(part + selector, NS).text.rsplit(":", 1)[1]: prop(i, "AssignedSequence")
                 for i in items if i.find(group + selector, NS).text == config["InstanceID"]}
        self.assertEqual(order, {"USB": "1", "Hard-Disk": "2", "Network-PXE": "0", "CD/DVD": "0"})

        bios = service_keys("CIM_BIOSService", "BIOSService")
        cases = [("BootMode", ["Legacy"], "0"), ("BootMode", ["Floppy"], "2"), ("BootDelay", ["11"], "2"),
                 ("SerialNumber", ["X"], "2"), ("NoSuchAttribute", ["1"], "2"), ("AssetTag", ["IT-77"], "0"),
                 ("Boot Order", ["Network", "CD/DVD"], "0"), ("Boot Order", ["Network", "Network"], "2"),
                 ("AdminPassword", ["Bios-pw-77"], "0"), ("AdminPassword", ["abc"], "2")]
        for name, values, expected in cases:
            with self.subTest(attribute=name, values=values):
                params = "<p:AttributeName>%s</p:AttributeName>%s" % (name, "".join(
                    "<p:AttributeValue>%s</p:AttributeValue>" % v for v in values))
                _s, _root, out = invoke(self.client, "CIM_BIOSService", "SetBIOSAttribute", bios, params)
                self.assertEqual(prop(out, "ReturnValue"), expected)
        _s, root = self.client.call(get(BASE + "CIM_BIOSEnumeration", {"InstanceID": "DASHSIM:BIOSAttribute:BootMode"}))
        self.assertEqual(prop(root.find(".//{%sCIM_BIOSEnumeration}CIM_BIOSEnumeration" % BASE), "CurrentValue"),
                         "Legacy")
        # A password is kept only as "set": no reply carries it.
        _s, root = self.client.call(get(BASE + "CIM_BIOSPassword",
                                        {"InstanceID": "DASHSIM:BIOSAttribute:AdminPassword"}))
        self.assertEqual(prop(root.find(".//{%sCIM_BIOSPassword}CIM_BIOSPassword" % BASE), "IsSet"), "true")
        self.assertNotIn(b"Bios-pw-77", ET.tostring(root))

    def test_accounts_and_roles(self):
        svc = service_keys("CIM_AccountManagementService", "AccountManagementService")
        acct_uri = BASE + "CIM_Account"
        template = ('<p:AccountTemplate><a:CIM_Account xmlns:a="%s"><a:UserID>carol</a:UserID>'
                    '<a:UserPassword>pa55word</a:UserPassword></a:CIM_Account></p:AccountTemplate>' % acct_uri)
        params = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:System") + template
        _s, _root, out = invoke(self.client, "CIM_AccountManagementService", "CreateAccount", svc, params)
        self.assertEqual(prop(out, "ReturnValue"), "0")
        account_name = out.find(".//wsman:Selector[@Name='Name']", NS).text
        identity_id = out.find("{%sCIM_AccountManagementService}Identities//wsman:Selector[@Name='InstanceID']"
                               % BASE, NS).text
        _s, root = self.client.call(get(acct_uri, service_keys("CIM_Account", account_name)))
        inst = root.find(".//{%s}CIM_Account" % acct_uri)
        self.assertEqual(prop(inst, "UserID"), "carol")
        self.assertIsNone(prop(inst, "UserPassword"))     # passwords are never read back
        _s, _root, out = invoke(self.client, "CIM_AccountManagementService", "CreateAccount", svc, params)
        self.assertEqual(prop(out, "ReturnValue"), "5")   # UserID taken

        rbas = service_keys("CIM_RoleBasedAuthorizationService", "RoleBasedAuthorizationService")
        params = epr_xml(BASE + "CIM_Identity", {"InstanceID": identity_id}, tag="p:Identity") + epr_xml(
            BASE + "CIM_Role", {"CreationClassName": "CIM_Role", "Name": "Operator"}, tag="p:Roles")
        _s, _root, out = invoke(self.client, "CIM_RoleBasedAuthorizationService", "AssignRoles", rbas, params)
        self.assertEqual(prop(out, "ReturnValue"), "0")
        ident = epr_xml(BASE + "CIM_Identity", {"InstanceID": identity_id}, "root/cimv2", "wsmb:Object")
        filt = ('<wsman:Filter Dialect="http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter">'
                '<wsmb:AssociatedInstances>%s<wsmb:ResultClassName>CIM_Role</wsmb:ResultClassName>'
                '</wsmb:AssociatedInstances></wsman:Filter>' % ident)
        items, _ = enumerate_all(self.client, "http://schemas.dmtf.org/wbem/wscim/1/*", filter_xml=filt)
        self.assertEqual([prop(i, "Name") for i in items], ["Operator"])

        self.assertEqual(role_privileges(self.client, "Operator"),
                         [("Operator rights", ["5", "6", "7"], ["*", "*", "*"])])
        priv_uri = BASE + "CIM_Privilege"
        params = (epr_xml(BASE + "CIM_Role", {"CreationClassName": "CIM_Role", "Name": "Operator"}, tag="p:Role")
                  + '<p:Privileges><x:CIM_Privilege xmlns:x="%s"><x:Activities>5</x:Activities>'
                  '<x:Activities>6</x:Activities><x:ActivityQualifiers>*</x:ActivityQualifiers>'
                  '<x:ActivityQualifiers>*</x:ActivityQualifiers><x:ElementName>Operator rights</x:ElementName>'
                  '<x:PrivilegeGranted>true</x:PrivilegeGranted></x:CIM_Privilege></p:Privileges>' % priv_uri)
        _s, _root, out = invoke(self.client, "CIM_RoleBasedAuthorizationService", "ModifyRole", rbas, params)
        self.assertEqual(prop(out, "ReturnValue"), "0")
        self.assertEqual(role_privileges(self.client, "Operator"), [("Operator rights", ["5", "6"], ["*", "*"])])
        self.assertEqual(role_privileges(self.client, "ReadOnly"), [("ReadOnly rights", ["5"], ["*"])])

        # Repeated Privileges elements are the elements of one array: the role gets all of them.
        params = (epr_xml(BASE + "CIM_Role", {"CreationClassName": "CIM_Role", "Name": "Operator"}, tag="p:Role")
                  + "".join('<p:Privileges><x:CIM_Privilege xmlns:x="%s"><x:Activities>%s</x:Activities>'
                            '<x:ActivityQualifiers>*</x:ActivityQualifiers><x:ElementName>%s</x:ElementName>'
                            '</x:CIM_Privilege></p:Privileges>' % (priv_uri, code, name)
                            for code, name in (("5", "first"), ("6", "second"))))
        _s, _root, out = invoke(self.client, "CIM_RoleBasedAuthorizationService", "ModifyRole", rbas, params)
        self.assertEqual(prop(out, "ReturnValue"), "0")
        self.assertEqual(sorted(role_privileges(self.client, "Operator")),
                         [("first", ["5"], ["*"]), ("second", ["6"], ["*"])])

        # A generic "Instance" element in the class's namespace names its class by that namespace.
        for element, uri, expected in (("Instance", priv_uri, "0"), ("Instance", BASE + "CIM_Role", "5"),
                                       ("Privilege", priv_uri, "5")):
            with self.subTest(element=element, uri=uri):
                params = (epr_xml(BASE + "CIM_Role", {"CreationClassName": "CIM_Role", "Name": "Operator"},
                                  tag="p:Role")
                          + '<p:Privileges><x:%s xmlns:x="%s"><x:Activities>5</x:Activities>'
                          '<x:ActivityQualifiers>*</x:ActivityQualifiers></x:%s></p:Privileges>' % (element, uri,
                                                                                                  element))
                _s, _root, out = invoke(self.client, "CIM_RoleBasedAuthorizationService", "ModifyRole", rbas, params)
                self.assertEqual(prop(out, "ReturnValue"), expected)
        self.assertEqual(role_privileges(self.client, "Operator"), [(None, ["5"], ["*"])])

    def test_accounts_carry_their_state_capabilities(self):
        self.assertEqual(state_capabilities(self.client, "CIM_Account", service_keys("CIM_Account", "Account0")),
                         [["2", "3"]])
        svc = service_keys("CIM_AccountManagementService", "AccountManagementService")
        template = ('<p:AccountTemplate><a:CIM_Account xmlns:a="%s"><a:UserID>dave</a:UserID>'
                    '<a:UserPassword>pa55word</a:UserPassword></a:CIM_Account></p:AccountTemplate>' % (BASE + "CIM_Account"))
        params = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:System") + template
        _s, _root, out = invoke(self.client, "CIM_AccountManagementService", "CreateAccount", svc, params)
        account = service_keys("CIM_Account", out.find(".//wsman:Selector[@Name='Name']", NS).text)
        self.assertEqual(state_capabilities(self.client, "CIM_Account", account), [["2", "3"]])
        for state, expected in (("3", "4096"), ("9", "4097")):
            with self.subTest(state=state):
                _s, _root, out = invoke(self.client, "CIM_Account", "RequestStateChange", account,
                                        "<p:RequestedState>%s</p:RequestedState>" % state)
                self.assertEqual(prop(out, "ReturnValue"), expected)

    def test_opaque_data_lock_write_read(self):
        svc = service_keys("CIM_OpaqueManagementDataService", "OpaqueManagementDataService")
        omd = {"CreationClassName": "CIM_OpaqueManagementData", "DeviceID": "OMD:Inventory",
               "SystemCreationClassName": "CIM_ComputerSystem", "SystemName": SYS}
        ref = epr_xml(BASE + "CIM_OpaqueManagementData", omd, tag="p:OpaqueManagementData")
        data = "".join("<p:Data>%d</p:Data>" % b for b in b"hello")

        def call(method, params):
            _s, _root, out = invoke(self.client, "CIM_OpaqueManagementDataService", method, svc, ref + params)
            return out
        out = call("Lock", "<p:Lock>true</p:Lock>")
        self.assertEqual(prop(out, "ReturnValue"), "0")
        token = "".join("<p:LockToken>%s</p:LockToken>" % c.text for c in out if c.tag.endswith("}LockToken"))
        self.assertEqual(prop(call("Write", "<p:Offset>0</p:Offset>" + data), "ReturnValue"), "6")
        self.assertEqual(prop(call("Write", "<p:Offset>0</p:Offset>" + data + token), "ReturnValue"), "0")
        self.assertEqual(prop(call("Lock", "<p:Lock>false</p:Lock>" + token), "ReturnValue"), "0")
        out = call("Read", "<p:Offset>1</p:Offset><p:Length>3</p:Length>")
        self.assertEqual(bytes(int(c.text) for c in out if c.tag.endswith("}Data")), b"ell")
        self.assertEqual(prop(call("Read", "<p:Offset>4</p:Offset><p:Length>3</p:Length>"), "ReturnValue"), "5")
        _s, _root, out = invoke(self.client, "CIM_OpaqueManagementDataService", "Create", svc,
                                "<p:MaxSize>100</p:MaxSize><p:ElementName>notes</p:ElementName>")
        self.assertEqual(prop(out, "ReturnValue"), "0")

    def test_opaque_data_owner_access_and_transfers(self):
        svc = service_keys("CIM_OpaqueManagementDataService", "OpaqueManagementDataService")
        omd = {"CreationClassName": "CIM_OpaqueManagementData", "DeviceID": "OMD:Inventory",
               "SystemCreationClassName": "CIM_ComputerSystem", "SystemName": SYS}
        ref = epr_xml(BASE + "CIM_OpaqueManagementData", omd, tag="p:OpaqueManagementData")

        def operator(tag):
            return epr_xml(BASE + "CIM_Identity", {"InstanceID": "DASHSIM:Identity:1"}, tag="p:" + tag)

        def call(method, params):
            _s, _root, out = invoke(self.client, "CIM_OpaqueManagementDataService", method, svc, ref + params)
            return prop(out, "ReturnValue")
        self.assertEqual(call("ReassignOwnership", operator("NewOwner")), "0")
        self.assertEqual(call("AssignAccess", operator("Identity") + "<p:Activities>5</p:Activities>"), "0")
        self.assertEqual(call("AssignAccess", operator("Identity") + "<p:Activities>9</p:Activities>"), "5")
        range_ = "<p:Offset>0</p:Offset><p:Length>2</p:Length>"
        self.assertEqual(call("ImportFromURI", range_ + "<p:ImportURI>http://127.0.0.1/in</p:ImportURI>"), "0")
        self.assertEqual(call("ExportToURI", range_ + "<p:ExportURI>http://127.0.0.1/out</p:ExportURI>"), "0")
        with urllib.request.urlopen("http://127.0.0.1:%d/dashsim/opaque-transfers" % self.sim.port) as reply:
            done = json.loads(reply.read())
        self.assertEqual([(t["Method"], t["URI"]) for t in done],
                         [("ImportFromURI", "http://127.0.0.1/in"), ("ExportToURI", "http://127.0.0.1/out")])
        self.assertEqual(done[1]["Data"], [0, 0])
        owners, _n = enumerate_all(self.client, BASE + "CIM_OpaqueManagementDataOwner")
        subjects = [o.find(".//wsman:Selector[@Name='InstanceID']", NS).text for o in owners]
        self.assertEqual(subjects, ["DASHSIM:Identity:1"])

    def test_install_from_uri_job(self):
        svc = service_keys("CIM_SoftwareInstallationService", "SoftwareInstallationService")
        target = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:Target")
        for uri, final in (("http://127.0.0.1/fw-3.5.0.bin", "7"), ("http://127.0.0.1/fail.bin", "10")):
            with self.subTest(uri=uri):
                _s, _root, out = invoke(self.client, "CIM_SoftwareInstallationService", "InstallFromURI", svc,
                                        "<p:URI>%s</p:URI>%s" % (uri, target))
                self.assertEqual(prop(out, "ReturnValue"), "4096")
                job_id = out.find(".//wsman:Selector[@Name='InstanceID']", NS).text
                for _ in range(2):
                    _s, root = self.client.call(get(BASE + "CIM_ConcreteJob", {"InstanceID": job_id}))
                self.assertEqual(prop(root.find(".//{%sCIM_ConcreteJob}CIM_ConcreteJob" % BASE), "JobState"), final)
        filt = ('<wsman:Filter Dialect="http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf">SELECT * FROM '
                "CIM_SoftwareIdentity WHERE VersionString = 'fw-3.5.0.bin'</wsman:Filter>")
        items, _ = enumerate_all(self.client, BASE + "CIM_SoftwareIdentity", filter_xml=filt)
        self.assertEqual(len(items), 1)

    def test_missing_parameter_is_invalid_parameter(self):
        pms = service_keys("CIM_PowerManagementService", "PowerManagementService")
        _s, _root, out = invoke(self.client, "CIM_PowerManagementService", "RequestPowerStateChange", pms, "")
        self.assertEqual(prop(out, "ReturnValue"), "5")


class PowerJobTests(unittest.TestCase):
    def test_power_state_change_through_a_job(self):
        pms = service_keys("CIM_PowerManagementService", "PowerManagementService")
        cs_ref = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:ManagedElement")
        with simulator("--power-job", "--job-polls", "2") as sim:
            client = Client(sim.port)
            self.addCleanup(client.close)

            def system_state():
                _s, root = client.call(get(BASE + "CIM_ComputerSystem", CS_KEYS))
                return prop(root.find(".//{%sCIM_ComputerSystem}CIM_ComputerSystem" % BASE), "EnabledState")
            _s, _root, out = invoke(client, "CIM_PowerManagementService", "RequestPowerStateChange", pms,
                                    "<p:PowerState>8</p:PowerState>" + cs_ref)
            self.assertEqual(prop(out, "ReturnValue"), "4096")
            job_id = out.find("{%sCIM_PowerManagementService}Job//wsman:Selector[@Name='InstanceID']" % BASE,
                              NS).text
            self.assertEqual(system_state(), "2")    # nothing changes before the job ends
            states = []
            for _ in range(3):
                _s, root = client.call(get(BASE + "CIM_ConcreteJob", {"InstanceID": job_id}))
                states.append(prop(root.find(".//{%sCIM_ConcreteJob}CIM_ConcreteJob" % BASE), "JobState"))
            self.assertEqual(states, ["4", "7", "7"])
            self.assertEqual(system_state(), "3")
            _s, _root, out = invoke(client, "CIM_PowerManagementService", "RequestPowerStateChange", pms,
                                    "<p:PowerState>3</p:PowerState>" + cs_ref)
            self.assertEqual((prop(out, "ReturnValue"), out.find("{%sCIM_PowerManagementService}Job" % BASE)),
                             ("1", None))   # a refused state starts no job

    def test_a_job_ends_by_time(self):
        # With --job-seconds the job runs until its first read that long after the request, however often it is
        # read before; its effect comes with that read.
        pms = service_keys("CIM_PowerManagementService", "PowerManagementService")
        cs_ref = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:ManagedElement")
        with simulator("--power-job", "--job-seconds", "RequestPowerStateChange=1.5", "--job-seconds", "600") as sim:
            client = Client(sim.port)
            self.addCleanup(client.close)
            _s, _root, out = invoke(client, "CIM_PowerManagementService", "RequestPowerStateChange", pms,
                                    "<p:PowerState>8</p:PowerState>" + cs_ref)
            requested = time.monotonic()
            job_id = out.find("{%sCIM_PowerManagementService}Job//wsman:Selector[@Name='InstanceID']" % BASE,
                              NS).text

            def job_state():
                _s, root = client.call(get(BASE + "CIM_ConcreteJob", {"InstanceID": job_id}))
                return prop(root.find(".//{%sCIM_ConcreteJob}CIM_ConcreteJob" % BASE), "JobState")
            early = [job_state() for _ in range(5)]
            if time.monotonic() - requested < 1.5:
                self.assertEqual(early, ["4"] * 5)
            time.sleep(max(0.0, 1.5 - (time.monotonic() - requested)))
            self.assertEqual(job_state(), "7")
            _s, root = client.call(get(BASE + "CIM_ComputerSystem", CS_KEYS))
            self.assertEqual(prop(root.find(".//{%sCIM_ComputerSystem}CIM_ComputerSystem" % BASE), "EnabledState"),
                             "3")


class JobStoryTests(unittest.TestCase):
    def test_a_job_for_a_method_a_state_read_once_and_a_job_not_named(self):
        # --job-method: a method that answers at once starts a job and is carried out when it completes (a refusal
        # ends it in Exception); --job-state-once: the first read of a running job reads that state, and the job
        # runs on; --job-unnamed: the 4096 answer names no job.
        pms = service_keys("CIM_PowerManagementService", "PowerManagementService")
        cs_ref = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:ManagedElement")
        svc = service_keys("CIM_SoftwareInstallationService", "SoftwareInstallationService")
        target = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:Target")
        with simulator("--job-method", "RequestPowerStateChange", "--job-polls", "2", "--job-state-once", "12",
                       "--job-unnamed", "InstallFromURI") as sim:
            client = Client(sim.port)
            self.addCleanup(client.close)

            def system_state():
                _s, root = client.call(get(BASE + "CIM_ComputerSystem", CS_KEYS))
                return prop(root.find(".//{%sCIM_ComputerSystem}CIM_ComputerSystem" % BASE), "EnabledState")

            def job_states(out):
                job_id = out.find("{%sCIM_PowerManagementService}Job//wsman:Selector[@Name='InstanceID']" % BASE,
                                  NS).text
                states = []
                for _ in range(3):
                    _s, root = client.call(get(BASE + "CIM_ConcreteJob", {"InstanceID": job_id}))
                    states.append(prop(root.find(".//{%sCIM_ConcreteJob}CIM_ConcreteJob" % BASE), "JobState"))
                return states
            for power_state, states, system in (("8", ["12", "7", "7"], "3"), ("3", ["12", "10", "10"], "3")):
                with self.subTest(power_state=power_state):
                    _s, _root, out = invoke(client, "CIM_PowerManagementService", "RequestPowerStateChange", pms,
                                            "<p:PowerState>%s</p:PowerState>%s" % (power_state, cs_ref))
                    self.assertEqual(prop(out, "ReturnValue"), "4096")
                    self.assertEqual(job_states(out), states)
                    self.assertEqual(system_state(), system)
            _s, _root, out = invoke(client, "CIM_SoftwareInstallationService", "InstallFromURI", svc,
                                    "<p:URI>http://127.0.0.1/fw.bin</p:URI>%s" % target)
            self.assertEqual(prop(out, "ReturnValue"), "4096")
            self.assertIsNone(out.find(".//wsman:Selector[@Name='InstanceID']", NS))


class Sink:
    """An event sink on loopback that records what it receives and acknowledges when asked to."""

    def __init__(self):
        self.received = []
        self.event = threading.Condition()
        sink = self

        class H(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers["Content-Length"]))
                root = ET.fromstring(body)
                with sink.event:
                    sink.received.append(root)
                    sink.event.notify_all()
                reply = b""
                if root.find(".//wsman:AckRequested", NS) is not None:
                    reply = ('<s:Envelope xmlns:s="%s" xmlns:wsa="%s"><s:Header><wsa:Action>'
                             'http://schemas.dmtf.org/wbem/wsman/1/wsman/Ack</wsa:Action></s:Header><s:Body/>'
                             '</s:Envelope>' % (NS["s"], NS["wsa"])).encode()
                self.send_response(200)
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
        self.url = "http://127.0.0.1:%d/eventsink" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def wait_for(self, action, timeout=5.0):
        deadline = time.monotonic() + timeout
        with self.event:
            while True:
                for root in self.received:
                    if root.find(".//wsa:Action", NS).text == action:
                        self.received.remove(root)
                        return root
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.event.wait(left)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class EventingTests(SimTestCase):
    def subscribe(self, address, mode, extra="", uri=BASE + "CIM_AlertIndication"):
        body = ('<wse:Subscribe><wse:Delivery Mode="%s"><wse:NotifyTo><wsa:Address>%s</wsa:Address>'
                '<wsa:ReferenceParameters><x:Tag xmlns:x="urn:test">t1</x:Tag></wsa:ReferenceParameters>'
                '</wse:NotifyTo>%s</wse:Delivery><wse:Expires>PT60S</wse:Expires></wse:Subscribe>'
                % (mode, address, extra))
        return self.client.call(envelope(EVENT + "Subscribe", uri, body))

    def send_indication(self, properties=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.sim.port, timeout=5)
        conn.request("POST", "/dashsim/send-indication", json.dumps({"properties": properties or {}}))
        resp = conn.getresponse()
        data = json.loads(resp.read())
        conn.close()
        return data["queued"]

    def test_push_with_ack_heartbeat_renew_unsubscribe(self):
        sink = Sink()
        try:
            status, root = self.subscribe(sink.url, "http://schemas.dmtf.org/wbem/wsman/1/wsman/PushWithAck",
                                          "<wsman:Heartbeats>PT0.3S</wsman:Heartbeats>")
            self.assertEqual(status, 200)
            ident = root.find(".//wse:SubscriptionManager//wse:Identifier", NS).text
            self.assertEqual(self.send_indication({"PerceivedSeverity": 7}), 1)
            event = sink.wait_for("http://schemas.dmtf.org/wbem/wsman/1/wsman/Event")
            self.assertIsNotNone(event)
            self.assertEqual(event.find(".//{urn:test}Tag").text, "t1")
            alert = event.find(".//{%sCIM_AlertIndication}CIM_AlertIndication" % BASE)
            self.assertEqual(prop(alert, "PerceivedSeverity"), "7")
            self.assertIsNotNone(sink.wait_for("http://schemas.dmtf.org/wbem/wsman/1/wsman/Heartbeat"))
            header = '<wse:Identifier>%s</wse:Identifier>' % ident
            uri = BASE + "CIM_IndicationSubscription"
            status, root = self.client.call(envelope(EVENT + "Renew", uri, "<wse:Renew><wse:Expires>PT120S"
                                                     "</wse:Expires></wse:Renew>", headers=header))
            self.assertEqual((status, root.find(".//wse:RenewResponse/wse:Expires", NS).text), (200, "PT120S"))
            status, root = self.client.call(envelope(EVENT + "Renew", uri, "<wse:Renew><wse:Expires>PT0S"
                                                     "</wse:Expires></wse:Renew>", headers=header))
            self.assertEqual(fault_subcode(root), "wse:InvalidExpirationTime")
            status, _ = self.client.call(envelope(EVENT + "Unsubscribe", uri, "<wse:Unsubscribe/>", headers=header))
            self.assertEqual(status, 200)
            self.assertEqual(self.send_indication(), 0)
        finally:
            sink.close()

    def test_filtered_push_and_refused_subscriptions(self):
        sink = Sink()
        try:
            cql = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf"
            body = ('<wse:Subscribe><wse:Delivery><wse:NotifyTo><wsa:Address>%s</wsa:Address></wse:NotifyTo>'
                    '</wse:Delivery><wsman:Filter Dialect="%s">SELECT * FROM CIM_AlertIndication WHERE '
                    'PerceivedSeverity = 2</wsman:Filter></wse:Subscribe>' % (sink.url, cql))
            status, root = self.client.call(envelope(EVENT + "Subscribe", "http://schemas.dmtf.org/wbem/wscim/1/*",
                                                     body))
            self.assertEqual(status, 200)
            self.assertEqual(self.send_indication({"PerceivedSeverity": 6}), 0)
            self.assertEqual(self.send_indication({"PerceivedSeverity": 2}), 1)
            self.assertIsNotNone(sink.wait_for("http://schemas.dmtf.org/wbem/wsman/1/wsman/Event"))
            items, _ = enumerate_all(self.client, BASE + "CIM_IndicationSubscription", max_elements=10)
            self.assertEqual(len(items), 2)   # the fixture's subscription and this one
        finally:
            sink.close()
        push = "http://schemas.xmlsoap.org/ws/2004/08/eventing/DeliveryModes/Push"
        cases = [("remote sink", "http://192.0.2.1/sink", push, "wse:EventSourceUnableToProcess"),
                 ("pull mode", "http://127.0.0.1:9/sink", "http://schemas.dmtf.org/wbem/wsman/1/wsman/Pull",
                  "wse:DeliveryModeRequestedUnavailable")]
        for name, address, mode, subcode in cases:
            with self.subTest(name):
                _s, root = self.subscribe(address, mode)
                self.assertEqual(fault_subcode(root), subcode)


class AuthTests(unittest.TestCase):
    def test_digest_algorithms_and_passwords(self):
        with simulator() as sim:
            for alg in ("MD5", "SHA-256"):
                for password, expected in ((PASSWORD, 200), ("wrong", 401)):
                    with self.subTest(algorithm=alg, password=password):
                        client = Client(sim.port, password=password, algorithm=alg)
                        try:
                            for _ in range(3):   # a wrong password is refused every time
                                self.assertEqual(client.post(IDENTIFY)[0], expected)
                        finally:
                            client.close()

    def test_nonce_count_replay_and_stale_nonce(self):
        with simulator("--nonce-lifetime", "0.5") as sim:
            client = Client(sim.port)
            self.assertEqual(client.post(IDENTIFY)[0], 200)
            client.nc -= 1   # the next request repeats the last nonce count
            conn = client.conn
            from simhelp import digest_header
            header = digest_header(client.challenge, "POST", "/wsman", USER, PASSWORD, client.nc)
            conn.request("POST", "/wsman", IDENTIFY, {"Content-Type": "application/soap+xml", "Authorization": header})
            resp = conn.getresponse()
            resp.read()
            self.assertEqual(resp.status, 401)
            time.sleep(0.6)
            header = digest_header(client.challenge, "POST", "/wsman", USER, PASSWORD, client.nc + 5)
            conn.request("POST", "/wsman", IDENTIFY, {"Content-Type": "application/soap+xml", "Authorization": header})
            resp = conn.getresponse()
            resp.read()
            self.assertEqual(resp.status, 401)
            self.assertTrue(all("stale=true" in v for k, v in resp.getheaders() if k.lower() == "www-authenticate"))
            client.close()

    def test_basic_and_none(self):
        with simulator(auth=("--auth", "basic", "--user", USER, "--password", PASSWORD)) as sim:
            self.assertEqual(once(sim.port, IDENTIFY, basic=True)[0], 200)
            self.assertEqual(once(sim.port, IDENTIFY, basic=True, password="x")[0], 401)
        with simulator(auth=("--auth", "none")) as sim:
            self.assertEqual(once(sim.port, get(BASE + "CIM_Processor", CPU0))[0], 200)


def wait_for(condition, seconds=30):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def requests_logged(log):
    """The requests to /wsman in the simulator's log."""
    with open(log, encoding="utf-8") as f:
        return len(re.findall(r"(?m)^=== request \d+ from \S+\nPOST /wsman ", f.read()))


class SwitchTests(unittest.TestCase):
    def test_fault_on_drop_after_and_log(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "sim.log")
            with simulator("--fault-on", "CIM_Processor/Get", "--fault-on", "*/Enumerate=wsman:AccessDenied",
                           "--drop-after", "3", "--log", log,
                           auth=("--auth", "basic", "--user", USER, "--password", PASSWORD)) as sim:
                client = Client(sim.port, basic=True)
                status, root = client.call(get(BASE + "CIM_Processor", CPU0))
                self.assertEqual((status, fault_subcode(root)), (500, "wsman:InternalError"))
                self.assertEqual(client.call(get(BASE + "CIM_Fan", dict(CPU0, CreationClassName="CIM_Fan",
                                                                          DeviceID="Fan0")))[0], 200)
                _root, _ = enumerate_all(client, BASE + "CIM_Fan")
                self.assertEqual(fault_subcode(_root), "wsman:AccessDenied")
                with self.assertRaises((http.client.HTTPException, ConnectionError)):
                    client.call(IDENTIFY)          # the fourth reply is cut in the middle
                client.close()
                client = Client(sim.port, basic=True)
                self.assertEqual(client.post(IDENTIFY)[0], 200)
                client.close()
            with open(log, encoding="utf-8") as f:
                text = f.read()
            self.assertEqual(text.count("=== request"), 5)
            self.assertIn("Authorization: Basic ***", text)
            self.assertNotIn(PASSWORD, text)

    def test_a_switch_applies_only_to_connections_opened_after_it(self):
        # A client that stopped waiting for a late reply: the reply is still being made when the next cut is
        # switched on, and the cut is the next client's first reply, not the late one.
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "sim.log")
            with simulator("--misreply", "CIM_Processor/Get=late", "--log", log, auth=("--auth", "none")) as sim:
                body = get(BASE + "CIM_Processor", CPU0)
                with socket.create_connection(("127.0.0.1", sim.port)) as gone:
                    gone.sendall(b"POST /wsman HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml"
                                 b"\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
                switch = urllib.request.Request("http://127.0.0.1:%d/dashsim/faults" % sim.port,
                                                data=b'{"drop-after": 0}', method="POST")
                urllib.request.urlopen(switch, timeout=60).close()
                # However late the reply, it is made before the next client's first.
                self.assertTrue(wait_for(lambda: requests_logged(log) == 1))
                with self.assertRaises((http.client.HTTPException, ConnectionError)):
                    once(sim.port, IDENTIFY)
                self.assertEqual(once(sim.port, IDENTIFY)[0], 200)

    def test_hold_lose_and_refuse_pick_one_request(self):
        # Counted from the switch, hooks not among them: hold-at sends its reply once released (a release, the next
        # switch or the end); lose-at handles and logs, then closes without a byte; refuse-at faults, changes nothing.
        sap = service_keys("CIM_KVMRedirectionSAP", "KVMRedirection0")
        enable = envelope(BASE + "CIM_KVMRedirectionSAP/RequestStateChange", BASE + "CIM_KVMRedirectionSAP",
                          '<p:RequestStateChange_INPUT xmlns:p="%sCIM_KVMRedirectionSAP"><p:RequestedState>2'
                          '</p:RequestedState></p:RequestStateChange_INPUT>' % BASE, sap)

        def hook(port, path, spec=None):
            # A GET of /dashsim/held, else a POST.
            data = None if path == "held" else json.dumps(spec or {}).encode()
            with urllib.request.urlopen(urllib.request.Request("http://127.0.0.1:%d/dashsim/%s" % (port, path),
                                                               data=data), timeout=90) as answer:
                return json.loads(answer.read() or b"{}")

        def in_thread(port, bodies):
            replies = []

            def send():
                for body in bodies:
                    try:
                        replies.append(once(port, body)[0])
                    except (OSError, http.client.HTTPException):
                        # The simulator ended: its reply may have been left unsent.
                        return
            thread = threading.Thread(target=send)
            thread.start()
            return thread, replies

        def logged(log):
            with open(log, encoding="utf-8") as f:
                return f.read()

        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "sim.log")
            with simulator("--log", log, auth=("--auth", "none")) as sim:
                hook(sim.port, "faults", {"refuse-at": 2})
                self.assertEqual(hook(sim.port, "held"), {"held": False, "count": 0})
                self.assertEqual(once(sim.port, IDENTIFY)[0], 200)
                status, root = once(sim.port, enable, parse=True)
                self.assertEqual((status, fault_subcode(root)), (500, "wsman:InternalError"))
                _s, root = once(sim.port, get(BASE + "CIM_KVMRedirectionSAP", sap), parse=True)
                self.assertEqual(prop(root.find(".//{%sCIM_KVMRedirectionSAP}CIM_KVMRedirectionSAP" % BASE),
                                      "EnabledState"), "3", "the refused request changed nothing")

                hook(sim.port, "faults", {"lose-at": 1})
                with self.assertRaises(http.client.RemoteDisconnected):
                    once(sim.port, enable)
                self.assertIn("ReturnValue>4096<", logged(log).rpartition("=== reply")[2], "handled and logged")

                for release in ("release", "faults", None):
                    with self.subTest(released_by=release or "the end"):
                        hook(sim.port, "faults", {"hold-at": 2})
                        thread, replies = in_thread(sim.port, [IDENTIFY, IDENTIFY, IDENTIFY])
                        self.assertTrue(wait_for(lambda: hook(sim.port, "held") == {"held": True, "count": 2}))
                        self.assertEqual(replies, [200], "the second reply is held")
                        self.assertEqual(logged(log).count("=== request"), logged(log).count("=== reply"))
                        if release is None:
                            break
                        hook(sim.port, release)
                        thread.join(30)
                        self.assertEqual(replies, [200, 200, 200], "released once, and nothing held after it")
            # The simulator ended (exit 0, within its ten seconds) with a reply held.
            thread.join(30)
            self.assertFalse(thread.is_alive())

    def test_a_reset_puts_back_the_fixture_the_switches_and_the_log(self):
        # An enable whose job runs, a switch of the command line changed, then a reset: the access point Disabled
        # again, no job, the command line's switch again (and none of the hook's), the log begun again. Between
        # them, run-jobs ends a running job as enough reads would, and instances reads without a request counted.
        sap = service_keys("CIM_KVMRedirectionSAP", "KVMRedirection0")
        enable = envelope(BASE + "CIM_KVMRedirectionSAP/RequestStateChange", BASE + "CIM_KVMRedirectionSAP",
                          '<p:RequestStateChange_INPUT xmlns:p="%sCIM_KVMRedirectionSAP"><p:RequestedState>2'
                          '</p:RequestedState></p:RequestStateChange_INPUT>' % BASE, sap)

        def hook(port, path, data=None):
            request = urllib.request.Request("http://127.0.0.1:%d/dashsim/%s" % (port, path), data=data)
            with urllib.request.urlopen(request, timeout=90) as answer:
                return json.loads(answer.read())

        def state(port):
            return [i["EnabledState"] for i in hook(port, "instances?class=CIM_KVMRedirectionSAP")
                    if i["Name"] == "KVMRedirection0"]

        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "sim.log")
            with simulator("--log", log, "--job-polls", "4", "--fault-on", "CIM_Processor/Get",
                           auth=("--auth", "none")) as sim:
                self.assertEqual(state(sim.port), ["3"])
                hook(sim.port, "faults", b'{"fault-on": ["CIM_Fan/Get"], "refuse-at": 9}')
                self.assertEqual(prop(once(sim.port, enable, parse=True)[1].find(
                    ".//{%sCIM_KVMRedirectionSAP}RequestStateChange_OUTPUT" % BASE), "ReturnValue"), "4096")
                jobs = hook(sim.port, "instances?class=CIM_ConcreteJob")
                self.assertEqual([j["JobState"] for j in jobs], ["4"], "still running: nobody read it")
                hook(sim.port, "run-jobs", b"")
                self.assertEqual([j["JobState"] for j in hook(sim.port, "instances?class=CIM_ConcreteJob")], ["7"])
                self.assertEqual(state(sim.port), ["2"])
                self.assertEqual(hook(sim.port, "held"), {"held": False, "count": 1}, "hooks count for nothing")

                hook(sim.port, "reset", b"")
                self.assertEqual(state(sim.port), ["3"])
                self.assertEqual(hook(sim.port, "instances?class=CIM_ConcreteJob"), [])
                with open(log, encoding="utf-8") as f:
                    self.assertNotIn("RequestStateChange", f.read(), "the log begun again")
                cpu = once(sim.port, get(BASE + "CIM_Processor", CPU0), parse=True)
                fan = once(sim.port, get(BASE + "CIM_Fan", dict(CPU0, CreationClassName="CIM_Fan", DeviceID="Fan0")))
                self.assertEqual((cpu[0], fault_subcode(cpu[1]), fan[0]), (500, "wsman:InternalError", 200))
                # The job numbers begin again too: the same job as in a new simulator.
                again = once(sim.port, enable, parse=True)[1]
                self.assertIn("DASHSIM:Job:1", ET.tostring(again, encoding="unicode"))
                self.assertEqual([j["InstanceID"] for j in hook(sim.port, "instances?class=CIM_ConcreteJob")],
                                 ["DASHSIM:Job:1"])
                # endless-at: the job the picked request starts runs past any number of reads, until run-jobs.
                hook(sim.port, "faults", b'{"endless-at": 1}')
                once(sim.port, enable)
                job = {"InstanceID": "DASHSIM:Job:2"}
                states = [prop(once(sim.port, get(BASE + "CIM_ConcreteJob", job), parse=True)[1].find(
                    ".//{%sCIM_ConcreteJob}CIM_ConcreteJob" % BASE), "JobState") for _ in range(6)]
                self.assertEqual(states, ["4"] * 6)
                hook(sim.port, "run-jobs", b"")
                self.assertEqual([j["JobState"] for j in hook(sim.port, "instances?class=CIM_ConcreteJob")],
                                 ["7", "7"])
                # unnamed-at: the picked request answers 4096 naming no job; the job runs on, until run-jobs.
                hook(sim.port, "faults", b'{"unnamed-at": 1}')
                answer = ET.tostring(once(sim.port, enable, parse=True)[1], encoding="unicode")
                self.assertIn(">4096<", answer)
                self.assertNotIn("DASHSIM:Job:3", answer)
                self.assertEqual([j["JobState"] for j in hook(sim.port, "instances?class=CIM_ConcreteJob")],
                                 ["7", "7", "4"])
                hook(sim.port, "run-jobs", b"")
                self.assertEqual([j["JobState"] for j in hook(sim.port, "instances?class=CIM_ConcreteJob")][-1], "7")
                with self.assertRaises(urllib.error.HTTPError) as unknown:
                    hook(sim.port, "instances?class=CIM_NoSuchClass")
                self.assertEqual(unknown.exception.code, 404)

    def test_association_filter_only(self):
        role = epr_xml(BASE + "CIM_Role", {"CreationClassName": "CIM_Role", "Name": "Administrator"}, "root/cimv2",
                       "wsmb:Object")
        with simulator("--association-filter-only", auth=("--auth", "none")) as sim:
            client = Client(sim.port)
            for cls in ("CIM_MemberOfCollection", "CIM_AssignedIdentity", "CIM_Component"):
                with self.subTest(cls):
                    root, exchanges = enumerate_all(client, BASE + cls)
                    self.assertEqual((fault_subcode(root), exchanges), ("wsman:UnsupportedFeature", 1))
                    self.assertIn("FilteringRequired", ET.tostring(root, encoding="unicode"))
            items, _ = enumerate_all(client, BASE + "CIM_Role", max_elements=10)
            self.assertEqual(len(items), 3)
            items, _ = enumerate_all(client, BASE + "CIM_ElementConformsToProfile", max_elements=100)
            self.assertEqual(len(items), 11)
            members = associated_instances(client, role, AssociationClassName="CIM_MemberOfCollection",
                                           ResultClassName="CIM_Privilege")
            self.assertEqual(len(members), 1)
            client.close()

    def test_fault_on_the_classes_of_an_association_filter(self):
        role = epr_xml(BASE + "CIM_Role", {"CreationClassName": "CIM_Role", "Name": "Administrator"}, "root/cimv2",
                       "wsmb:Object")
        dialect = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter"

        def walk(client, result_class):
            filt = ('<wsman:Filter Dialect="%s"><wsmb:AssociatedInstances>%s<wsmb:ResultClassName>%s'
                    '</wsmb:ResultClassName></wsmb:AssociatedInstances></wsman:Filter>' % (dialect, role, result_class))
            return enumerate_all(client, "http://schemas.dmtf.org/wbem/wscim/1/*", "EnumerateObjectAndEPR", filt,
                                 max_elements=100)

        with simulator("--fault-on", "CIM_Privilege/Enumerate", auth=("--auth", "none")) as sim:
            client = Client(sim.port)
            root, exchanges = walk(client, "CIM_Privilege")
            self.assertEqual((fault_subcode(root), exchanges), ("wsman:InternalError", 1))
            items, _ = walk(client, "CIM_Identity")
            self.assertTrue(items)
            client.close()
        # PlainEnumerate faults the class's own listing alone; the walks that name it are served.
        with simulator("--fault-on", "CIM_Privilege/PlainEnumerate=wsa:ActionNotSupported",
                       auth=("--auth", "none")) as sim:
            client = Client(sim.port)
            root, exchanges = enumerate_all(client, BASE + "CIM_Privilege")
            self.assertEqual((fault_subcode(root), exchanges), ("wsa:ActionNotSupported", 1))
            items, _ = walk(client, "CIM_Privilege")
            self.assertEqual(len(items), 1)
            client.close()

    def test_delay(self):
        with simulator("--delay-ms", "150", auth=("--auth", "none")) as sim:
            start = time.monotonic()
            once(sim.port, IDENTIFY)
            self.assertGreaterEqual(time.monotonic() - start, 0.15)


class ManyAccountsTests(unittest.TestCase):
    """Generated accounts, replies held to MaxEnvelopeSize, and a controller that ignores the limits."""

    LIMIT = '<wsman:MaxEnvelopeSize s:mustUnderstand="true">%d</wsman:MaxEnvelopeSize>'

    def call(self, client, action, body, envelope_limit):
        return client.call(envelope(ENUM + action, BASE + "CIM_Account", body, headers=self.LIMIT % envelope_limit))

    def pull(self, client, context, max_elements, envelope_limit):
        return self.call(client, "Pull", "<wsen:Pull><wsen:EnumerationContext>%s</wsen:EnumerationContext>"
                         "<wsen:MaxElements>%d</wsen:MaxElements></wsen:Pull>" % (context, max_elements),
                         envelope_limit)

    def user_ids(self, root, items_path):
        return [prop(list(item)[0], "UserID") for item in root.findall(items_path, NS)]

    def test_a_reply_over_the_envelope_limit_is_a_fault_that_loses_nothing(self):
        with simulator("--extra-accounts", "300", auth=("--auth", "none")) as sim:
            client = Client(sim.port)
            everything = enumerate_body("EnumerateObjectAndEPR", optimize=True, max_elements=250)
            status, root = self.call(client, "Enumerate", everything, 64000)
            self.assertEqual((status, fault_subcode(root)), (400, "wsman:EncodingLimit"))
            status, root = self.call(client, "Enumerate", enumerate_body("EnumerateObjectAndEPR", optimize=True,
                                                                         max_elements=10), 64000)
            self.assertEqual(status, 200)
            users = self.user_ids(root, ".//wsman:Items/wsman:Item")
            context = root.find(".//wsen:EnumerationContext", NS).text
            status, root = self.pull(client, context, 250, 64000)
            self.assertEqual((status, fault_subcode(root)), (400, "wsman:EncodingLimit"))
            while context:
                status, root = self.pull(client, context, 20, 64000)
                self.assertEqual(status, 200, fault_subcode(root))
                users += self.user_ids(root, ".//wsen:Items/wsman:Item")
                node = root.find(".//wsen:PullResponse/wsen:EnumerationContext", NS)
                context = node.text if node is not None else None
            self.assertEqual(users, ["admin", "operator"] + ["bench%d" % i for i in range(300)])
            items, _ = enumerate_all(client, BASE + "CIM_Role", max_elements=500)
            self.assertEqual(len(items), 303)
            client.close()

    def test_all_items_ignores_max_elements_and_the_envelope_limit(self):
        with simulator("--extra-accounts", "300", "--misreply", "CIM_Account/Enumerate=all-items",
                       auth=("--auth", "none")) as sim:
            client = Client(sim.port)
            status, root = self.call(client, "Enumerate", enumerate_body("EnumerateObjectAndEPR", optimize=True,
                                                                         max_elements=5), 64000)
            self.assertEqual(status, 200)
            self.assertEqual(len(self.user_ids(root, ".//wsman:Items/wsman:Item")), 302)
            self.assertIsNotNone(root.find(".//wsman:EndOfSequence", NS))
            client.close()


class ResendTests(unittest.TestCase):
    def test_each_pull_repeats_the_item_the_reply_before_it_brought(self):
        with simulator("--misreply", "CIM_Processor/*=resend", auth=("--auth", "none")) as sim:
            client = Client(sim.port)
            uri = BASE + "CIM_Processor"
            status, root = client.call(envelope(ENUM + "Enumerate", uri, enumerate_body(
                "EnumerateObjectAndEPR", optimize=True, max_elements=250)))
            self.assertEqual(status, 200)
            first = [prop(list(i)[0], "DeviceID") for i in root.findall(".//wsman:Items/wsman:Item", NS)]
            context = root.find(".//wsen:EnumerationContext", NS).text
            pulled = []
            while context:
                status, root = client.call(envelope(ENUM + "Pull", uri, "<wsen:Pull><wsen:EnumerationContext>%s"
                                                    "</wsen:EnumerationContext><wsen:MaxElements>250"
                                                    "</wsen:MaxElements></wsen:Pull>" % context))
                self.assertEqual(status, 200)
                pulled.append([prop(list(i)[0], "DeviceID") for i in root.findall(".//wsen:Items/wsman:Item", NS)])
                node = root.find(".//wsen:PullResponse/wsen:EnumerationContext", NS)
                context = node.text if node is not None else None
            self.assertEqual((first, pulled), (["CPU0"], [["CPU0", "CPU1"]]))
            self.assertIsNotNone(root.find(".//wsen:EndOfSequence", NS))
            items, _ = enumerate_all(client, uri, "EnumerateObjectAndEPR", max_elements=250)
            self.assertEqual([prop(list(i)[0], "DeviceID") for i in items], ["CPU0", "CPU0", "CPU1"])
            client.close()


class LayoutTests(unittest.TestCase):
    def test_indent_lays_out_elements_and_keeps_every_text(self):
        body = enumerate_body("EnumerateObjectAndEPR", optimize=True, max_elements=250)
        request = envelope(ENUM + "Enumerate", BASE + "CIM_BIOSElement", body)
        replies = []
        for extra in ((), ("--indent",)):
            with simulator(*extra, auth=("--auth", "none")) as sim:
                replies.append(once(sim.port, request)[1].decode())
        compact, indented = replies
        self.assertIn(">\n", indented.split("\n", 1)[1])
        self.assertNotIn(">\n", compact.split("\n", 1)[1])
        self.assertRegex(indented, r"<(\w+:)?ReleaseDate>\n\s+<(\w+:)?CIM_DateTime>[^<\s]+</")
        # Apart from the generated message identifiers, only white space between elements differs.
        same = [re.sub(r"uuid:[-0-9a-f]+", "uuid", re.sub(r">\s+<", "><", reply)) for reply in replies]
        self.assertEqual(same[1], same[0])

    def test_references_without_key_selectors(self):
        uri = BASE + "CIM_SoftwareIdentity"
        for kind, left in (("no-selectors", []), ("namespace-selector-only", ["__cimnamespace"])):
            with self.subTest(kind=kind), simulator("--misreply", "CIM_SoftwareIdentity/*=" + kind,
                                                    auth=("--auth", "none")) as sim:
                client = Client(sim.port)
                items, _ = enumerate_all(client, uri, "EnumerateObjectAndEPR", max_elements=4)
                self.assertEqual(len(items), 5)
                names = [[s.get("Name") for s in i.findall(".//wsa:EndpointReference/wsa:ReferenceParameters/"
                                                          "wsman:SelectorSet/wsman:Selector", NS)] for i in items]
                self.assertEqual(names, [left] * 5)
                self.assertTrue(all(prop(list(i)[0], "InstanceID") for i in items), "the instances stay whole")
                client.close()


    def test_references_to_a_class_rewritten(self):
        """The references to CIM_Role that the memberships hold, as property values and as keys of their own
        references; the items' own references and the references to other classes stay whole."""
        uri = BASE + "CIM_MemberOfCollection"
        role = "wsman:Selector[@Name='%s']"
        expected = {"references-keyless": ([], None),
                    "references-shared-keys": (["CreationClassName"], "CIM_Role"),
                    "references-drop-key": (["Name"], None),
                    "references-wrong-value": (["CreationClassName", "Name"], "Operator-none"),
                    "references-other-case": (["CreationClassName", "Name"], "oPERATOR"),
                    "references-duplicate-key": (["CreationClassName", "Name", "Name"], None)}
        for kind, (names, text) in expected.items():
            with self.subTest(kind=kind), simulator("--misreply", "CIM_Role/*=" + kind,
                                                    auth=("--auth", "none")) as sim:
                client = Client(sim.port)
                items, _ = enumerate_all(client, uri, "EnumerateObjectAndEPR", max_elements=10)
                client.close()
                self.assertEqual(len(items), 5)
                held = [list(i)[0].find("{*}Collection/wsa:ReferenceParameters/wsman:SelectorSet", NS) for i in items]
                keyed = [i.find("wsa:EndpointReference//wsman:Selector[@Name='Collection']//wsman:SelectorSet", NS)
                         for i in items]
                for selectors in held + keyed:
                    self.assertEqual([s.get("Name") for s in selectors if s.get("Name") != "__cimnamespace"],
                                     names)
                if text is not None:
                    key = "Name" if "Name" in names else "CreationClassName"
                    self.assertIn(text, [s.findtext(role % key, None, NS) for s in held])
                members = [list(i)[0].find("{*}Member/wsa:ReferenceParameters/wsman:SelectorSet", NS) for i in items]
                self.assertTrue(all(s.find(role % "InstanceID", NS) is not None for s in members))

@unittest.skipUnless(shutil.which("openssl"), "needs the openssl command")
class TlsTests(unittest.TestCase):
    def make_cert(self, tmp, name, ca=None):
        key, crt = os.path.join(tmp, name + ".key"), os.path.join(tmp, name + ".crt")
        cmd = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", crt,
               "-days", "1", "-subj", "/CN=" + name]
        if name == "server":
            cmd += ["-addext", "subjectAltName=IP:127.0.0.1"]
        subprocess.run(cmd, check=True, capture_output=True)
        return crt, key

    def test_https_and_client_certificate(self):
        with tempfile.TemporaryDirectory() as tmp:
            crt, key = self.make_cert(tmp, "server")
            ccrt, ckey = self.make_cert(tmp, "client")
            with simulator("--tls", "--cert", crt, "--key", key, "--client-ca", ccrt) as sim:
                ctx = unverified_tls()
                ctx.load_verify_locations(crt)
                ctx.verify_mode = 2
                with self.assertRaises((OSError, http.client.HTTPException)):
                    once(sim.port, IDENTIFY, tls_context=ctx)
                ctx.load_cert_chain(ccrt, ckey)
                self.assertEqual(once(sim.port, IDENTIFY, tls_context=ctx)[0], 200)


class DiscoveryTests(unittest.TestCase):
    def test_rmcp_pong_and_several_systems(self):
        with simulator("--systems", "2", "--rmcp-port", "0", auth=("--auth", "none")) as sim:
            rmcp_ports = [int(line.split()[2]) for line in sim.lines if line.startswith("rmcp on")]
            self.assertEqual(len(rmcp_ports), 2)
            self.assertEqual(rmcp_ports[1], rmcp_ports[0] + 1)
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            sock.settimeout(2)
            for port in rmcp_ports:
                ping = struct.pack("!BBBBIBBBB", 6, 0, 0xFF, 6, 4542, 0x80, 0x42, 0, 0)
                sock.sendto(ping, ("127.0.0.1", port))
                pong = sock.recv(64)
                self.assertEqual(pong[8], 0x40)                 # presence pong
                self.assertEqual(pong[9], 0x42)                 # message tag echoed
                self.assertEqual(pong[11], 16)
                self.assertEqual(pong[20], 0x01)                # ASF 1.0
                self.assertTrue(pong[21] & 0x20)                # DASH supported
            sock.close()
            for port in (sim.port, sim.port + 1):
                status, _ = once(port, IDENTIFY)
                self.assertEqual(status, 200)
            pms = service_keys("CIM_PowerManagementService", "PowerManagementService")
            cs_ref = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:ManagedElement")
            client = Client(sim.port)
            invoke(client, "CIM_PowerManagementService", "RequestPowerStateChange", pms,
                   "<p:PowerState>8</p:PowerState>" + cs_ref)
            client.close()
            states = []
            for port in (sim.port, sim.port + 1):
                _s, root = once(port, get(BASE + "CIM_ComputerSystem", CS_KEYS), parse=True)
                states.append(prop(root.find(".//{%sCIM_ComputerSystem}CIM_ComputerSystem" % BASE), "EnabledState"))
            self.assertEqual(states, ["3", "2"])   # each system keeps its own state

    def test_plain_asf_system_on_another_loopback_address(self):
        host = "127.0.0.%d" % (100 + os.getpid() % 100)
        with simulator("--host", host, "--rmcp-port", "0", "--rmcp-no-dash",
                       "--fault-on", "*/Identify=dashsim:Asleep", auth=("--auth", "none")) as sim:
            rmcp_port = int(next(line for line in sim.lines if line.startswith("rmcp on")).split()[2])
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            sock.settimeout(2)
            sock.sendto(struct.pack("!BBBBIBBBB", 6, 0, 0xFF, 6, 4542, 0x80, 0, 0, 0), (host, rmcp_port))
            pong, peer = sock.recvfrom(64)
            sock.close()
            self.assertEqual(peer[0], host)
            self.assertEqual((len(pong), pong[8], pong[21] & 0x20), (28, 0x40, 0))
            conn = http.client.HTTPConnection(host, sim.port, timeout=5)
            conn.request("POST", "/wsman-anon/identify", IDENTIFY, {"Content-Type": "application/soap+xml"})
            reply = conn.getresponse()
            self.assertIn(b"dashsim:Asleep", reply.read())
            self.assertNotEqual(reply.status, 200)
            conn.close()


class FixtureTests(unittest.TestCase):
    def test_fixture_matches_its_generator(self):
        sys.path.insert(0, os.path.join(SIM_DIR, "fixtures"))
        import make_desktop
        with open(FIXTURE, encoding="utf-8") as f:
            self.assertEqual(json.load(f), json.loads(json.dumps(make_desktop.build())))

    def test_every_reference_names_an_instance(self):
        from repository import ObjectPath, Repository
        repo = Repository.load(FIXTURE)
        for inst in repo.all_instances():
            for p in inst.cls.properties.values():
                value = inst.values.get(p.name)
                if isinstance(value, ObjectPath):
                    self.assertIsNotNone(repo.find(value), "%s.%s" % (inst.classname, p.name))



class MethodJobSecondsTests(unittest.TestCase):
    def test_a_methods_own_time_leaves_the_other_jobs_to_their_reads(self):
        """--job-seconds METHOD=S: the power change's job runs on while an enable's job ends at its first read."""
        pms = service_keys("CIM_PowerManagementService", "PowerManagementService")
        cs_ref = epr_xml(BASE + "CIM_ComputerSystem", CS_KEYS, tag="p:ManagedElement")
        with simulator("--power-job", "--job-polls", "1", "--job-seconds", "RequestPowerStateChange=3600") as sim:
            client = Client(sim.port)
            self.addCleanup(client.close)

            def job_states(out, cls, reads):
                job_id = out.find("{%s%s}Job//wsman:Selector[@Name='InstanceID']" % (BASE, cls), NS).text
                states = []
                for _ in range(reads):
                    _s, root = client.call(get(BASE + "CIM_ConcreteJob", {"InstanceID": job_id}))
                    states.append(prop(root.find(".//{%sCIM_ConcreteJob}CIM_ConcreteJob" % BASE), "JobState"))
                return states
            _s, _root, out = invoke(client, "CIM_PowerManagementService", "RequestPowerStateChange", pms,
                                    "<p:PowerState>8</p:PowerState>" + cs_ref)
            self.assertEqual(job_states(out, "CIM_PowerManagementService", 3), ["4", "4", "4"])
            _s, _root, out = invoke(client, "CIM_KVMRedirectionSAP", "RequestStateChange",
                                    service_keys("CIM_KVMRedirectionSAP", "KVMRedirection0"),
                                    "<p:RequestedState>2</p:RequestedState>")
            self.assertEqual(job_states(out, "CIM_KVMRedirectionSAP", 1), ["7"])


if __name__ == "__main__":
    unittest.main()
