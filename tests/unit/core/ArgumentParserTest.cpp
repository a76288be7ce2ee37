/*
 * Feeds command lines to parseArguments and checks the return value, the filled option record, the
 * leftover command words and the printed text. The helper parse() makes the call between two
 * stream captures and hands the outcome back in one struct. Refused lines give -1 and are compared
 * by their whole message; accepted ones give 0, or 1 for the version command. Verbose level and
 * log file path belong to the process, so the test that changes them resets them at its end. The
 * password word finder works on the bare words and is tested without the parser.
 */
#include "core/ArgumentParser.h"

#include "core/CommandContext.h"
#include "platform/VerboseSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vantrel {
namespace {

using Words = std::vector<std::string>;

// The two texts hold what was written during the call, so comparing them for equality also catches
// an extra line. The result has no value until parse() sets it.
struct Parsed {
    int result;
    CCmdOption record;
    Words words;
    std::string err;
    std::string out;
};

// Starts from a default record, so no option carries over from an earlier call. Both captures have
// to end before the next call, because GoogleTest allows one capture per stream at a time.
Parsed parse(const Words& args) {
    Parsed parsed;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    parsed.result = parseArguments(args, parsed.record, parsed.words);
    parsed.out = testing::internal::GetCapturedStdout();
    parsed.err = testing::internal::GetCapturedStderr();
    return parsed;
}

TEST(ArgumentParser, RefusedOptionsGiveTheirMessage) {
    struct Row {
        Words args;
        std::string err;
    };
    // Rows that look alike take different paths. A lone port 70000 is called invalid, while the
    // same number in a listener list is out of range. In the list 623,000664 the second entry is
    // refused although its value, 664, is a valid port, so the leading zeros alone decide it.
    // Three good ports still fail when the command is enumerate. The timeouts 0 and 3601 lie just
    // outside the range on either side. In the second row the word after -h starts with a dash and
    // is not taken as the host.
    const Row rows[] = {
        {{"-h"}, "Error: Host name needs to follow -h\n"},
        {{"-h", "-u", "admin", "enumerate"}, "Error: Host name needs to follow -h\n"},
        {{"-z", "x"}, "Error: Invalid option -z\n"},
        {{"-h", "x", "-p", "70000", "enumerate"}, "Error: Invalid port number 70000\n"},
        {{"-h", "x", "-p", "abc", "enumerate"}, "Error: Invalid port number abc\n"},
        {{"-h", "x", "-p", "66a", "enumerate"}, "Error: Invalid port number 66a\n"},
        {{"-h", "x", "-p", "623,0", "discover"}, "Error: Port number out of range (1-65535): 0\n"},
        {{"-h", "x", "-p", "623,x1", "discover"}, "Error: Invalid port number x1\n"},
        {{"-h", "x", "-p", "000022", "enumerate"}, "Error: Invalid port number 000022\n"},
        {{"-h", "x", "-p", "623,000664", "discover"}, "Error: Port number out of range (1-65535): 000664\n"},
        {{"-h", "x", "-p", "623,664,8889", "enumerate"},
         "Error: Multiple Ports are specified, multiple ports are applicable only to discovery command\n"},
        {{"-h", "x", "-T", "0", "enumerate"}, "Error: Invalid timeout (must be 1-3600 seconds): 0\n"},
        {{"-h", "x", "-T", "3601", "enumerate"}, "Error: Invalid timeout (must be 1-3600 seconds): 3601\n"},
        {{"-h", "x", "-T", "12s", "enumerate"}, "Error: Invalid timeout (must be 1-3600 seconds): 12s\n"},
        {{"-v", "x1", "version"}, "Error: Invalid verbose number x1\n"},
        {{"-S", "ftp", "version"}, "Error: Invalid scheme\n"},
        {{"-S", "http,ftp", "version"}, "Error: Invalid scheme\n"},
        {{"-l", "http:8080", "listenevents"},
         "Error: Ports for both http and https need to be provided separated by a comma. Example: vantrel -l "
         "http:8080,https:8081 listenevents\n"},
        {{"-l", "http:8080,ftp:21", "listenevents"}, "Error: Invalid scheme ftp\n"},
        {{"-l", "http:8080,https:70000", "listenevents"}, "Error: Port number out of range (1-65535): 70000\n"},
        {{"-l", "http:8080,https:0008081", "listenevents"},
         "Error: Port number out of range (1-65535): 0008081\n"},
        {{"-cert", "/nonexistent/c.pem", "version"},
         "Error: Certificate file not found: /nonexistent/c.pem\nVerify the file path is correct and the file is "
         "accessible.\n"},
        {{"-key", "/nonexistent/k.pem", "version"},
         "Error: Key file not found: /nonexistent/k.pem\nVerify the file path is correct and the file is "
         "accessible.\n"},
        {{"-r", "relay", "-x", "socks5://p", "version"},
         "Error: -r (cloud relay) and -x (proxy) cannot be specified together\n"},
        {{"-serial", "01", "-oid", "1.2", "version"},
         "Error: Specify either -oid or -sn (certificate serial number), not both\n"},
        {{"-t", "nosuchtarget[1]", "help"}, "Error: Invalid target 'nosuchtarget[1]'\n"},
        {{"enumerate", "processor"}, "Error: Host name not specified for command enumerate\n"},
        {{"-s", "10.0.0.1", "-e", "10.0.0.9"}, "Error: Command syntax incomplete\n"},
        {{"discover"}, "Start IP address not specified\n"},
        {{"-s", "10.0.0.1", "discover"}, "Error: End IP address not specified\n"},
        {{"-h", "x", "-s", "10.0.0.1", "discover"}, "Error: Invalid options\n"},
    };
    for (const Row& row : rows) {
        // The size check is for the rows with a single word, such as discover, where reading
        // args[1] would run past the end.
        SCOPED_TRACE(row.args.front() + " " + (row.args.size() > 1 ? row.args[1] : ""));
        Parsed parsed = parse(row.args);
        EXPECT_EQ(parsed.result, -1);
        EXPECT_EQ(parsed.err, row.err);
    }
}

TEST(ArgumentParser, AcceptedOptionsFillTheRecord) {
    // The line holds -x twice: the first stands before the command and takes the proxy address,
    // the second comes after enumerate and stays a command word. The timeout 3600 is the upper
    // limit and must still pass.
    Parsed p = parse({"-h", "host", "-u", "admin", "-P", "pw", "-a", "gss", "-p", "0", "-S", "http", "-T", "3600",
                      "-t", "computersystem[0]/processor[2]", "-C", "-c", "ca.pem", "-x", "socks5://127.0.0.1:1080",
                      "-encrypt", "-heartbeat", "enumerate", "-x", "processor"});
    ASSERT_EQ(p.result, 0) << p.err;
    EXPECT_EQ(p.record.host, "host");
    EXPECT_TRUE(p.record.hostGiven);
    EXPECT_EQ(p.record.user, "admin");
    // The line also has -encrypt, which sets its own flag further down and leaves the password
    // text as typed.
    EXPECT_EQ(p.record.password.reveal(), "pw");
    EXPECT_EQ(p.record.authType, "gss");
    EXPECT_EQ(p.record.port, "0") << "the single-port path accepts 0";
    EXPECT_EQ(p.record.scheme, "http");
    EXPECT_EQ(p.record.timeout, 3600);
    // The target path is split at the slash, and the order of its parts is kept.
    EXPECT_EQ(p.record.targets, (Words{"computersystem[0]", "processor[2]"}));
    EXPECT_TRUE(p.record.skipCertificateCheck);
    EXPECT_EQ(p.record.certificateFile, "ca.pem");
    EXPECT_TRUE(p.record.passwordEncrypted);
    EXPECT_TRUE(p.record.heartbeat);
    EXPECT_EQ(p.words, (Words{"enumerate", "-x", "processor"})) << "options end at the first command word";
}

TEST(ArgumentParser, ListValues) {
    Parsed ports = parse({"-p", "623, 664,8889", "discover", "-s", "1.2.3.4"});
    EXPECT_EQ(ports.record.ports, (Words{"623", "664", "8889"}));
    EXPECT_TRUE(ports.record.multiplePorts);
    // A list leaves the single port alone: 664 is the default of a fresh record, not the list's
    // second entry.
    EXPECT_EQ(ports.record.port, "664");

    Parsed listen = parse({"-l", "http:8080, https:8081", "listenevents"});
    ASSERT_EQ(listen.result, 0) << listen.err;
    EXPECT_EQ(listen.record.httpListenPort, "8080");
    EXPECT_EQ(listen.record.httpsListenPort, "8081");
    EXPECT_TRUE(listen.record.listenPortsGiven);

    // Spaces inside an unquoted value are dropped, so "4.5 .6" becomes 4.5.6, and the trailing
    // comma adds no empty entry. A second -oid appends to the list. Quotes are removed but protect
    // the space in "7 8".
    Parsed oids = parse({"-oid", "1.2.3, 4.5 .6,", "-oid", "\"7 8\"", "version"});
    EXPECT_EQ(oids.record.certOids, (Words{"1.2.3", "4.5.6", "7 8"}));

    Parsed schemes = parse({"-S", "http,https", "discover", "-h", "x"});
    EXPECT_EQ(schemes.record.schemes, (Words{"http", "https"}));
    EXPECT_TRUE(schemes.record.multipleSchemes);
}

TEST(ArgumentParser, CertStoreAuth) {
    // Certificate store authentication wins over -C: the check stays on although -C comes first on
    // the line.
    Parsed alone = parse({"-C", "-a", "cert", "version"});
    ASSERT_EQ(alone.result, 1);
    EXPECT_TRUE(alone.record.certStoreAuth);
    EXPECT_FALSE(alone.record.skipCertificateCheck);

    std::string cert = testing::TempDir() + "/client.pem";
    // The file has to exist, or -cert would be refused as not found and the clash with -a cert
    // would not be reported. The temporary stream closes at the end of this statement, before the
    // parser looks.
    std::ofstream(cert) << "x";
    Parsed both = parse({"-a", "cert", "-cert", cert, "version"});
    EXPECT_EQ(both.result, -1);
    EXPECT_EQ(both.err, "Error: -a cert (Cert Store Auth) and -cert/-key (Mutual TLS) cannot be specified together\n");
}

TEST(ArgumentParser, HostRequirementAndVersion) {
    // None of these lines names a host, and the last has no words at all. The loop asks just that
    // they are not refused, whether the result is 0 or 1.
    for (const Words& args : {Words{"help"}, Words{"processor", "help"}, Words{"shell"}, Words{}}) {
        EXPECT_NE(parse(args).result, -1);
    }
    Parsed version = parse({"version"});
    EXPECT_EQ(version.result, 1);
    EXPECT_EQ(version.out, "Vantrel v9.0.0.724\n");
    EXPECT_EQ(parse({"-r", "relay", "discover"}).result, 0) << "the relay's device list needs no range";
    EXPECT_EQ(parse({"-s", "1.1.1.1", "-e", "1.1.1.2", "discover"}).result, 0);
    EXPECT_EQ(parse({"discover", "help"}).result, 0) << "asking for help needs no range";
}

TEST(ArgumentParser, VerboseLevelAndDebugFile) {
    Parsed verbose = parse({"-v", "7", "version"});
    EXPECT_EQ(verbose.result, 1);
    EXPECT_EQ(verboseLevel.load(), 7);
    EXPECT_TRUE(verbose.record.verbose);
    // Put back, or later tests in this process would run at level 7.
    verboseLevel = 0;

    std::string file = testing::TempDir() + "/wsman-debug.log";
    // Gives the parser an old log to remove; without it the check that the file is gone would pass
    // even if -o did nothing.
    std::ofstream(file) << "old run";
    EXPECT_EQ(parse({"-o", file, "version"}).result, 1);
    EXPECT_FALSE(std::filesystem::exists(file)) << "-o starts a fresh file";
    EXPECT_EQ(getLogFilePath(), file);

    // Only a file is removed: a folder under the name is refused and kept.
    std::string folder = testing::TempDir() + "/wsman-debug-folder";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(parse({"-o", folder, "version"}).result, -1);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::remove(folder);
    setLogFilePath("");
}

// The program's start overwrites these words in its argument vector before
// it parses or reads anything: the value of the -P option, wherever it stands
// (past a refused option with a value word too), and the command words that
// carry a password; also where parsing would stop before reaching them.
TEST(ArgumentParser, FindsThePasswordWordsWithoutParsing) {
    struct Row {
        const char* name;
        Words args;
        // Indexes into args, counted from 0 and in rising order; an empty list means there is
        // nothing to overwrite.
        std::vector<std::size_t> positions;
    };
    // For "user add bob pw" after four option words, the password is word 7. The row with -P on
    // both sides of the command gives 1 and 6. Where -P is followed by -u there is no position,
    // because a word starting with a dash is not taken as the value.
    const Row rows[] = {
        {"after other options", {"-h", "x", "-u", "a", "-P", "pw", "enumerate"}, {5}},
        {"first, and -P among the command words too", {"-P", "pw", "-h", "x", "user", "-P", "y"}, {1, 6}},
        {"also when a later option is refused", {"-P", "pw", "-T", "0", "-h", "x", "enumerate"}, {1}},
        {"after a refused option", {"-bogus", "-P", "pw", "enumerate"}, {2}},
        {"after a refused option with a value word", {"-hh", "x", "-u", "a", "-P", "pw", "enumerate"}, {5}},
        {"after JSON input on standard input", {"-jdo", "-P", "pw"}, {2}},
        {"after a JSON input file and its output file", {"-ji", "in.json", "-jo", "out.json", "-P", "pw"}, {5}},
        {"no value", {"-h", "x", "-P", "-u", "a", "enumerate"}, {}},
        {"no -P", {"-h", "x", "enumerate"}, {}},
        {"user add", {"-h", "x", "-t", "computersystem[0]", "user", "add", "bob", "pw"}, {7}},
        {"changepassword after -P", {"-h", "x", "-P", "pw", "-t", "user[1]", "changepassword", "new"}, {3, 7}},
        {"wipedisk", {"-h", "x", "-t", "diskinfo[1]", "wipedisk", "enable", "pw"}, {6}},
        {"password word missing", {"-h", "x", "-t", "user[1]", "changepassword"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(passwordWordPositions(row.args), row.positions);
    }
}

}  // namespace
}  // namespace vantrel
