// Any bytes as one of the installation's JSON configuration files, picked by
// the first byte: outsideViewers.json (where BrindoSetup and the viewer find
// the outside viewers), CertAuthConfig.json as vantrel and as the viewer read
// it, and tessilyConfig.json (folder redirection's HTTP port). Each reader
// must give its result or its refusal; none may throw to its caller, which
// does not expect it to.
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "commands/redirection/FileServerConfig.h"
#include "platform/certstore/CertificateStore.h"
#include "viewer/app/CertAuthConfig.h"
#include "viewer/handover/OutsideViewerPaths.h"
#include "wsman/certs/CertAuthConfig.h"

namespace {

namespace fs = std::filesystem;

// Set once in LLVMFuzzerInitialize and shared by the writer and the readers. The folder outlives a
// single input, so each input must write its file before reading it.
fs::path installation;

// Runs at normal exit, while the path object still exists; std::abort skips exit handlers, so a
// failed check leaves the folder and its last file behind.
void removeInstallation() { fs::remove_all(installation); }

void writeConfig(const char* name, const std::uint8_t* data, std::size_t size)
{
    // Truncating keeps the tail of a longer earlier input out of a shorter one.
    std::ofstream out(installation / "config" / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

void readOutsideViewers()
{
    const std::string programFolder = (installation / "bin").string();
    const lumikon::OutsideViewerPaths paths = lumikon::loadOutsideViewerPaths(programFolder);
    for (const std::string* path : {&paths.putty, &paths.legacyViewer, &paths.tvnViewer, &paths.brindo}) {
        // Whatever the file holds, even nothing, each of the four paths must come back non-empty.
        if (path->empty()) std::abort();
    }
}

void readConsoleTemplates()
{
    std::vector<std::string> templates;
    std::string error;
    pelk::loadCertAuthConfig(templates, error);
    // Exactly one of the two may be filled: no templates and no error gives true == true and
    // aborts, as does a template together with an error (false == false). More than three
    // templates also abort.
    if (templates.empty() == error.empty() || templates.size() > 3) std::abort();
}

void readViewerTemplates()
{
    const QString path = QString::fromStdString((installation / "config" / "CertAuthConfig.json").string());
    if (const std::optional<QStringList> names = lumikon::readTemplateNames(path)) {
        // No value counts as a refusal. A returned list must hold at least one name, and QString()
        // also matches names that are empty but not null.
        if (names->isEmpty() || names->contains(QString())) std::abort();
    }
}

void readHttpPort()
{
    std::string port;
    if (vantrel::readHttpPortFrom(installation / "config" / "tessilyConfig.json", port) && port.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // QCoreApplication keeps references to argc and argv, so they are static like the application
    // itself.
    static int argc = 1;
    static char name[] = "fuzz_config_files";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/dev/shm/fuzz-config-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    installation = folder;
    fs::create_directories(installation / "config");
    fs::create_directories(installation / "bin");
    platform::certstore::setInstallationRootForTesting(installation);
    std::atexit(removeInstallation);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    // A first byte of 6 gives 6 % 4 = 2, the viewer's reader. A one-byte input writes an empty
    // file.
    switch (data[0] % 4) {
    case 0:
        writeConfig("outsideViewers.json", data + 1, size - 1);
        readOutsideViewers();
        break;
    case 1:
        writeConfig("CertAuthConfig.json", data + 1, size - 1);
        readConsoleTemplates();
        break;
    case 2:
        writeConfig("CertAuthConfig.json", data + 1, size - 1);
        readViewerTemplates();
        break;
    default:
        writeConfig("tessilyConfig.json", data + 1, size - 1);
        readHttpPort();
        break;
    }
    return 0;
}
