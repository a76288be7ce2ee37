// Any bytes as what the raw command reads from its user: with an even first
// byte, an argument file of `raw im` (one name=value a line, reference values
// wrapped as endpoint references), each argument then made into the value it
// is sent as and the method's request built with them all; with an odd one,
// the words themselves: "uri?selectors", property assignments and inline
// arguments.
#include "commands/raw/RawArgumentValue.h"
#include "commands/raw/RawArguments.h"
#include "wsman/CIMArgument.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManAddressing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

int argumentFile = -1;
std::string argumentFilePath;

constexpr const char* kResource = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_DiskDrive";

void sendArguments(const std::vector<vantrel::InvokeArgument>& arguments)
{
    pelk::CCIMArgument in;
    try {
        for (const vantrel::InvokeArgument& argument : arguments) {
            in.addArg(argument.name, vantrel::rawArgumentValue(argument));
        }
    } catch (const std::exception&) {
        return;  // the command's report of an unusable reference
    }
    pelk::RequestOptions options;
    pelk::argsToRequestProperties(*in.native(), options);
    pelk::WsManClient client;
    client.endpoint = "http://host:623/wsman";
    const pelk::xml::DocPtr request = pelk::buildCustomActionRequest(
        client, kResource, options, std::string(kResource) + "/WipeDrive", "WipeDrive_INPUT");
    if (!request) std::abort();
    (void)pelk::xml::serialize(request.get(), false);
}

void readArgumentFile(const std::uint8_t* data, std::size_t size)
{
    if (ftruncate(argumentFile, 0) != 0 || pwrite(argumentFile, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    std::vector<vantrel::InvokeArgument> arguments;
    // A line whose name is no XML name refuses the file; a file that is
    // accepted must build a request.
    if (vantrel::parseInvokeArguments(argumentFilePath, arguments).result != 0) return;
    sendArguments(arguments);
}

void readWords(const std::string& text)
{
    std::string uri;
    std::vector<vantrel::NameValue> pairs;
    const vantrel::RawParseResult selectors = vantrel::parseNameValueArgs(text, uri, pairs);
    if ((selectors.result == 0) == !selectors.problem.empty()) std::abort();
    (void)vantrel::parsePropertyAssignments(text, pairs);
    std::vector<vantrel::InvokeArgument> arguments;
    if (text.find('=') != std::string::npos && vantrel::parseInvokeArguments(text, arguments).result == 0)
        sendArguments(arguments);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    argumentFile = memfd_create("arguments.txt", 0);
    if (argumentFile < 0) std::abort();
    argumentFilePath = "/proc/self/fd/" + std::to_string(argumentFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    if (data[0] % 2 == 0)
        readArgumentFile(data + 1, size - 1);
    else
        readWords(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
