// The viewer's verdict on the command line a KVM start writes for it, had
// before the start changes anything: each value as the viewer judges it.
#include "redirection/LumikonCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// A whole relayed command line in which only the relay server, its port and the certificate file
// vary, so a refusal points to one of those three. The words -rk and -rca are given empty here,
// and the rows with a good server and port still expect no refusal: the certificate files may be
// empty, while an empty -r or -rp is refused.
std::vector<std::string> relayed(const std::string& server, const std::string& port, const std::string& certificate) {
    return {"-i", "/opt/v/certs/KVMSSHKey", "-u", "kvm", "-h", "10.0.0.5", "-r", server, "-rp", port,
            "-rc", certificate, "-rk", "", "-rca", ""};
}

TEST(LumikonCommandLine, ValuesAreJudgedAsTheViewerJudgesThem) {
    struct Row {
        const char* name;
        std::vector<std::string> words;
        // The whole text expected, compared exactly; empty means the words are accepted.
        std::string refusal;
    };
    // A port is judged as written, not as a lenient number parser would read it: 00443 passes,
    // while +443 and a 443 after a blank are refused. The refusal quotes the word unchanged, so
    // that blank shows as two spaces after "port". A leading dash turns a value into an option,
    // even one unknown here such as --p=22; for -h, an empty word and -p both give the host's own
    // message.
    const Row rows[] = {
        {"key mode", {"-i", "/k", "-u", "kvm", "-h", "kvm-01.example"}, ""},
        {"certificate mode", {"-u", "kvm", "-h", "h", "-kcert", "-certauthconfig", "/c/CertAuthConfig.json"}, ""},
        {"relayed, empty certificate files", relayed("relay.example", "443", ""), ""},
        {"relay port with leading zeros", relayed("relay.example", "00443", "/c.pem"), ""},
        {"relay port with a sign", relayed("relay.example", "+443", ""),
         "invalid port +443 (-rp takes a number from 1 to 65535)"},
        {"relay port with a blank", relayed("relay.example", " 443", ""),
         "invalid port  443 (-rp takes a number from 1 to 65535)"},
        {"relay port 0", relayed("relay.example", "0", ""), "invalid port 0 (-rp takes a number from 1 to 65535)"},
        {"relay port past the range", relayed("relay.example", "70000", ""),
         "invalid port 70000 (-rp takes a number from 1 to 65535)"},
        {"relay port empty", relayed("relay.example", "", ""), "no value given for -rp (it is empty)"},
        {"relay empty", relayed("", "443", ""), "no value given for -r (it is empty)"},
        {"certificate file named as an option", relayed("relay.example", "443", "-u"),
         "no value given for -rc (-u after it is an option)"},
        {"certificate file named as an option with a value", relayed("relay.example", "443", "--p=22"),
         "no value given for -rc (--p=22 after it is an option)"},
        // The real start would run as a check run and end without a session.
        {"certificate file named as the check option", relayed("relay.example", "443", "-check"),
         "no value given for -rc (-check after it is an option)"},
        {"host empty", {"-i", "/k", "-u", "kvm", "-h", ""}, "no host given (-h HOST)"},
        {"host that reads as an option", {"-i", "/k", "-u", "kvm", "-h", "-p"}, "no host given (-h HOST)"},
        {"key file empty", {"-i", "", "-u", "kvm", "-h", "h"}, "no value given for -i (it is empty)"},
        {"value left out at the end", {"-h", "h", "-u"}, "no value given for -u (it is the last word)"},
    };
    for (const Row& row : rows) {
        // Names the row in a failure, since the rows share one assertion.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lumikonWordsRefusal(row.words), row.refusal);
    }
}

}  // namespace
}  // namespace vantrel
