// Contents of the constant value lists.
#include "core/ValueVocabularies.h"

namespace vantrel {

// The extern declarations in the included header give these const objects external linkage.
// Without that include each would be private to this file, and users elsewhere would fail to link.
const std::vector<std::string> resetTypeAllowableValues = {
    "On", "ForceOff", "GracefulShutdown", "ForceRestart", "Nmi", "GracefulRestart", "ForceOn"};

// Like the other containers here, it is filled by dynamic initialization at start-up. The order of
// that between source files is not fixed, so a static initializer in another file must not read
// it.
const std::vector<std::string> bootSourceOverrideTargetAllowableValues = {
    "None", "Pxe", "Usb", "Hdd", "BiosSetup", "UefiTarget", "UefiHttp"};

// Codes are values of the CIM PowerState property (DMTF value map).
const std::map<std::string, PowerWordEntry> powerWordMap = {
    {"on", {2, "On"}},
    {"2", {2, "On"}},
    {"turnoff", {8, "Off"}},
    {"off", {8, "Off"}},
    {"8", {8, "Off"}},
    {"cycle", {5, "Cycle"}},
    {"softreset", {5, "Cycle"}},
    {"5", {5, "Cycle"}},
    {"restart", {14, "Reset Graceful"}},
    {"resetgraceful", {14, "Reset Graceful"}},
    {"14", {14, "Reset Graceful"}},
    {"reset", {10, "Reset"}},
    {"hardreset", {10, "Reset"}},
    {"10", {10, "Reset"}},
    {"offgraceful", {12, "Off Graceful"}},
    {"shutdown", {12, "Off Graceful"}},
    {"12", {12, "Off Graceful"}},
    {"sleep", {4, "Sleep"}},
    {"4", {4, "Sleep"}},
    {"hibernate", {7, "Hibernate"}},
    {"7", {7, "Hibernate"}},
    {"sleeplight", {3, "Sleep Light"}},
    {"3", {3, "Sleep Light"}},
    {"offhard", {6, "Off Hard"}},
    {"6", {6, "Off Hard"}},
    {"cyclehard", {9, "Cycle Hard"}},
    {"9", {9, "Cycle Hard"}},
    {"diagnosticinterrupt", {11, "Diagnostic Interrupt"}},
    {"11", {11, "Diagnostic Interrupt"}},
    {"offhardgraceful", {13, "Off Hard Graceful"}},
    {"13", {13, "Off Hard Graceful"}},
    {"cycleoffsoft", {15, "Cycle Off Soft"}},
    {"15", {15, "Cycle Off Soft"}},
    {"cycleoffhard", {16, "Cycle Off Hard"}},
    {"16", {16, "Cycle Off Hard"}},
};

// InstanceID is the CIM key of a boot source setting, so a request narrowed without it could not
// tell one source from another.
const std::vector<std::string> bootSourceSettingProperties = {
    "InstanceID", "ElementName", "BootString", "BIOSBootString", "StructuredBootString",
    "FailThroughSupported"};

}  // namespace vantrel
