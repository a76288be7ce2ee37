// How the maker's extrinsic methods are called: keys given as a list of
// name/value pairs (never one text split again, so no value can add a key),
// every argument a CIM value, the return value read as an unsigned number
// whether it came typed or as text, and the output arguments as texts.
#pragma once

#include "wsman/CIMArgument.h"
#include "wsman/IClient.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pelk {

using KeyPairs = std::vector<std::pair<std::string, std::string>>;
using OutputTexts = std::vector<std::pair<std::string, std::string>>;

// The resource URIs of the maker's classes: the maker's own schema for the
// power scheduler, the DMTF schema for the others.
std::string makerResourceUri(const std::string& className);
std::string dmtfResourceUri(const std::string& className);

// A path with an empty namespace whose class name is `resourceUri` and whose
// keys are the pairs in order, each a CIM string.
CCIMObjectPath keyedPath(const std::string& resourceUri, const KeyPairs& keys);

struct MakerMethodReply {
    std::uint32_t returnValue = 0;
    // Each output argument in order; a value that is not a CIM string raises
    // EInvalidValueObject with its type.
    OutputTexts outputs;
};

// Invokes `method` on `path`. The return value must be usable
// (ECIMInvalidData otherwise) and is read with toCimValue.
MakerMethodReply invokeMakerMethod(IClient* client, const CCIMObjectPath& path, const std::string& method,
                                   const CCIMArgument& in);

}  // namespace pelk
