// The maker's method calls.
#include "cim/profiles/MakerMethodCall.h"

#include "cim/core/CimValueConversion.h"
#include "wsman/CIMString.h"
#include "wsman/soap/WsManNamespaces.h"

namespace pelk {

// Builds the resource URIs and keyed paths that address the maker's classes, and invokes a method
// on such a path, turning the answer into one number and a list of texts.
std::string makerResourceUri(const std::string& className)
{
    return std::string(wsns::kVendorSchemaBase) + "/" + className;
}

std::string dmtfResourceUri(const std::string& className)
{
    return std::string(wsns::kDmtfSchemaBase) + "/" + className;
}

CCIMObjectPath keyedPath(const std::string& resourceUri, const KeyPairs& keys)
{
    CCIMObjectPath path("", resourceUri);
    for (const auto& [name, value] : keys) {
        // The value goes in whole, so a comma or an equals sign inside it remains part of this
        // key.
        path.addKey(name, CCIMData::fromCIMString(CCIMString(value)));
    }
    return path;
}

MakerMethodReply invokeMakerMethod(IClient* client, const CCIMObjectPath& path, const std::string& method,
                                   const CCIMArgument& in)
{
    CCIMArgument out;
    const CCIMPropertyValue result = client->invokeMethod(path, method, in, &out);
    // An unusable return value ends the call here, before any output argument is looked at.
    CCIMData returned = result.validData();
    MakerMethodReply reply;
    reply.returnValue = toCimValue(returned, true);
    for (CMPICount index = 0; index < out.getArgCount(); ++index) {
        std::string name;
        const CCIMPropertyValue argument = out.getArgAt(index, name);
        const CCIMData& value = argument.validData();
        // The method has already been invoked by now, so this error does not mean that nothing
        // changed on the system.
        if (value.getType() != CMPI_string) {
            throw EInvalidValueObject(value.getType());
        }
        reply.outputs.emplace_back(name, value.toString());
    }
    return reply;
}

}  // namespace pelk
