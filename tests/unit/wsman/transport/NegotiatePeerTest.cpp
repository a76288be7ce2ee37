// Negotiate against a real peer: a throw-away MIT Kerberos realm on loopback
// (krb5kdc with a private database) and apache2 with mod_auth_gssapi holding the
// service key HTTP/localhost. The client asks for its tickets itself, from the
// user name and password, with no credential cache of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "PeerProcess.h"
#include "platform/protect/MemoryProtect.h"
#include "wsman/transport/Connection.h"
#include "wsman/transport/TransportLog.h"

namespace pelk {
namespace {

using testing::PeerProcess;
using testing::TempFolder;

// Both configuration files, the realm tools and the qualified user names in the tests take the
// realm from here, so they cannot drift apart.
constexpr const char* kRealm = "VANTREL.TEST";
constexpr const char* kPassword = "alice-Pw1";

// Sets an environment variable for the test's life and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The old text is copied before setenv, which may invalidate the pointer from getenv. If
        // the variable was not set, old_ stays empty and the destructor removes the variable
        // instead of leaving it set to an empty text.
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the old value a second time, possibly while another object still relies
    // on the new one.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// GoogleTest builds a new fixture object for each test, so each one gets its own folder, ports,
// realm and server processes. Missing programs or a machine that cannot run a realm skip the test;
// once the KDC answers, a web server that does not start is a failure.
class NegotiatePeer : public ::testing::Test {
protected:
    // The order matters: the KDC port goes into the configuration files, the realm tools find
    // those files through the environment, and apache2 needs the keytab that makeRealm exports.
    // GTEST_SKIP returns from SetUp at once and keeps the test body from running.
    void SetUp() override
    {
        for (const char* program : {"kdb5_util", "kadmin.local", "krb5kdc", "apache2"})
            if (testing::findProgram(program).empty())
                GTEST_SKIP() << program << " is not installed (krb5-kdc, krb5-admin-server, apache2)";
        if (::access("/usr/lib/apache2/modules/mod_auth_gssapi.so", R_OK) != 0)
            GTEST_SKIP() << "mod_auth_gssapi is not installed (libapache2-mod-auth-gssapi)";
        kdcPort_ = testing::freeLoopbackPort();
        writeKerberosConfig();
        // These are set in the test process itself, because the client under test runs there, and
        // the programs started later inherit them.
        env_.emplace_back(std::make_unique<ScopedEnv>("KRB5_CONFIG", dir_.file("krb5.conf")));
        env_.emplace_back(std::make_unique<ScopedEnv>("KRB5_KDC_PROFILE", dir_.file("kdc.conf")));
        // A cache that does not exist: explicit credentials must not need one.
        env_.emplace_back(std::make_unique<ScopedEnv>("KRB5CCNAME", "FILE:" + dir_.file("no-cache")));
        env_.emplace_back(std::make_unique<ScopedEnv>("HOME", dir_.path()));
        if (!makeRealm())
            GTEST_SKIP() << "this machine cannot make a Kerberos realm; see " << dir_.file("kdc-setup.log");
        // The -n option keeps krb5kdc in the foreground, so the process started here is the server
        // itself and PeerProcess can stop it.
        kdc_ = std::make_unique<PeerProcess>(std::vector<std::string>{"krb5kdc", "-n", "-P", dir_.file("kdc.pid")},
                                             dir_.file("kdc.out"));
        // The probe is a TCP connection, which the KDC accepts because kdc.conf gives it
        // kdc_tcp_listen as well as kdc_listen.
        if (!testing::waitForPort(kdcPort_))
            GTEST_SKIP() << "this machine cannot run the Kerberos KDC on loopback; see " << dir_.file("kdc.out");
        // Picked only now that the KDC is listening, so the system cannot hand out the KDC's port
        // a second time.
        webPort_ = testing::freeLoopbackPort();
        startApache();
        ASSERT_TRUE(testing::waitForPort(webPort_)) << "apache2 did not start; see " << dir_.file("error.log");
    }

    // krb5.conf serves the client side and kdc.conf the KDC and its tools. With DNS lookups and
    // host name canonicalization off, localhost maps to the realm by the file alone and the
    // service name stays HTTP/localhost. A udp_preference_limit of 1 makes the Kerberos library
    // try TCP first.
    void writeKerberosConfig()
    {
        const std::string kdc = "127.0.0.1:" + std::to_string(kdcPort_);
        dir_.write("krb5.conf", std::string("[libdefaults]\n default_realm = ") + kRealm +
                                    "\n dns_lookup_realm = false\n dns_lookup_kdc = false\n rdns = false\n"
                                    " dns_canonicalize_hostname = false\n udp_preference_limit = 1\n"
                                    "[realms]\n " + kRealm + " = {\n  kdc = " + kdc + "\n }\n"
                                    "[domain_realm]\n localhost = " + kRealm + "\n");
        // Database, stash, access list and log all lie in the test's folder, so a realm already
        // set up on the machine is not touched.
        dir_.write("kdc.conf", std::string("[kdcdefaults]\n kdc_listen = ") + kdc + "\n kdc_tcp_listen = " + kdc +
                                   "\n[realms]\n " + kRealm + " = {\n  database_name = " + dir_.file("principal") +
                                   "\n  key_stash_file = " + dir_.file("stash") + "\n  acl_file = " +
                                   dir_.file("kadm5.acl") + "\n }\n[logging]\n kdc = FILE:" + dir_.file("kdc.log") +
                                   "\n");
    }

    // kadmin.local opens the database directly, so it works before the KDC runs. The result is its
    // exit status, or -1 if it did not start or did not exit normally.
    int kadmin(const std::string& query)
    {
        return testing::runProgram({"kadmin.local", "-r", kRealm, "-q", query}, dir_.file("kdc-setup.log"));
    }

    // The database must exist before principals can be added, and the service principal before its
    // key can be exported. The -s option stores the master key in the stash file, from which the
    // KDC reads it without a prompt. The first step that fails ends the chain.
    bool makeRealm()
    {
        if (testing::runProgram({"kdb5_util", "create", "-s", "-r", kRealm, "-P", "master-Pw1"},
                                dir_.file("kdc-setup.log")) != 0)
            return false;
        return kadmin(std::string("addprinc -pw ") + kPassword + " alice") == 0 &&
               kadmin("addprinc -randkey HTTP/localhost") == 0 &&
               kadmin("ktadd -k " + dir_.file("http.keytab") + " HTTP/localhost") == 0;
    }

    void startApache()
    {
        const std::string modules = "/usr/lib/apache2/modules/";
        // This file is what a request for /wsman gets once it is authorized. It has no line end,
        // so the body must equal "<ok/>" exactly.
        dir_.write("wsman", "<ok/>");
        // The server's workers run as daemon and read the key there.
        ::chmod(dir_.file("http.keytab").c_str(), 0644);
        std::string conf;
        // The short name yields both parts of the line: mpm_event becomes mpm_event_module and
        // mod_mpm_event.so.
        for (const char* module : {"mpm_event", "authz_core", "authn_core", "authz_user", "auth_gssapi"})
            conf += std::string("LoadModule ") + module + "_module " + modules + "mod_" + module + ".so\n";
        // Require valid-user covers the whole site, so a request without a token gets 401, which
        // starts the exchange. Only the krb5 mechanism is accepted, with the key from the keytab.
        conf += "ServerName localhost\nListen 127.0.0.1:" + std::to_string(webPort_) + "\n"
                "PidFile " + dir_.file("httpd.pid") + "\nDefaultRuntimeDir " + dir_.path() + "\n"
                "ErrorLog " + dir_.file("error.log") + "\nLogLevel info\nUser daemon\nGroup daemon\n"
                "DocumentRoot " + dir_.path() + "\n"
                "<Location />\n  AuthType GSSAPI\n  AuthName wsman\n"
                "  GssapiCredStore keytab:" + dir_.file("http.keytab") + "\n"
                "  GssapiAllowedMech krb5\n  Require valid-user\n</Location>\n";
        dir_.write("apache2.conf", conf);
        // With -DFOREGROUND apache2 does not detach, so PeerProcess holds the pid of the real
        // parent of the workers.
        web_ = std::make_unique<PeerProcess>(
            std::vector<std::string>{"apache2", "-f", dir_.file("apache2.conf"), "-DFOREGROUND"}, dir_.file("peer.log"),
            std::vector<std::string>{"KRB5_CONFIG=" + dir_.file("krb5.conf"), "KRB5RCACHETYPE=none"});
    }

    // passwordProtected is not set here; a caller that passes a protected password must set it
    // before sending.
    WsManClient client(const std::string& method, const std::string& user, const std::string& password)
    {
        WsManClient c;
        c.hostName = "localhost";
        c.port = webPort_;
        c.authMethod = method;
        c.user = user;
        c.password = platform::Secret(password);
        c.timeout = 10;
        attachConnection(c);
        return c;
    }

    // Sends one request and returns the transport's log of it.
    static std::string send(WsManClient& c, const std::string& body)
    {
        // Logging is on only for this one request, so the captured text holds no lines of an
        // earlier one. The level is reset and the capture ended only when sendRequest returns
        // normally.
        setTransportLogLevel(1);
        ::testing::internal::CaptureStderr();
        c.transport->sendRequest(c, body);
        setTransportLogLevel(0);
        return ::testing::internal::GetCapturedStderr();
    }

    // Members are destroyed in reverse order, so this must stay first: both servers stop, then the
    // environment is restored, and only then is the folder with their files removed.
    TempFolder dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    int kdcPort_ = 0;
    int webPort_ = 0;
    std::unique_ptr<PeerProcess> kdc_;
    std::unique_ptr<PeerProcess> web_;
};

TEST_F(NegotiatePeer, ExplicitCredentialsGet200AfterOne401AndArmEveryLaterRequest)
{
    struct Row {
        const char* name;
        const char* method;
        std::string user;
        bool protectedPassword;
    };
    // The rows with a realm name the same principal as plain alice; with a backslash the user
    // comes first and the realm after it.
    const Row rows[] = {
        {.name = "gss, plain user", .method = "gss", .user = "alice", .protectedPassword = false},
        {.name = "GSS in upper case", .method = "GSS", .user = "alice", .protectedPassword = false},
        {.name = "user@realm", .method = "gss", .user = std::string("alice@") + kRealm, .protectedPassword = false},
        {.name = "user\\realm", .method = "gss", .user = std::string("alice\\") + kRealm, .protectedPassword = false},
        {.name = "protected password", .method = "gss", .user = "alice", .protectedPassword = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WsManClient c = client(row.method, row.user,
                               row.protectedPassword ? platform::protectPassword(kPassword) : std::string(kPassword));
        c.passwordProtected = row.protectedPassword;
        const std::string first = send(c, "<a/>");
        EXPECT_EQ(c.lastError, kErrorNone) << c.errorText;
        ASSERT_EQ(c.responseStatus, 200) << first << "\nsee " << dir_.file("error.log");
        EXPECT_EQ(c.responseBuffer, "<ok/>");
        // A second attempt in the log shows that the first was turned down with 401 and the token
        // went out in answer to it.
        EXPECT_NE(first.find("[HTTP] attempt 2/5"), std::string::npos) << first;

        // Armed: the next request carries a fresh token from its first attempt.
        const std::string second = send(c, "<b/>");
        EXPECT_EQ(c.responseStatus, 200) << second;
        // No second attempt together with status 200 means that the first one was already
        // accepted.
        EXPECT_EQ(second.find("[HTTP] attempt 2/5"), std::string::npos) << second;
    }
}

TEST_F(NegotiatePeer, WithoutPasswordTheUsersOwnCacheIsUsed)
{
    const std::string cache = "FILE:" + dir_.file("alice.cc");
    dir_.write("password", std::string(kPassword) + "\n");
    // runProgram connects standard input to /dev/null, so a shell is needed to feed kinit the
    // password from the file.
    ASSERT_EQ(testing::runProgram({"sh", "-c", "kinit alice < " + dir_.file("password")}, dir_.file("kinit.log"),
                                  {"KRB5CCNAME=" + cache}),
              0);
    // This hides the missing cache named in SetUp. It ends with the test body, before the fixture
    // restores the outer value.
    ScopedEnv withCache("KRB5CCNAME", cache);
    WsManClient c = client("gss", "", "");
    send(c, "<a/>");
    EXPECT_EQ(c.lastError, kErrorNone) << c.errorText;
    EXPECT_EQ(c.responseStatus, 200);
}

TEST_F(NegotiatePeer, RefusedCredentialsLeaveTheExchangeWithNothingStored)
{
    struct Row {
        const char* name;
        std::string user;
        std::string password;
    };
    // The last row depends on SetUp pointing KRB5CCNAME at a file that does not exist; with a
    // usable cache an empty password could succeed, as in the test above.
    const Row rows[] = {
        {.name = "wrong password", .user = "alice", .password = "wrong"},
        {.name = "unknown user", .user = "mallory", .password = kPassword},
        {.name = "no password and no cache", .user = "alice", .password = ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WsManClient c = client("gss", row.user, row.password);
        try {
            // The request is sent without the send helper, whose capture of stderr would stay open
            // after an exception.
            c.transport->sendRequest(c, "<a/>");
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "AcquireCredentialsHandle failed");
        }
        // The client is new in each row, so status 0 and an empty body show that the failed call
        // stored no response.
        EXPECT_EQ(c.responseStatus, 0);
        EXPECT_TRUE(c.responseBuffer.empty());
    }
}

}  // namespace
}  // namespace pelk
