// Building an optimised Enumerate request, and reading Pull replies (many
// instances, or one instance of as many distinct properties as fit) into
// instances as the client does, beside libxml2 parsing the same bytes with
// the options of `xmllint --noout`, in process and as the real program.
#include "wsman/client/EnumerationPulls.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
        const std::string name = std::to_string(properties);
        std::string element = "<p:P";
        element.append(name).append(">value</p:P").append(name).append(">");
        if (instance.size() + element.size() + 24 > room) {
            break;
        }
        instance += element;
        ++properties;
    }
    std::string reply = head.substr(0, head.find("</wsen:Items>"));
    return reply + instance + tail;
}

// A Pull reply of as many processor items as fit in `bytes`.
std::string manyInstancesReply(size_t bytes)
{
    const size_t empty = pullReply(0).size();
    const size_t perItem = pullReply(1).size() - empty;
    return pullReply(static_cast<int>((bytes - empty) / perItem));
}

// The reply the arguments name: shape (0 many instances, 1 one wide
// instance) and size in MiB; 8 is the transport's limit.
std::string replyFor(const benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(1)) << 20;
    int properties = 0;
    return state.range(0) == 0 ? manyInstancesReply(bytes) : wideInstanceReply(bytes, properties);
}

void replyArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"wide", "MiB"})->ArgsProduct({{0, 1}, {1, 8}})->Unit(benchmark::kMillisecond);
}

// The peer: libxml2 parsing and freeing the reply with the options
// `xmllint --noout` uses (no safety options of ours).
void ParseAsXmllint(benchmark::State& state)
{
    const std::string reply = replyFor(state);
    for (auto _ : state) {
        xmlDoc* doc = xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, nullptr,
                                    XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
        if (doc == nullptr) {
            state.SkipWithError("reply not parsed");
            break;
        }
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(ParseAsXmllint)->Apply(replyArguments);

// Our safe parse alone, to tell its share of the reading from the reader's.
void ParseReplySafely(benchmark::State& state)
{
    const std::string reply = replyFor(state);
    for (auto _ : state) {
        if (!xml::parseDocument(reply)) {
            state.SkipWithError("reply not parsed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(ParseReplySafely)->Apply(replyArguments);

// The client's way: the safe parse, every item read into an instance with
// its endpoint-reference keys and kept in the result array, then all freed.
void ReadPullReply(benchmark::State& state)
{
    const std::string reply = replyFor(state);
    CMPICount values = 0;
    CMPICount properties = 0;
    for (auto _ : state) {
        xml::DocPtr doc = xml::parseDocument(reply);
        xmlNode* body = xml::findChild(xml::rootElement(doc.get()), wsns::kSoap, "Body");
        CMPIPtr<CMPIArray> array = newResultArray(CMPI_instance);
        CMPIStatus failure;
        SeenItems seen;
        if (!appendItemInstances(body, nullptr, *array, failure, seen)) {
            state.SkipWithError("reply refused");
            break;
        }
        if (array->getSize() == 0 || findEndOfSequence(body) == nullptr) {
            state.SkipWithError("reply not read");
            break;
        }
        values = array->getSize();
        properties = array->getElementAt(0).value.inst->getPropertyCount();
    }
    state.counters["instances"] = values;
    state.counters["properties"] = properties;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(ReadPullReply)->Apply(replyArguments);

// The real `xmllint --noout` on the same bytes in a file, to show that the
// in-process parse stands for it; the time is the child's CPU time.
void XmllintNoout(benchmark::State& state)
{
    const std::string reply = replyFor(state);
    char path[] = "/tmp/bench_envelope_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    char program[] = "xmllint";
    char noout[] = "--noout";
    char* argv[] = {program, noout, path, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        rusage usage{};
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0 || wait4(pid, &status, 0, &usage) < 0 ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("xmllint failed");
            break;
        }
        const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        state.SetIterationTime(seconds);
    }
    std::remove(path);
}
BENCHMARK(XmllintNoout)->Apply(replyArguments)->UseManualTime()->Iterations(3);

}  // namespace
