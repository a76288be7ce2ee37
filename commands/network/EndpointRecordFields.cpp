// The shared endpoint block in JSON.
#include "commands/network/EndpointRecordFields.h"

namespace vantrel {

// Writes the protocol endpoint block into a JSON object that the caller passes in, without adding
// identity members. The fields must be filled beforehand, because the texts are handed on as they
// stand, with "N/A" already in place for an absent one. Counts and lists are still optional at
// this point, and their absence is settled by the helpers called for them.
void writeEndpointRecordFields(Json::Value& out, const EndpointRecordFields& fields)
{
    // The pairs are kept by hand: a text added to the struct but not to this list would be filled
    // and never written.
    setTextMembers(out, {{"Name", fields.name},
                         {"ElementName", fields.elementName},
                         {"SystemName", fields.systemName},
                         {"InstanceID", fields.instanceId},
                         {"Caption", fields.caption},
                         {"Description", fields.description},
                         {"Status", fields.status},
                         {"HealthState", fields.healthState},
                         {"CommunicationStatus", fields.communicationStatus},
                         {"DetailedStatus", fields.detailedStatus},
                         {"OperatingStatus", fields.operatingStatus},
                         {"PrimaryStatus", fields.primaryStatus},
                         {"EnabledState", fields.enabledState},
                         {"OtherEnabledState", fields.otherEnabledState},
                         {"RequestedState", fields.requestedState},
                         {"EnabledDefault", fields.enabledDefault},
                         {"TransitioningToState", fields.transitioningToState},
                         {"NameFormat", fields.nameFormat},
                         {"ProtocolType", fields.protocolType},
                         {"ProtocolIFType", fields.protocolIFType},
                         {"OtherTypeDescription", fields.otherTypeDescription},
                         {"InstallDate", fields.installDate},
                         {"TimeOfLastStateChange", fields.timeOfLastStateChange},
                         {"BroadcastResetSupported", fields.broadcastResetSupported}});
    // A count of 0 is a present value, so an idle timeout of 0 stays distinct from one that is
    // absent.
    writeOptionalCount(out, "IdleTimeout", fields.idleTimeout);
    writeOptionalCount(out, "Generation", fields.generation);
    writeOptionalList(out, "OperationalStatus", fields.operationalStatus);
    writeOptionalList(out, "StatusDescriptions", fields.statusDescriptions);
    writeOptionalList(out, "AvailableRequestedStates", fields.availableRequestedStates);
}

}  // namespace vantrel
