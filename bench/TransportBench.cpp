// The HTTP transport against libcurl and the curl program on the same work:
// 1,000 sequential POSTs over one keep-alive connection to apache2 on loopback,
// plain and TLS. One iteration is the whole 1,000 requests, connection included.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/unit/wsman/transport/PeerProcess.h"
#include "wsman/transport/Connection.h"

namespace {

using pelk::testing::PeerProcess;
using pelk::testing::TempFolder;

// The loops of ourTransport and libcurl, the URL lists for the curl program and the requests/s
// counters all take their count from here, so the three contenders stay on equal work when it
// changes.
constexpr int kRequests = 1000;

// A request and a reply of the size of a typical Get of one instance.
std::string filler(const std::string& open, std::size_t size)
{
    std::string text = open;
    // Whole 22-byte elements are added until the text is within 16 bytes of the target, which
    // leaves room for the 13-byte closing tag, so the size is approximate. After the 12-byte
    // opening tag, a target of 1500 takes 67 elements and gives 12 + 1474 + 13 = 1499 bytes; 3000
    // takes 136 and gives 3017.
    while (text.size() + 16 < size)
        text += "<p:Prop>value</p:Prop>";
    return text + "</s:Envelope>";
}

const std::string& requestBody()
{
    // Built once and kept until the program ends. CURLOPT_POSTFIELDS stores the pointer without
    // copying the data, so the body has to outlive the transfers.
    static const std::string body = filler("<s:Envelope>", 1500);
    return body;
}

// apache2 serving one reply file on a plain and a TLS port, keep-alive without a
// request limit, started once for the whole run.
class LocalServer {
public:
    // The steps depend on each other: the CA must exist before it signs the server certificate,
    // the ports must be chosen before writeConfig puts them into the Listen lines, and server.key
    // must be there when writeConfig changes its permissions. The URL lists need the ports too,
    // and the trust file needs ca.pem.
    LocalServer()
    {
        openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                 dir_.file("ca.key"), "-out", dir_.file("ca.pem"), "-subj", "/CN=Bench CA", "-days", "2"});
        openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                 dir_.file("server.key"), "-out", dir_.file("server.pem"), "-subj", "/CN=localhost", "-days", "2",
                 "-CA", dir_.file("ca.pem"), "-CAkey", dir_.file("ca.key"), "-addext",
                 "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        // The document root is this folder, so a POST to /wsman is answered with this file.
        dir_.write("wsman", filler("<s:Envelope>", 3000));
        plainPort_ = pelk::testing::freeLoopbackPort();
        tlsPort_ = pelk::testing::freeLoopbackPort();
        writeConfig();
        server_ = std::make_unique<PeerProcess>(
            std::vector<std::string>{"apache2", "-f", dir_.file("apache2.conf"), "-DFOREGROUND"}, dir_.file("peer.log"));
        // Waiting for both ports here keeps the server's start-up out of the first measured
        // iteration.
        if (!pelk::testing::waitForPort(plainPort_) || !pelk::testing::waitForPort(tlsPort_))
            throw std::runtime_error("apache2 did not start; see " + dir_.file("error.log"));
        writeCurlUrls();
        writeTrust();
    }

    std::string url(bool tls) const
    {
        return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port(tls)) + "/wsman";
    }
    int port(bool tls) const { return tls ? tlsPort_ : plainPort_; }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    // The arguments are taken by value so that the program name can be put in front. A nonzero
    // exit becomes an exception, which stops the set-up before apache2 is started without its
    // certificates.
    void openssl(std::vector<std::string> args)
    {
        args.insert(args.begin(), "openssl");
        if (pelk::testing::runProgram(args, dir_.file("openssl.log")) != 0)
            throw std::runtime_error("openssl failed; see " + dir_.file("openssl.log"));
    }

    void writeConfig()
    {
        const std::string modules = "/usr/lib/apache2/modules/";
        std::string conf;
        // One name yields both the module identifier and the file name: "ssl" becomes "LoadModule
        // ssl_module /usr/lib/apache2/modules/mod_ssl.so". socache_shmcb is needed for the shmcb
        // session cache configured below.
        for (const char* module : {"mpm_event", "authz_core", "socache_shmcb", "ssl"})
            conf += std::string("LoadModule ") + module + "_module " + modules + "mod_" + module + ".so\n";
        // MaxKeepAliveRequests 0 lifts Apache's limit on requests per connection. With a limit
        // below kRequests the server would close the connection partway, and reconnects would be
        // measured as well.
        conf += "ServerName localhost\nListen 127.0.0.1:" + std::to_string(plainPort_) +
                "\nListen 127.0.0.1:" + std::to_string(tlsPort_) + "\n"
                "PidFile " + dir_.file("httpd.pid") + "\nDefaultRuntimeDir " + dir_.path() + "\n"
                "ErrorLog " + dir_.file("error.log") + "\nUser daemon\nGroup daemon\n"
                "KeepAlive On\nMaxKeepAliveRequests 0\nKeepAliveTimeout 30\n"
                "SSLSessionCache shmcb:" + dir_.file("ssl_scache") + "(512000)\n"
                "DocumentRoot " + dir_.path() + "\n"
                "<VirtualHost 127.0.0.1:" + std::to_string(tlsPort_) + ">\n  SSLEngine on\n"
                "  SSLCertificateFile " + dir_.file("server.pem") + "\n"
                "  SSLCertificateKeyFile " + dir_.file("server.key") + "\n</VirtualHost>\n";
        dir_.write("apache2.conf", conf);
        // The workers run as daemon.
        std::filesystem::permissions(dir_.file("server.key"), std::filesystem::perms(0644));
    }

    void writeCurlUrls()
    {
        // curl reads these as config files, where each url line is one more transfer. They are
        // written once during set-up, so making them costs no measured time.
        for (bool tls : {false, true}) {
            std::ofstream out(dir_.file(tls ? "urls-tls.cfg" : "urls-plain.cfg"));
            for (int i = 0; i < kRequests; ++i)
                out << "url = \"" << url(tls) << "\"\n";
        }
        dir_.write("body.xml", requestBody());
    }

    // Our transport trusts the system's certificates plus -cacert; curl gets one
    // file holding the same set, so both parse the same store per connection.
    void writeTrust()
    {
        std::ifstream system("/etc/ssl/certs/ca-certificates.crt");
        std::ifstream ca(dir_.file("ca.pem"));
        std::ofstream out(dir_.file("trust.pem"));
        out << system.rdbuf() << ca.rdbuf();
    }

    // Members are destroyed in reverse order, so server_ goes first, while the folder object with
    // its configuration and document still exists. Keep dir_ above server_.
    TempFolder dir_;
    int plainPort_ = 0;
    int tlsPort_ = 0;
    std::unique_ptr<PeerProcess> server_;
};

LocalServer& server()
{
    // Constructed on the first call and shared by the later benchmarks. The callers fetch it
    // before their timing loop, so certificates and server start are not measured.
    static LocalServer instance;
    return instance;
}

void ourTransport(benchmark::State& state, bool tls)
{
    LocalServer& peer = server();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new client per iteration makes connection set-up, and the handshake under TLS, part of
        // the measured work. The requests that follow go through the transport attached once
        // below.
        pelk::WsManClient client;
        client.hostName = "127.0.0.1";
        client.port = peer.port(tls);
        client.scheme = tls ? "https" : "http";
        client.caCertFile = peer.file("ca.pem");
        client.timeout = 10;
        pelk::attachConnection(client);
        for (int i = 0; i < kRequests; ++i) {
            client.transport->sendRequest(client, requestBody());
            if (client.responseStatus != 200) {
                state.SkipWithError(("request failed: " + client.errorText).c_str());
                return;
            }
            bytes += client.responseBuffer.size();
        }
    }
    // The library multiplies this value by the number of iterations and divides by the time: 5
    // iterations in 2 s give 1000 * 5 / 2 = 2500 requests/s. The byte total below is already
    // summed over the iterations and is only divided by the time.
    state.counters["requests/s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// libcurl may deliver one reply in several pieces, hence the append. Returning a number other than
// the bytes offered would make libcurl abort the transfer with a write error.
std::size_t appendReply(char* data, std::size_t size, std::size_t count, void* reply)
{
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlHeaders = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// The same request as ours: same header fields, no "Expect: 100-continue"
// round trip, the server certificate verified against the same trust store.
void libcurl(benchmark::State& state, bool tls)
{
    LocalServer& peer = server();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // libcurl keeps a pointer to this list and does not copy it, so it is owned outside the loop
    // and outlives the handles. Appending to a list that has entries returns the same head, so the
    // later results need not be stored.
    CurlHeaders headers(curl_slist_append(nullptr, "Content-Type: application/soap+xml;charset=UTF-8"),
                        curl_slist_free_all);
    curl_slist_append(headers.get(), "Accept: */*");
    // A name with a colon and no value tells libcurl to leave that header out.
    curl_slist_append(headers.get(), "Expect:");
    const std::string url = peer.url(tls);
    const std::string caFile = peer.file("trust.pem");
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The handle holds the connection cache: reusing it for the inner loop keeps one
        // connection alive, and a new one per iteration counts the connection set-up, as in
        // ourTransport.
        CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
        std::string reply;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Openwsman");
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, requestBody().data());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(requestBody().size()));
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendReply);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
        for (int i = 0; i < kRequests; ++i) {
            reply.clear();
            long status = 0;
            // curl_easy_perform also returns CURLE_OK for an HTTP error status, so the status is
            // fetched and compared separately.
            if (curl_easy_perform(curl.get()) != CURLE_OK ||
                curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
                state.SkipWithError("libcurl request failed");
                return;
            }
            bytes += reply.size();
        }
    }
    state.counters["requests/s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The curl program: one process, the 1,000 URLs from a list, one at a time.
void curlProgram(benchmark::State& state, bool tls)
{
    LocalServer& peer = server();
    // With -Z and --parallel-max 1 the transfers run one at a time. --fail turns an HTTP error
    // status into a nonzero exit code, the only result checked here, and the @ makes curl read the
    // body from the file.
    const std::vector<std::string> argv{"curl", "-s", "--fail", "-Z", "--parallel-max", "1",
                                        "-K", peer.file(tls ? "urls-tls.cfg" : "urls-plain.cfg"),
                                        "--cacert", peer.file("trust.pem"), "-A", "Openwsman",
                                        "-H", "Content-Type: application/soap+xml;charset=UTF-8",
                                        "-H", "Expect:", "--data-binary", std::string(1, '@').append(peer.file("body.xml"))};
    for (auto _ : state) {
        if (pelk::testing::runProgram(argv, "/dev/null") != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.counters["requests/s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Real time is used because CPU time of this process would leave out the curl child process, and
// waiting for the server would not count for the other two.
BENCHMARK_CAPTURE(ourTransport, plain, false)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(libcurl, plain, false)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(curlProgram, plain, false)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(ourTransport, tls, true)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(libcurl, tls, true)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(curlProgram, tls, true)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
