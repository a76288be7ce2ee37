#include "viewer/tunnel/SshLogStreams.h"

#include "viewer/log/Logger.h"

namespace lumikon {

int SshLogBuffer::sync()
{
    std::string text = str();
    if (text.empty()) {
        return 0;
    }
    str(std::string());
    // One final line feed; or a final carriage return and one more line end
    // before it.
    if (text.back() == '\n') {
        text.pop_back();
    } else if (text.back() == '\r') {
        text.pop_back();
        if (text.empty()) {
            return 0;
        }
        if (text.back() == '\r' || text.back() == '\n') {
            text.pop_back();
        }
    }
    // Library traces can run long: a long text goes out as several records
    // rather than losing its end.
    std::size_t offset = 0;
    do {
        writeRecord(text.substr(offset, kRecordLimit));
        offset += kRecordLimit;
    } while (offset < text.size());
    return 0;
}

void SshLogBuffer::writeRecord(const std::string& text) const
{
    if (level_ == 0) {
        CLogger::instance().info(kApplicationName, text);
    } else {
        CLogger::instance().error(kApplicationName, text);
    }
}

namespace {

struct SshLogStream {
    explicit SshLogStream(int level) : buffer(level), stream(&buffer) {}
    SshLogBuffer buffer;
    std::ostream stream;
};

}  // namespace

std::ostream& sshInfoStream()
{
    static auto* stream = new SshLogStream(0);
    return stream->stream;
}

std::ostream& sshErrorStream()
{
    static auto* stream = new SshLogStream(1);
    return stream->stream;
}

}  // namespace lumikon
