// The operations of an opaque data element: each finds the service that
// affects the element (or, for Create, the one its system hosts), invokes
// one method of it and turns a failing answer into an exception.
#include "cim/core/MethodCalls.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/classes/CIM_ConcreteJob.h"
#include "cim/core/classes/CIM_StorageExtent.h"
#include "cim/profiles/BootValueMaps.h"
#include "cim/profiles/OpaqueData.h"
#include "wsman/PelkError.h"

#include <utility>

namespace pelk {

namespace {

// Each operation builds its input arguments, invokes the method on the service's path, copies any
// outputs to the caller's references and only then judges the return code. A return is therefore
// 0, and a failure leaves as an exception, by which time length, data or lockToken may already
// have changed. Create, writeData, ExportToURI and ImportFromURI may start a job and end in
// checkJobResult; readData, Lock, ReassignOwnership and AssignAccess end in checkResult. No state
// is kept between calls: the service is looked up afresh each time.
constexpr int kInvalidUserName = 16;

using ReturnText = std::string (*)(std::uint32_t);

// Takes the service the cursor stands on first and looks at no further one. `word` goes only into
// the not-supported error, so it need not be the name of the invoked method: readData passes
// "ReadOpaqueManagementData" here but invokes "Read".
CIM_OpaqueManagementDataService affectingService(const CIMHandle<CIM_OpaqueManagementData>& element,
                                                 const char* word)
{
    auto services = getAffectingOpaqueDataServices(element->getClient(), *element, {});
    // The end test comes before the cursor is read, since an exhausted cursor has no service to
    // give.
    if (services.isEnd()) {
        throwNotSupported(word);
    }
    return getOpaqueManagementDataService(services);
}

// Zero is the one code taken as success, so warnings or job-started codes must be resolved before
// they get here. `text` is called only for a failing code: a result of 5 raises with `name`,
// text(5) and 5.
int checkResult(std::uint32_t result, const char* name, ReturnText text)
{
    if (result != 0) {
        throw EFunctionReturnedWithFailure(name, text(result), static_cast<int>(result));
    }
    return 0;
}

// A method that may start a job: one that completes counts as the method's
// success; one that ended otherwise keeps the job-started code, and with it
// the failure. One that had not ended, or was not named, raises (followJob):
// the change may yet be made.
int checkJobResult(IClient* client, std::uint32_t result, const CCIMArgument& out, const char* name)
{
    // Starts without an instance and is handed to followJob to work with. It is not looked at
    // afterwards: the code followJob returns is what checkResult judges.
    CIM_ConcreteJob job(CCIMInstance(nullptr, false));
    // The job's end as its wait read it: no read after it decides.
    return checkResult(followJob(client, result, out, job, name), name, opaqueDataJobReturnToString);
}

// The methods run on the service, not on the element, so the element has to travel as an argument.
// Callers append their own arguments to the result. ReassignOwnership and AssignAccess build their
// lists themselves, because they put the identity before the element.
CCIMArgument elementArgument(const CIMHandle<CIM_OpaqueManagementData>& element)
{
    CCIMArgument in;
    in.addArg("OpaqueManagementData", CCIMData::fromObjectPath(element->getObjectPath()));
    return in;
}

// Copies byte for byte, embedded zeros included, so the result has exactly data.size() entries,
// the number writeData sends as Length. A char holding -1 becomes 255.
std::vector<std::uint8_t> bytesOf(const std::string& data) { return {data.begin(), data.end()}; }

// The first storage extent called `name`; none for an empty name or no match.
std::optional<CCIMObjectPath> extentNamed(IClient* client, const std::string& name)
{
    // Leaves before any request is made. Without this test an extent whose Name is empty would
    // match an empty `name`.
    if (name.empty()) {
        return std::nullopt;
    }
    // The comparison is exact, case included. The walk stops at the first match, so among extents
    // sharing a name the first enumerated one is taken.
    for (auto extents = CIM_StorageExtent::enumerate(client); !extents.isEnd(); extents.next()) {
        const CIM_StorageExtent extent = extents.get<CIM_StorageExtent>();
        if (extent.readStringProperty("Name") == name) {
            return extent.getObjectPath();
        }
    }
    return std::nullopt;
}

}  // namespace

// Service and owner are settled before the method is invoked, so a system without either fails
// with nothing yet created. The new element's path is not returned; the caller learns only that
// creation succeeded.
int CIM_OpaqueManagementData::Create(const CIMHandle<CIM_ComputerSystem>& system, const std::string& elementName,
                                     std::uint64_t maxSize, const std::string& extentName,
                                     const std::string& dataFormat)
{
    IClient* client = system->getClient();
    // There is no element yet to start an association from, so the service is sought from the
    // computer system that hosts it.
    auto services = getHostedOpaqueDataServices(client, *system, {});
    if (services.isEnd()) {
        throwNotSupported("Create");
    }
    const CIM_OpaqueManagementDataService service = getOpaqueManagementDataService(services);
    // The element belongs to whoever creates it, never to a stand-in account.
    const std::vector<std::string> names = connectionUserIDs(*client);
    std::optional<CIM_Identity> identity;
    // Tries the user's names in order and stops at the first that has an identity. With two names
    // of which only the second is known, the lookup runs twice and the second one's identity
    // becomes Owner.
    for (std::size_t i = 0; i < names.size() && !identity; ++i) {
        identity = findIdentityByUserID(client, names[i]);
    }
    if (!identity) {
        // Accounts that could not be read are no system without the user's.
        raiseNotedFailure();
        // The message shows the first name tried. The empty test guards front(), which is
        // undefined on an empty vector; without names the quotes stay empty.
        throw EFunctionNotSupported("Create: no account for the authenticated user '" +
                                    (names.empty() ? std::string() : names.front()) + "'");
    }
    CCIMArgument in;
    addUint64Arg(in, "MaxSize", maxSize, {});
    // An empty format is left out of the request rather than sent as an empty string.
    if (!dataFormat.empty()) {
        addStringArg(in, "DataFormat", dataFormat, {});
    }
    addStringArg(in, "ElementName", elementName, {});
    addReferenceArg(in, "Owner", identity->getObjectPath(), {});
    // BasedOnExtent is sent only when an extent was found; for an empty or unmatched name the
    // request carries no such argument.
    if (const std::optional<CCIMObjectPath> extent = extentNamed(client, extentName)) {
        addReferenceArg(in, "BasedOnExtent", *extent, {});
    }
    CCIMArgument out;
    const std::uint32_t result = invokeMethod(client, service.getObjectPath(), "Create", in, &out);
    return checkJobResult(client, result, out, "CIM_OpaqueManagementData::Create");
}

// `length` works both ways: it goes in as the amount wanted and comes back as the amount the
// service reports. Asking for 4096 and getting a Length of 100 leaves 100 in it; an answer without
// Length leaves 4096. `data` is replaced, not appended to.
int CIM_OpaqueManagementData::readData(const CIMHandle<CIM_OpaqueManagementData>& element, std::uint64_t offset,
                                       std::uint64_t& length, std::string& data,
                                       const std::vector<std::uint8_t>& lockToken)
{
    const CIM_OpaqueManagementDataService service = affectingService(element, "ReadOpaqueManagementData");
    CCIMArgument in = elementArgument(element);
    addUint64Arg(in, "Offset", offset, {});
    addUint64Arg(in, "Length", length, {});
    // The token is sent even when it is empty, so the argument is present in each read.
    in.addArg("LockToken", CCIMData::fromBytes(lockToken));
    CCIMArgument out;
    const std::uint32_t result = invokeMethod(element->getClient(), service.getObjectPath(), "Read", in, &out);
    if (const std::optional<std::uint64_t> read = readUint64Output(out, "Length")) {
        length = *read;
    }
    std::vector<std::uint8_t> bytes;
    getUint8ArrayArg(out, "Data", bytes);
    // The size of `data` follows from the Data array itself, not from the reported Length.
    data.assign(bytes.begin(), bytes.end());
    return checkResult(result, "CIM_OpaqueManagementData::readData", opaqueDataReturnToString);
}

// Length is taken from `data`, so the two cannot disagree: "abc" sends Length 3 and three bytes.
// The method may answer with a job, in which case success is reported only once followJob has seen
// that job complete.
int CIM_OpaqueManagementData::writeData(const CIMHandle<CIM_OpaqueManagementData>& element, std::uint64_t offset,
                                        std::string data, const std::vector<std::uint8_t>& lockToken, bool truncate)
{
    const CIM_OpaqueManagementDataService service = affectingService(element, "Write");
    CCIMArgument in = elementArgument(element);
    addUint64Arg(in, "Offset", offset, {});
    addUint64Arg(in, "Length", data.size(), {});
    addBoolArg(in, "Truncate", truncate, {});
    in.addArg("Data", CCIMData::fromBytes(bytesOf(data)));
    in.addArg("LockToken", CCIMData::fromBytes(lockToken));
    CCIMArgument out;
    IClient* client = element->getClient();
    const std::uint32_t result = invokeMethod(client, service.getObjectPath(), "Write", in, &out);
    return checkJobResult(client, result, out, "CIM_OpaqueManagementData::writeData");
}

// The service moves the data to `uri` itself; no content passes through this process. `length` is
// the amount to export on entry and the amount reported on return.
int CIM_OpaqueManagementData::ExportToURI(const CIMHandle<CIM_OpaqueManagementData>& element, std::uint64_t offset,
                                          std::uint64_t& length, const std::string& uri)
{
    const CIM_OpaqueManagementDataService service = affectingService(element, "ExportToURI");
    CCIMArgument in = elementArgument(element);
    addUint64Arg(in, "Offset", offset, {});
    addUint64Arg(in, "Length", length, {});
    addStringArg(in, "ExportURI", uri, {});
    // This operation has no token parameter, so it sends an empty token, where readData and
    // writeData send the caller's.
    in.addArg("LockToken", CCIMData::fromBytes({}));
    CCIMArgument out;
    IClient* client = element->getClient();
    const std::uint32_t result = invokeMethod(client, service.getObjectPath(), "ExportToURI", in, &out);
    // Taken from the method's immediate answer, before any job is followed, so a job that ends
    // later does not update `length`.
    if (const std::optional<std::uint64_t> moved = readUint64Output(out, "Length")) {
        length = *moved;
    }
    return checkJobResult(client, result, out, "CIM_OpaqueManagementData::ExportToURI");
}

// The counterpart of ExportToURI, with the same handling of `length`, the empty token and a
// possible job. It adds `truncate`, which is passed on unchanged as in writeData.
int CIM_OpaqueManagementData::ImportFromURI(const CIMHandle<CIM_OpaqueManagementData>& element,
                                            std::uint64_t offset, std::uint64_t& length, const std::string& uri,
                                            bool truncate)
{
    const CIM_OpaqueManagementDataService service = affectingService(element, "ImportFromURI");
    CCIMArgument in = elementArgument(element);
    addUint64Arg(in, "Offset", offset, {});
    addUint64Arg(in, "Length", length, {});
    addBoolArg(in, "Truncate", truncate, {});
    addStringArg(in, "ImportURI", uri, {});
    in.addArg("LockToken", CCIMData::fromBytes({}));
    CCIMArgument out;
    IClient* client = element->getClient();
    const std::uint32_t result = invokeMethod(client, service.getObjectPath(), "ImportFromURI", in, &out);
    if (const std::optional<std::uint64_t> moved = readUint64Output(out, "Length")) {
        length = *moved;
    }
    return checkJobResult(client, result, out, "CIM_OpaqueManagementData::ImportFromURI");
}

// One vector serves both directions: locking fills it from the answer, and unlocking sends it
// back. The caller must therefore keep the token from the lock call and pass it in again with
// `lock` false.
int CIM_OpaqueManagementData::Lock(const CIMHandle<CIM_OpaqueManagementData>& element, bool lock,
                                   std::vector<std::uint8_t>& lockToken)
{
    const CIM_OpaqueManagementDataService service = affectingService(element, "Lock");
    CCIMArgument in = elementArgument(element);
    addBoolArg(in, "Lock", lock, {});
    // Unlocking names the lock it releases.
    if (!lock) {
        in.addArg("LockToken", CCIMData::fromBytes(lockToken));
    }
    CCIMArgument out;
    const std::uint32_t result = invokeMethod(element->getClient(), service.getObjectPath(), "Lock", in, &out);
    // Read before the result is checked and for unlocking too, so the caller's token should be
    // copied first if it is needed after the call.
    getUint8ArrayArg(out, "LockToken", lockToken);
    return checkResult(result, "CIM_OpaqueManagementData::Lock", opaqueDataReturnToString);
}

// The service is looked up before the user, so an element without one is reported as unsupported
// even when the user is unknown as well. No output is requested, hence no job can be followed and
// the return code alone decides.
int CIM_OpaqueManagementData::ReassignOwnership(const CIMHandle<CIM_OpaqueManagementData>& element,
                                                const std::string& userId)
{
    const CIM_OpaqueManagementDataService service = affectingService(element, "ReassignOwnership");
    IClient* client = element->getClient();
    const std::optional<CIM_Identity> identity = findIdentityByUserID(client, userId);
    if (!identity) {
        throw EFunctionNotSupported("Invalid User");
    }
    CCIMArgument in;
    addReferenceArg(in, "NewOwner", identity->getObjectPath(), {});
    in.addArg("OpaqueManagementData", CCIMData::fromObjectPath(element->getObjectPath()));
    const std::uint32_t result = invokeMethod(client, service.getObjectPath(), "ReassignOwnership", in, nullptr);
    return checkResult(result, "CIM_OpaqueManagementData::ReassignOwnership", opaqueDataReturnToString);
}

// Works like ReassignOwnership, but an unknown user raises EPELKError with the invalid-user-name
// code instead of EFunctionNotSupported, so a caller handling both must catch both. `activities`
// is sent as given, even when empty.
int CIM_OpaqueManagementData::AssignAccess(const CIMHandle<CIM_OpaqueManagementData>& element,
                                           const std::string& userId, const std::vector<std::uint16_t>& activities)
{
    const CIM_OpaqueManagementDataService service = affectingService(element, "AssignAccess");
    IClient* client = element->getClient();
    const std::optional<CIM_Identity> identity = findIdentityByUserID(client, userId);
    if (!identity) {
        throw EPELKError(kInvalidUserName);
    }
    CCIMArgument in;
    addReferenceArg(in, "Identity", identity->getObjectPath(), {});
    in.addArg("OpaqueManagementData", CCIMData::fromObjectPath(element->getObjectPath()));
    in.addArg("Activities", CCIMData::fromUint16Vector(activities));
    const std::uint32_t result = invokeMethod(client, service.getObjectPath(), "AssignAccess", in, nullptr);
    return checkResult(result, "CIM_OpaqueManagementData::AssignAccess", opaqueDataReturnToString);
}

}  // namespace pelk
