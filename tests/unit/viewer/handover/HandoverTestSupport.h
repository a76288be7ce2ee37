// What the hand-over tests share: a log that keeps its lines, a folder of the
// test's own, and a recording stand-in viewer (a script that writes its
// arguments, the block's name and the block's bytes to a file).
#pragma once

#include "viewer/handover/HandoverLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace lumikon::test {

struct HandoverLine {
    bool isError;
    std::string text;
};

class RecordingHandoverLog : public HandoverLog {
public:
    void info(std::string_view text) override { lines.push_back({false, std::string(text)}); }
    void error(std::string_view text) override { lines.push_back({true, std::string(text)}); }
    std::string all() const {
        std::string joined;
        for (const HandoverLine& line : lines) joined += line.text;
        return joined;
    }
    std::vector<HandoverLine> lines;
};

class HandoverFolder {
public:
    HandoverFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "handover-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~HandoverFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    HandoverFolder(const HandoverFolder&) = delete;
    HandoverFolder& operator=(const HandoverFolder&) = delete;

    std::filesystem::path path;
};

// A viewer stand-in at `program` that records into `record`: one line per
// argument, then "block=NAME", then the block's bytes as the viewer sees them
// through /dev/shm, then exits with `exitCode`.
inline void writeRecordingViewer(const std::filesystem::path& program, const std::filesystem::path& record,
                                 int exitCode = 0) {
    std::ofstream script(program);
    script << "#!/bin/sh\n"
           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << "'\n"
           << "printf 'block=%s\\n' \"$VANTREL_HANDOVER_BLOCK\" >> '" << record.string() << "'\n"
           << "[ -n \"$VANTREL_HANDOVER_BLOCK\" ] && cat \"/dev/shm$VANTREL_HANDOVER_BLOCK\" >> '" << record.string()
           << "'\n"
           << "exit " << exitCode << "\n";
    script.close();
    ::chmod(program.c_str(), 0700);
}

struct ViewerRecord {
    bool ran = false;
    std::vector<std::string> arguments;
    std::string blockName;
    std::string blockBytes;  // all of them, NULs included
};

inline ViewerRecord readViewerRecord(const std::filesystem::path& record) {
    ViewerRecord result;
    std::ifstream in(record, std::ios::binary);
    if (!in) return result;
    result.ran = true;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("block=", 0) == 0) {
            result.blockName = line.substr(6);
            std::ostringstream rest;
            rest << in.rdbuf();
            result.blockBytes = rest.str();
            break;
        }
        result.arguments.push_back(line);
    }
    return result;
}

// The block's text as a viewer reads it: up to the first NUL.
inline std::string blockText(const ViewerRecord& record) {
    return record.blockBytes.substr(0, record.blockBytes.find('\0'));
}

}  // namespace lumikon::test
