// Building an optimised Enumerate request, reading a 100-instance Pull
// reply into instances with their endpoint-reference keys, and reading one
// instance of as many distinct properties as fit in a reply at the
// transport's size limit.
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

// A Pull reply of one item whose instance has distinct property names
// P0, P1, ... until the reply reaches `bytes`.
std::string wideInstanceReply(size_t bytes, int& properties)
{
    std::string instance = "<wsman:Item><p:CIM_Wide xmlns:p=\"urn:wide\">";
    const std::string tail = "</p:CIM_Wide></wsman:Item></wsen:Items><wsen:EndOfSequence/></wsen:PullResponse>"
                             "</s:Body></s:Envelope>";
    const std::string head = pullReply(0);
    const size_t room = bytes - head.size() - tail.size();
    properties = 0;
    for (;;) {
        const std::string name = "P" + std::to_string(properties);
        const std::string element = "<p:" + name + ">value</p:" + name + ">";
        if (instance.size() + element.size() + 24 > room) {
            break;
        }
        instance += element;
        ++properties;
    }
    std::string reply = head.substr(0, head.find("</wsen:Items>"));
    return reply + instance + tail;
}

// The parse alone, to tell libxml2's share from the reader's.
void ParseWideReply(benchmark::State& state)
{
    int properties = 0;
    const std::string reply = wideInstanceReply(static_cast<size_t>(state.range(0)) << 20, properties);
    for (auto _ : state) {
        xml::DocPtr doc = xml::parseDocument(reply);
        if (!doc) {
            state.SkipWithError("reply not parsed");
        }
    }
    state.counters["properties"] = properties;
}
BENCHMARK(ParseWideReply)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// The argument is the reply's size in MiB; 8 is the transport's limit.
void ReadWideInstance(benchmark::State& state)
{
    int properties = 0;
    const std::string reply = wideInstanceReply(static_cast<size_t>(state.range(0)) << 20, properties);
    for (auto _ : state) {
        xml::DocPtr doc = xml::parseDocument(reply);
        xmlNode* body = xml::findChild(xml::rootElement(doc.get()), wsns::kSoap, "Body");
        CMPIPtr<CMPIInstance> instance = xmlToInstance(nullptr, xml::firstElementChild(findItems(body)), true);
        if (!instance || instance->getPropertyCount() != static_cast<CMPICount>(properties)) {
            state.SkipWithError("reply not read");
        }
    }
    state.counters["properties"] = properties;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(ReadWideInstance)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
