// KVM redirection access points and their redirection service.
#include "cim/profiles/KVMRedirection.h"

#include "cim/core/KVMValueMaps.h"
#include "cim/core/SecondaryRead.h"
#include "wsman/ClientLogStreams.h"

namespace pelk {

namespace {

// Builds printable records for KVM redirection access points by joining each access point's
// snapshot with three values from the first redirection service, and picks one access point by
// number. Single and list reads both end in makeKVMRedirectionInfo, which does the joining and
// sends no request itself. The service values come from a fresh enumeration on each read and stay
// unset when no service is listed or it lists no requested states, so a record can be complete
// without them.
KVMServiceValues readKVMServiceValues(IClient* client)
{
    KVMServiceValues values;
    CIMEnumerationCursor cursor = CIM_RedirectionService::enumerate(client);
    if (cursor.isEnd()) {
        return values;
    }
    CIM_RedirectionService service = getRedirectionService(cursor);
    if (!service.hasRequestedStatesSupported()) {
        return values;
    }
    const CIM_RedirectionServiceSnapshot snapshot = service.snapshot();
    values.maxCurrentEnabledSAPs = snapshot.MaxCurrentEnabledSAPs;
    values.serviceTypeTexts = snapshot.RedirectionServiceTypeTexts;
    values.sharingModeText = snapshot.SharingModeText;
    return values;
}

}  // namespace

KVMRedirectionInfo makeKVMRedirectionInfo(const CIM_KVMRedirectionSAPSnapshot& snapshot,
                                          const KVMServiceValues& service)
{
    KVMRedirectionInfo info;
    // Assigns only the base part of the record; the three service fields belong to the derived
    // type and are filled below.
    static_cast<CIM_KVMRedirectionSAPSnapshot&>(info) = snapshot;
    // The base assignment also copied the snapshot's own status text. Without this reset, that
    // text would remain when OperatingStatus is unset.
    info.OperatingStatusText.reset();
    if (snapshot.OperatingStatus) {
        info.OperatingStatusText = kvmInfoOperatingStatusText(*snapshot.OperatingStatus);
    }
    info.MaxCurrentEnabledSAPs = service.maxCurrentEnabledSAPs;
    info.RedirectionServiceTypeTexts = service.serviceTypeTexts;
    info.SharingModeText = service.sharingModeText;
    return info;
}

bool findRedirectionService(const KVMRedirectionHandle& handle, CIM_RedirectionService& service)
{
    CIMEnumerationCursor cursor = CIM_RedirectionService::enumerate(handle->getClient());
    if (cursor.isEnd()) {
        return false;
    }
    // From here the caller's object is overwritten, even when the result is then false because no
    // requested states are listed.
    service = getRedirectionService(cursor);
    return service.hasRequestedStatesSupported();
}

// The handle must hold an access point, since it is dereferenced unchecked; getRedirectionInfo is
// the variant that accepts an empty one.
KVMRedirectionInfo getKVMRedirectionInfo(const KVMRedirectionHandle& handle)
{
    const CIM_KVMRedirectionSAPSnapshot snapshot = handle->snapshot();
    return makeKVMRedirectionInfo(snapshot, readKVMServiceValues(handle->getClient()));
}

std::optional<KVMRedirectionInfo> getRedirectionInfo(const KVMRedirectionHandle& handle)
{
    if (handle.empty()) {
        return std::nullopt;
    }
    return getKVMRedirectionInfo(handle);
}

std::optional<std::vector<KVMRedirectionInfo>> collectKVMRedirectionInfo(IClient* client)
{
    CIMEnumerationCursor cursor = CIM_KVMRedirectionSAP::enumerate(client);
    std::vector<KVMRedirectionInfo> records;
    if (cursor.isEnd()) {
        return records;
    }
    // Read once, after at least one access point is known to exist, and shared by all records:
    // three access points still cost one service enumeration.
    const KVMServiceValues service = readKVMServiceValues(client);
    for (; !cursor.isEnd(); cursor.next()) {
        records.push_back(makeKVMRedirectionInfo(cursor.get<CIM_KVMRedirectionSAP>().snapshot(), service));
    }
    return records;
}

std::vector<KVMRedirectionInfo> getKVMRedirectionInfos(IClient* client)
{
    auto records = collectKVMRedirectionInfo(client);
    return records ? std::move(*records) : std::vector<KVMRedirectionInfo>{};
}

KVMRedirectionHandle selectKVMRedirectionSAP(IClient* client, std::int32_t instance, bool verbose)
{
    try {
        CIMEnumerationCursor cursor = CIM_KVMRedirectionSAP::enumerate(client);
        if (cursor.isEnd()) {
            if (verbose) {
                kvmInfoStream() << "KVM Redirection enumeration failed" << std::endl;
            }
            return {};
        }
        // With two access points, instance 1 advances once and stops on the second, while instance
        // 2 advances twice and reaches the end.
        for (std::int32_t skipped = 0; skipped < instance && !cursor.isEnd(); ++skipped) {
            cursor.next();
        }
        // A negative number skips the loop and leaves the cursor on the first access point, so it
        // has to be rejected explicitly.
        if (instance < 0 || cursor.isEnd()) {
            kvmInfoStream() << "KVM Redirection instance invalid" << std::endl;
            return {};
        }
        return takeKVMRedirectionSAP(cursor);
    } catch (const std::exception& error) {
        // A walk that failed is no missing access point: it ends the step
        // with its reason.
        rethrowUnlessAbsent(error);
        // Reached only when rethrowUnlessAbsent returns; the caller then gets the same empty
        // handle as for an empty enumeration.
        return {};
    }
}

}  // namespace pelk
