// Test helpers: outside programs started as loopback peers and stopped after,
// free loopback ports, temporary folders and certificates made with openssl.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platformtest {

// A fresh folder under the test's temporary directory.
std::filesystem::path makeTempFolder(const std::string& name);
// True when `program` is found on PATH.
bool haveProgram(const std::string& program);
// Runs a shell command; its exit status.
int runShell(const std::string& command);
std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);

std::uint16_t freeLoopbackPort();
bool waitForPort(std::uint16_t port, int milliseconds);

// A started program, stopped (SIGTERM, then reaped) when the object goes.
class PeerProcess {
public:
    PeerProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Certificates made with the openssl command (EC P-256 keys, 30 days).
struct CertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};
// A self-signed CA named `name` in `folder`.
CertificateFiles makeCa(const std::filesystem::path& folder, const std::string& name);
struct CertificateOptions {
    // Lines of the openssl extension section of the certificate; further
    // sections (for ASN1 sequences) may follow after a "[name]" line.
    std::string extensions{};
    // The serial number in hexadecimal digits as the certificate carries it; empty: a fresh one.
    std::string serialHex{};
    // Validity in openssl's YYYYMMDDHHMMSSZ form; empty: from now for 30 days.
    std::string notBefore{};
    std::string notAfter{};
    // The key: openssl req's -newkey argument; empty: an EC P-256 key.
    std::string newKey{};
};
// A certificate named `name` (its common name too) signed by `ca`.
CertificateFiles makeCertificate(const std::filesystem::path& folder, const std::string& name,
                                 const CertificateFiles& ca, const CertificateOptions& options = {});
// The openssl YYYYMMDDHHMMSSZ form of now plus `days` (negative: in the past).
std::string opensslDate(int days);

}  // namespace platformtest
