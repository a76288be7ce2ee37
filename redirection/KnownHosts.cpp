#include "redirection/KnownHosts.h"

#include "core/InstallationPaths.h"

#include <cstdlib>
#include <memory>

#include <openssl/evp.h>

namespace vantrel {

namespace {

struct KnownHostsDeleter {
    void operator()(LIBSSH2_KNOWNHOSTS* hosts) const { libssh2_knownhost_free(hosts); }
};
using KnownHostsHandle = std::unique_ptr<LIBSSH2_KNOWNHOSTS, KnownHostsDeleter>;

int knownHostKeyType(int hostKeyType)
{
    switch (hostKeyType) {
    case LIBSSH2_HOSTKEY_TYPE_RSA: return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
    case LIBSSH2_HOSTKEY_TYPE_DSS: return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
    case LIBSSH2_HOSTKEY_TYPE_ED25519: return LIBSSH2_KNOWNHOST_KEY_ED25519;
    default: return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    }
}

const char* hostKeyTypeName(int hostKeyType)
{
    switch (hostKeyType) {
    case LIBSSH2_HOSTKEY_TYPE_RSA: return "ssh-rsa";
    case LIBSSH2_HOSTKEY_TYPE_DSS: return "ssh-dss";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return "ecdsa-sha2-nistp256";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return "ecdsa-sha2-nistp384";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return "ecdsa-sha2-nistp521";
    case LIBSSH2_HOSTKEY_TYPE_ED25519: return "ssh-ed25519";
    default: return "unknown";
    }
}

// "SHA256:" and the unpadded base64 of the key's hash, as ssh-keygen -l shows it.
std::string fingerprint(LIBSSH2_SESSION* session)
{
    const char* hash = libssh2_hostkey_hash(session, LIBSSH2_HOSTKEY_HASH_SHA256);
    if (hash == nullptr) {
        return "fingerprint unknown";
    }
    unsigned char text[64] = {};
    const int length = EVP_EncodeBlock(text, reinterpret_cast<const unsigned char*>(hash), 32);
    std::string encoded(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    while (!encoded.empty() && encoded.back() == '=') {
        encoded.pop_back();
    }
    return "SHA256:" + encoded;
}

std::string fileList(const std::vector<std::filesystem::path>& files)
{
    std::string list;
    for (const auto& file : files) {
        list += (list.empty() ? "" : " or ") + file.string();
    }
    return list.empty() ? std::string("a known-hosts file") : list;
}

}  // namespace

std::vector<std::filesystem::path> knownHostsFiles()
{
    std::vector<std::filesystem::path> files;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        files.push_back(std::filesystem::path(home) / ".ssh" / "known_hosts");
    }
    files.push_back(getExecutableFolder().parent_path() / "config" / "known_hosts");
    return files;
}

std::string knownHostName(const std::string& host, std::uint16_t port)
{
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

HostKeyCheck checkHostKey(LIBSSH2_SESSION* session, const std::string& host, std::uint16_t port,
                          const std::vector<std::filesystem::path>& files)
{
    std::size_t keyLength = 0;
    int keyType = LIBSSH2_HOSTKEY_TYPE_UNKNOWN;
    const char* key = libssh2_session_hostkey(session, &keyLength, &keyType);
    const std::string name = knownHostName(host, port);
    if (key == nullptr) {
        return {false, "host key verification failed: " + name + " offered no host key"};
    }
    KnownHostsHandle hosts(libssh2_knownhost_init(session));
    if (!hosts) {
        return {false, "host key verification failed: cannot read known hosts"};
    }
    for (const auto& file : files) {
        // A missing or unreadable file lists nothing.
        libssh2_knownhost_readfile(hosts.get(), file.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
    }
    const int typeMask = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | knownHostKeyType(keyType);
    libssh2_knownhost* entry = nullptr;
    const int found = libssh2_knownhost_checkp(hosts.get(), host.c_str(), port, key, keyLength, typeMask, &entry);
    const std::string shown = std::string(hostKeyTypeName(keyType)) + " " + fingerprint(session);
    switch (found) {
    case LIBSSH2_KNOWNHOST_CHECK_MATCH:
        return {true, {}};
    case LIBSSH2_KNOWNHOST_CHECK_MISMATCH:
        return {false, "host key verification failed: the host key of " + name + " (" + shown +
                           ") differs from the key listed for it in " + fileList(files) +
                           "; the server may be an impostor, or its key was changed"};
    case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND:
        return {false, "host key verification failed: the host key of " + name + " (" + shown +
                           ") is unknown; add it to " + fileList(files) + " after checking its fingerprint"};
    default:
        return {false, "host key verification failed: the known hosts of " + name + " could not be checked"};
    }
}

}  // namespace vantrel
