// The capability listers of the access profiles: roles, accounts, and text
// and USB redirection. Each examines the first instance of its class; without
// one it prints what an instance offering nothing would.
#include "cim/core/AccountChanges.h"
#include "cim/core/RoleMethods.h"
#include "cim/core/classes/CIM_Account.h"
#include "cim/core/classes/CIM_Role.h"
#include "cim/services/TextRedirection.h"
#include "cim/services/USBRedirection.h"
#include "commands/profiles/CapabilityListers.h"
#include "core/CommandContext.h"

#include <iostream>
#include <string>
#include <vector>

namespace vantrel {

namespace {

// Prints to standard output which management methods a system offers for roles, accounts, and text
// and USB redirection. The four public functions share one path: take the first instance of the
// class over the current connection, print the common header, then list method names according to
// what that instance and the services found from it report. An instance may be missing, so each
// use of it sits behind a test. Two small helpers format the lists of modes and states.
pelk::IClient& accessCapabilityConnection() { return CommandContext::instance().getConnection(); }

// The service's modes under its method line; nothing when it has none.
void printRedirectionModes(const std::vector<std::string>& modes)
{
    // Returning here drops the heading too, so a service without modes leaves just its method
    // line.
    if (modes.empty()) {
        return;
    }
    std::cout << "\n\t\tSupported Modes :\n";
    for (const std::string& mode : modes) {
        std::cout << "\t\t* " << mode << "\n";
    }
}

// Unlike the modes, the heading is printed even for an empty list, followed by a line saying there
// are none; showAccountCapabilities relies on this when no account was found.
void printAccountStates(const std::vector<std::string>& states)
{
    std::cout << "\n\t\tSupported States :\n";
    if (states.empty()) {
        std::cout << "\n\t\t* No states Supported :\n";
        return;
    }
    for (const std::string& state : states) {
        std::cout << "\t\t* " << state << "\n";
    }
}

}  // namespace

void showRoleCapabilities()
{
    const auto role = firstCapabilityInstance<pelk::CIM_Role>(accessCapabilityConnection());
    std::cout << kCapabilityMethodsHeader;
    // The test on role comes first because && stops there when no instance was found, and *role
    // must not be evaluated then. The six methods hang on one answer, so they are listed together
    // or not at all.
    if (role && pelk::enumerateRoleBasedAuthorizationServices(*role)) {
        std::cout << "\t* CreateRole()\n\t* DeleteRole()\n\t* ModifyRole()\n"
                     "\t* AssignRoles()\n\t* ShowRoles()\n\t* ShowAccess()\n";
    }
    std::cout << "\n";
}

void showAccountCapabilities()
{
    const auto account = firstCapabilityInstance<pelk::CIM_Account>(accessCapabilityConnection());
    std::cout << kCapabilityMethodsHeader;
    // Declared outside the account test so that it stays empty without an account and
    // printAccountStates can run either way.
    std::vector<std::string> states;
    if (account) {
        if (pelk::enumerateAccountManagementServices(*account)) {
            std::cout << "\t* CreateUser()\n\t* DeleteUser()\n\t* ModifyUser()\n";
        }
        // The lookup needs a service object to work on; this one wraps a null instance, and
        // afterwards just the returned bool is used.
        pelk::CIM_RoleBasedAuthorizationService service(pelk::CCIMInstance(nullptr, false));
        if (pelk::findRoleBasedAuthorizationService(*account, service)) {
            std::cout << "\t* AssignRoles()\n\t* RemoveRoles()\n";
        }
        states = account->getRequestedStatesSupportedText();
        if (!states.empty()) {
            std::cout << "\t* RequestedStateChange()\n";
        }
    }
    printAccountStates(states);
    std::cout << "\n";
}

// The modes shown under both method lines are the service's.
void showTextRedirectionCapabilities()
{
    const auto sap = firstCapabilityInstance<pelk::CIM_TextRedirectionSAP>(accessCapabilityConnection());
    std::cout << kCapabilityMethodsHeader;
    if (!sap) {
        std::cout << "\n\t* No Methods Supported\n\n";
        return;
    }
    const pelk::TextRedirectionHolder context = pelk::makeTextRedirectionContext(*sap);
    std::vector<std::string> modes;
    // Read before any method is listed, because the SAP's method line already needs the modes,
    // while serviceChanges is not used until the service's own line.
    const bool serviceChanges = pelk::getTextRedirectionServiceModes(*context, modes);
    if (sap->hasRequestedStatesSupported()) {
        std::cout << "\t* TRSAPRequestStateChange()\n";
        printRedirectionModes(modes);
    }
    if (serviceChanges) {
        std::cout << "\n\t* TRServiceRequestStateChange()\n";
        printRedirectionModes(modes);
    } else {
        std::cout << "\n\t* No Methods Supported\n";
    }
    std::cout << "\n";
}

// Follows the order of the text redirection lister but has no line for absence: without an
// instance the header is followed by a blank line alone, and a service that cannot change state
// adds nothing.
void showUSBRedirectionCapabilities()
{
    const auto sap = firstCapabilityInstance<pelk::CIM_USBRedirectionSAP>(accessCapabilityConnection());
    std::cout << kCapabilityMethodsHeader;
    if (!sap) {
        std::cout << "\n";
        return;
    }
    const pelk::USBRedirectionSAPHolderPtr holder = pelk::makeUSBRedirectionSAPHolder(*sap);
    std::vector<std::string> modes;
    const bool serviceChanges = pelk::getUSBRedirectionServiceModes(*holder, modes);
    if (sap->hasRequestedStatesSupported()) {
        std::cout << "\t* USBRSAPRequestStateChange()\n";
        printRedirectionModes(modes);
    }
    if (serviceChanges) {
        std::cout << "\n\t* USBRServiceRequestStateChange()\n";
        printRedirectionModes(modes);
    }
    std::cout << "\n";
}

}  // namespace vantrel
