/*
 * Fills the class-keys table from up to two text files, then initialises the XML library. The file
 * named by the environment is read first and the caller's second; entries already present are not
 * replaced, so the first file wins. Each file is read under the exclusive lock, so readers never
 * see one half loaded.
 */
#include "wsman/ClassKeysFile.h"

#include "wsman/ClassKeys.h"
#include "wsman/PelkError.h"
#include "wsman/soap/XmlNode.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

namespace pelk {

namespace {

constexpr int kFileNotFound = 24;
constexpr std::size_t kMaxPath = 260;

// Empty pieces are kept: "a,,b" gives "a", "" and "b".
std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t found = text.find(delimiter, start);
        parts.push_back(text.substr(start, found == std::string::npos ? std::string::npos : found - start));
        if (found == std::string::npos) return parts;
        start = found + 1;
    }
}

std::string withoutBlanks(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c != ' ' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

void loadNamedFile(const std::string& path) {
    std::ifstream file(path);
    if (file) loadClassKeysFile(file);
}

}  // namespace

void loadClassKeysFile(std::istream& in) {
    std::unique_lock lock(classKeysLock);
    std::string line;
    while (std::getline(in, line)) {
        line = withoutBlanks(line);
        if (line.empty()) continue;
        std::vector<std::string> parts = split(line, ':');
        if (parts.size() < 2) continue;
        // Text after a second colon is ignored: "A:k1,k2:x" lists k1 and k2 for A.
        classKeysTable.emplace(parts[0], split(parts[1], ','));
    }
}

int loadCIMClassKeys(const std::string& fileName) {
    const char* fromEnvironment = std::getenv("CIM_CLASS_KEYS_FILE");
    if (fromEnvironment != nullptr) {
        std::string path = fromEnvironment;
        // A path of 259 characters passes and one of 260 does not.
        if (path.size() < kMaxPath && path.find("..") == std::string::npos) loadNamedFile(path);
    }
    if (!fileName.empty()) {
        std::ifstream file(fileName);
        if (!file) throw EPELKError(kFileNotFound, "Unable to open CIM Class Key file : " + fileName);
        loadClassKeysFile(file);
    }
    // No reply may make the parser load an external entity.
    xml::initXmlLibrary();
    return 0;
}

}  // namespace pelk
