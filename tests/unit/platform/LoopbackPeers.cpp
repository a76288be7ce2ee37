/*
 * Runs outside programs for tests through two roads: short commands go through a shell and report
 * an exit status, while a long-running peer is spawned directly and bound to an object's lifetime.
 * A test typically takes a port, starts a peer on it and waits until it accepts connections before
 * talking to it. The certificate helpers write their inputs as files, build one shell command from
 * them and record a test failure if it exits non-zero, but still return the paths.
 */
#include "LoopbackPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace platformtest {
namespace {

// The path must hold no single quote itself, since nothing is escaped.
std::string quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The process id fills the upper digits and the counter the lower ones, so parallel test processes
// get different serials. Process 1234 (0x4D2) starts at 4D21000, seven digits, and returns
// "04D21000": openssl reads serials as whole bytes.
std::string freshSerial() {
    static std::atomic<unsigned> counter{0x1000};
    std::ostringstream text;
    text << std::hex << std::uppercase << (counter++ + static_cast<unsigned>(::getpid()) * 0x10000u);
    std::string digits = text.str();
    return digits.size() % 2 ? "0" + digits : digits;
}

}  // namespace

std::filesystem::path makeTempFolder(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                   (name + "-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id left; a second call with the same name in
    // one process also empties the first folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

bool haveProgram(const std::string& program) {
    return runShell("command -v " + program + " >/dev/null 2>&1") == 0;
}

int runShell(const std::string& command) {
    int status = std::system(command.c_str());
    // A command ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const std::filesystem::path& file) {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so a program started next sees the
    // whole text.
    std::ofstream(file, std::ios::binary) << text;
}

std::uint16_t freeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    std::uint16_t port = 0;
    // Port 0 in the zeroed address lets the kernel choose; getsockname then tells which. On
    // failure the result stays 0. Nothing reserves the port once the socket is closed.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool waitForPort(std::uint16_t port, int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        // Each try needs a new socket, as one whose connect failed cannot be relied on for
        // another.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (open) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

PeerProcess::PeerProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Must follow the open above: stderr copies descriptor 1, which by then is the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The null entry ends the argument list, and argv must name at least the program. A failed
    // spawn leaves pid_ unspecified, hence the reset that started() relies on.
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

PeerProcess::~PeerProcess() {
    // kill with 0 or -1 would signal a whole group of processes, not one child.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

CertificateFiles makeCa(const std::filesystem::path& folder, const std::string& name) {
    CertificateFiles ca{folder / (name + ".pem"), folder / (name + ".key")};
    std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30"
                          " -subj '/CN=" + name + "' -keyout " + quote(ca.key) + " -out " + quote(ca.certificate) +
                          " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
                          " 2>/dev/null";
    EXPECT_EQ(runShell(command), 0) << command;
    return ca;
}

std::string opensslDate(int days) {
    std::time_t when = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm parts{};
    // UTC, to match the Z suffix.
    gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &parts);
    return text;
}

CertificateFiles makeCertificate(const std::filesystem::path& folder, const std::string& name,
                                 const CertificateFiles& ca, const CertificateOptions& options) {
    CertificateFiles files{folder / (name + ".pem"), folder / (name + ".key")};
    // A private database and serial file per certificate keep issues from the same CA independent.
    std::filesystem::path work = folder / (name + ".ca");
    std::filesystem::create_directories(work);
    writeText(work / "index.txt", "");
    writeText(work / "serial", (options.serialHex.empty() ? freshSerial() : options.serialHex) + "\n");
    writeText(work / "ca.cnf",
              "[ca]\ndefault_ca = local\n[local]\ndatabase = " + (work / "index.txt").string() +
                  "\nnew_certs_dir = " + work.string() + "\nserial = " + (work / "serial").string() +
                  "\ndefault_md = sha256\npolicy = any\nunique_subject = no\n[any]\ncommonName = supplied\n");
    writeText(work / "ext.cnf", "[leaf]\n" + options.extensions + "\n");
    // Setting notBefore requires notAfter too; notAfter alone is ignored.
    std::string dates = options.notBefore.empty() ? " -days 30"
                                                  : " -startdate " + options.notBefore + " -enddate " + options.notAfter;
    std::string key = options.newKey.empty() ? "ec -pkeyopt ec_paramgen_curve:prime256v1" : options.newKey;
    // Signing runs only if the key and request were made.
    std::string command =
        "openssl req -newkey " + key + " -nodes -subj '/CN=" + name + "' -keyout " +
        quote(files.key) + " -out " + quote(work / "req.csr") + " 2>/dev/null && openssl ca -batch -notext -config " +
        quote(work / "ca.cnf") + " -cert " + quote(ca.certificate) + " -keyfile " + quote(ca.key) + " -in " +
        quote(work / "req.csr") + " -out " + quote(files.certificate) + " -extfile " + quote(work / "ext.cnf") +
        " -extensions leaf" + dates + " >/dev/null 2>&1";
    EXPECT_EQ(runShell(command), 0) << command;
    return files;
}

}  // namespace platformtest
