// Class paths and class enumerations shared by every generated class.
#include "cim/core/CIMClassPattern.h"

#include "cim/core/SecondaryRead.h"
#include "wsman/PelkError.h"

namespace pelk {

namespace {

// Enumerates the instances of a class named at run time, so that the class templates share one
// implementation. Both enumerators stop early when reads are cut short, complete the path, send
// one request and wrap the result in a cursor; they differ only in which failures they pass to
// failedRead.
constexpr std::uint32_t kEnumerateFlags = 0;

}  // namespace

void makeClassObjectPath(IClient* client, CCIMObjectPath& path, const std::string& className)
{
    // A path the caller gave wins, and className is then not used for the request, though failures
    // are still reported under it.
    if (path.native() != nullptr) {
        return;
    }
    path = CCIMObjectPath(client->getNamespace(), className);
}

CIMEnumerationCursor enumerateClassInstances(IClient* client, const std::vector<std::string>& properties,
                                             CCIMObjectPath path, const std::string& className)
{
    if (readsCutShort()) {
        return CIMEnumerationCursor::end();
    }
    makeClassObjectPath(client, path, className);
    auto result = client->tryEnumerateInstances(path, kEnumerateFlags, properties);
    if (!result) {
        // A lost reply is no class without instances.
        const EnumerationFailure failure = client->lastEnumerationFailure();
        // Only a lost exchange is reported; with another failure code the caller gets the end
        // cursor and nothing is noted.
        if (failure.status.rc == CMPI_RC_EXCHANGE_FAILED) {
            failedRead(className, failure);
        }
        return CIMEnumerationCursor::end();
    }
    return CIMEnumerationCursor(*result, client, properties);
}

CIMEnumerationCursor enumerateReadableClassInstances(IClient* client, const std::vector<std::string>& properties,
                                                     CCIMObjectPath path, const std::string& className)
{
    if (readsCutShort()) {
        return CIMEnumerationCursor::end();
    }
    makeClassObjectPath(client, path, className);
    auto result = client->tryEnumerateInstances(path, kEnumerateFlags, properties);
    if (result) {
        return CIMEnumerationCursor(*result, client, properties);
    }
    const EnumerationFailure failure = client->lastEnumerationFailure();
    // Wider than the test in enumerateClassInstances: whatever is not absent is reported, a
    // refusal included.
    if (readOutcome(failure.status) != ReadOutcome::absent) {
        failedRead(className, failure);
    }
    return CIMEnumerationCursor::end();
}

}  // namespace pelk
