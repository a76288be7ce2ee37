// The provisioning service's keys and its unown state change.
#include "cim/profiles/ProvisioningService.h"

#include "cim/core/CIMKeyHolder.h"
#include "wsman/PelkError.h"

namespace pelk {

ProvisioningKeys readProvisioningKeys(IClient* client)
{
    CIMKeyHolder<CCIMInstance> walked(client->enumerateInstances(CCIMObjectPath(client->getNamespace(), kProvisioningServiceClass), 0, {}));
    if (walked.atEnd() || walked.key() == nullptr || walked.key()->current() == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_NOT_FOUND, std::string("No provisioning service found")});
    }
    const CCIMInstance& service = *walked.key()->current();
    ProvisioningKeys keys;
    for (CMPICount index = 0; index < service.getPropertyCount(); ++index) {
        std::string name;
        const CCIMPropertyValue value = service.getPropertyAt(index, name);
        if (name == "TOTPToken") {
            const CCIMData& data = value.validData();
            if (data.getType() != CMPI_string) {
                throw EInvalidValueObject(data.getType());
            }
            keys.token = platform::Secret(data.toString());
        } else if (name == "Name") {
            keys.name = value.validData().toString();
        }
    }
    return keys;
}

MakerMethodReply requestUnown(IClient* client, const ProvisioningKeys& keys)
{
    // The token travels as a key: a pair of its own, so no text in it can
    // change which keys are sent.
    CCIMObjectPath path("", dmtfResourceUri(kProvisioningServiceClass));
    path.addKey("Name", CCIMData::fromString(keys.name));
    path.addKey("TOTPToken", CCIMData::fromString(keys.token.revealText()));
    CCIMArgument in;
    in.addArg("RequestedState", CCIMData::fromString(kUnownRequestedState));
    return invokeMakerMethod(client, path, "RequestStateChange", in);
}

}  // namespace pelk
