"""The maker's own classes: the power scheduler service, the disk wipe and the provisioning service's unown.

The power scheduler's methods act on the service, whatever instance or selectors a request names (schedules are
created on the service path, deleted and cleared through any schedule). Wipe requests and unown state changes are
recorded as received (`GET /dashsim/maker-requests`); a disk password is checked, never recorded."""

import hmac
import re

from methods import COMPLETED, FAILED, INVALID_PARAMETER, NOT_SUPPORTED
from soap import Fault

SCHEDULER = "Vorn_PowerScheduler"
SCHEDULE_LIMIT = 3
MAX_NAME = 16
POWER_OPERATIONS = set(range(2, 17))
# The disk password the simulated firmware knows.
DISK_PASSWORD = "Wipe-Pass1"
UNOWN_STATE = 32771
DATETIME = re.compile(r"^(\d{4}-\d{2}-\d{2}T)?\d{2}:\d{2}:\d{2}([.]\d+)?(Z|[+-]\d{2}:\d{2})?$")

# SchedulePowerTimer returns
NAME_LENGTH, NAME_IN_USE, LIMIT_REACHED, OPERATION_NOT_ALLOWED = 2, 3, 5, 6
# RequestStateChange of a service that has no provisioning data left
INVALID_STATE_TRANSITION = 4097
# WipeDrive returns
WIPE_BAD_PASSWORD, WIPE_NOT_SUPPORTED, WIPE_ALREADY_SCHEDULED = 134, 135, 144


class ServiceTarget:
    """The class itself as the target of a service method: its class and the namespace of its instances."""

    def __init__(self, system, req, cls):
        self.cls = cls
        self.namespace = system.repo.default_namespace_for(cls)
        self.selectors = {k: v for k, v in (req.selectors or {}).items() if k != "__cimnamespace"}


def _schedules(system, target):
    return system.repo.instances(target.namespace, target.cls)


def schedule_power_timer(system, target, args, outputs):
    sels = target.selectors
    if sels.get("Name") != SCHEDULER or sels.get("CreationClassName") != SCHEDULER or \
            sels.get("SystemCreationClassName") != "CIM_ComputerSystem" or not sels.get("SystemName"):
        raise Fault("wsman:InvalidSelectors", "SchedulePowerTimer is a method of the %s service." % SCHEDULER)
    when = args.value("DateTime", "string")
    operation = args.value("PowerOperation", "string")
    name = args.value("Name", "string")
    if when is None or operation is None or name is None or not DATETIME.match(when.strip()):
        return 1
    if not 0 < len(name) <= MAX_NAME:
        return NAME_LENGTH
    schedules = _schedules(system, target)
    if any(s.get("Name") == name for s in schedules):
        return NAME_IN_USE
    if len(schedules) >= SCHEDULE_LIMIT:
        return LIMIT_REACHED
    if not operation.strip().isdigit() or int(operation) not in POWER_OPERATIONS:
        return OPERATION_NOT_ALLOWED
    n = next(system.counter)
    system.repo.new_instance(SCHEDULER, target.namespace, {
        "SystemCreationClassName": "CIM_ComputerSystem", "SystemName": system.system_name,
        "CreationClassName": SCHEDULER, "Name": name, "ElementName": name,
        "InstanceID": "Vorn:PowerSchedule:%d" % n, "Datetime": when.strip(), "PowerOperation": int(operation)})
    return COMPLETED


def delete_schedule_power_timer(system, target, args, outputs):
    name = args.value("Name", "string")
    if not name:
        return 1
    found = [s for s in _schedules(system, target) if s.get("Name") == name]
    if not found:
        return FAILED
    system.repo.remove(found[0])
    return COMPLETED


def clear_all_schedule_power_timers(system, target, args, outputs):
    for schedule in _schedules(system, target):
        system.repo.remove(schedule)
    return COMPLETED


def wipe_drive(system, disk, args, outputs):
    state = args.value("DiskWipeEnabledState", "sint8", required=True)
    password = args.value("password", "string") or ""
    accepted = hmac.compare_digest(password.encode(), DISK_PASSWORD.encode())
    system.maker_requests.append({"Method": "WipeDrive", "DeviceID": disk.get("DeviceID"),
                                  "DiskWipeEnabledState": state, "PasswordAccepted": accepted})
    if state not in (2, 3):
        return INVALID_PARAMETER
    if disk.get("IsDiskWipeSupported") != "1":
        return WIPE_NOT_SUPPORTED
    if not accepted:
        return WIPE_BAD_PASSWORD
    if state == 2 and disk.get("DiskWipeEnabledState") == "1":
        return WIPE_ALREADY_SCHEDULED
    disk.set("DiskWipeEnabledState", "1" if state == 2 else "2")
    return COMPLETED


def provisioning_state_change(system, service, args, outputs):
    state = args.value("RequestedState", "uint16", required=True)
    system.maker_requests.append({"Method": "RequestStateChange", "Class": service.cls.name,
                                  "RequestedState": state, "Name": service.get("Name")})
    if state != UNOWN_STATE:
        return NOT_SUPPORTED
    if service.get("ProvisioningState") == "Unowned":
        return INVALID_STATE_TRANSITION
    service.set("ProvisioningState", "Unowned")
    return COMPLETED


SERVICE_METHODS = {
    ("vorn_powerscheduler", "schedulepowertimer"): schedule_power_timer,
    ("vorn_powerscheduler", "deleteschedulepowertimer"): delete_schedule_power_timer,
    ("vorn_powerscheduler", "clearallschedulepowertimers"): clear_all_schedule_power_timers,
}

INSTANCE_METHODS = {
    ("vorn_diskdrive", "wipedrive"): wipe_drive,
    ("norvex_provisioningservice", "requeststatechange"): provisioning_state_change,
}
