// Building an optimised Enumerate request and reading a 100-instance Pull
// reply into instances with their endpoint-reference keys.
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace pelk;

std::string pullReply(int count)
{
    std::string items;
    for (int i = 0; i < count; ++i) {
        const std::string id = "CPU " + std::to_string(i);
        items += "<wsman:Item><p:CIM_Processor xmlns:p=\"http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
                 "CIM_Processor\"><p:CreationClassName>CIM_Processor</p:CreationClassName><p:DeviceID>" +
                 id +
                 "</p:DeviceID><p:ElementName>Processor</p:ElementName><p:EnabledState>2</p:EnabledState>"
                 "<p:Family>198</p:Family><p:MaxClockSpeed>3600</p:MaxClockSpeed><p:CurrentClockSpeed>2400"
                 "</p:CurrentClockSpeed><p:OperationalStatus>2</p:OperationalStatus><p:OperationalStatus>5"
                 "</p:OperationalStatus><p:HealthState>5</p:HealthState><p:Stepping xsi:nil=\"true\"/>"
                 "<p:SystemCreationClassName>CIM_ComputerSystem</p:SystemCreationClassName><p:SystemName>Host"
                 "</p:SystemName></p:CIM_Processor><wsa:EndpointReference><wsa:Address>http://127.0.0.1:664/wsman"
                 "</wsa:Address><wsa:ReferenceParameters><wsman:ResourceURI>http://schemas.dmtf.org/wbem/wscim/1/"
                 "cim-schema/2/CIM_Processor</wsman:ResourceURI><wsman:SelectorSet><wsman:Selector "
                 "Name=\"CreationClassName\">CIM_Processor</wsman:Selector><wsman:Selector Name=\"DeviceID\">" +
                 id +
                 "</wsman:Selector><wsman:Selector Name=\"SystemCreationClassName\">CIM_ComputerSystem"
                 "</wsman:Selector><wsman:Selector Name=\"SystemName\">Host</wsman:Selector></wsman:SelectorSet>"
                 "</wsa:ReferenceParameters></wsa:EndpointReference></wsman:Item>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" xmlns:wsen=\"http://schemas.xmlsoap.org/"
           "ws/2004/09/enumeration\" xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\" xmlns:xsi=\""
           "http://www.w3.org/2001/XMLSchema-instance\"><s:Header/><s:Body><wsen:PullResponse>"
           "<wsen:EnumerationContext>ctx</wsen:EnumerationContext><wsen:Items>" +
           items + "</wsen:Items><wsen:EndOfSequence/></wsen:PullResponse></s:Body></s:Envelope>";
}

void BuildEnumerateRequest(benchmark::State& state)
{
    WsManClient client;
    client.hostName = "127.0.0.1";
    client.port = 664;
    client.scheme = "https";
    client.timeout = 60;
    auto classPath = CMNewObjectPath("root/cimv2", "CIM_Processor");
    for (auto _ : state) {
        std::string uri;
        classResourceUri(*classPath, uri, nullptr);
        RequestOptions options;
        setNamespaceOption(*classPath, options);
        options.flags = kFlagEnumerateObjectAndEpr | kFlagOptimizeEnumeration;
        options.maxElements = 250;
        xml::DocPtr request = buildEnumerateRequest(client, uri, options);
        std::string body = xml::serialize(request.get(), false);
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BuildEnumerateRequest);

void ParsePullReply100(benchmark::State& state)
{
    const std::string reply = pullReply(100);
    for (auto _ : state) {
        xml::DocPtr doc = xml::parseDocument(reply);
        xmlNode* body = xml::findChild(xml::rootElement(doc.get()), wsns::kSoap, "Body");
        int made = 0;
        for (xmlNode* item = xml::firstElementChild(findItems(body)); item != nullptr;
             item = xml::nextElementSibling(item)) {
            made += xmlToInstance(nullptr, item, true) ? 1 : 0;
        }
        if (made != 100 || findEndOfSequence(body) == nullptr) {
            state.SkipWithError("reply not read");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(ParsePullReply100);

}  // namespace
