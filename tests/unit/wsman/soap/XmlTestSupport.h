// Test helpers: canonical XML for comparing envelopes, golden files, and a
// transport that plays back scripted replies.
#pragma once

#include "wsman/soap/WsManClient.h"
#include "wsman/soap/XmlNode.h"

#include <deque>
#include <string>
#include <vector>

namespace pelk::test {

// Exclusive canonical form without ignorable whitespace: attribute order,
// namespace declaration places and indentation do not matter.
std::string canonicalXml(const std::string& text);
// The canonical form with the MessageID text replaced by "uuid:X".
std::string canonicalRequest(const xmlDoc* request);
std::string readGolden(const std::string& name);

struct ScriptedReply {
    long status = 200;
    std::string body;
    int lastError = 0;
    std::string errorText;
};

// Returns the scripted replies in order and records every request body.
class ScriptedTransport : public ClientTransport {
public:
    explicit ScriptedTransport(std::vector<ScriptedReply> replies) : replies_(replies.begin(), replies.end()) {}
    void sendRequest(WsManClient& client, std::string body) override;
    std::vector<std::string> requests;

private:
    std::deque<ScriptedReply> replies_;
};

// A client of https://127.0.0.1:664/wsman with a 60 s time-out.
WsManClient makeClient();

}  // namespace pelk::test
