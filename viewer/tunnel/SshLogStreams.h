// The viewer's two log streams of its SSH code: every flushed line becomes one
// record of the viewer's log, info or error. Made on first use, never
// destroyed; one thread at a time writes a stream (the tunnel's thread).
#pragma once

#include <ostream>
#include <sstream>
#include <string>

namespace lumikon {

std::ostream& sshInfoStream();
std::ostream& sshErrorStream();

// The buffer behind one stream; level 0 writes info records, 1 error records.
class SshLogBuffer : public std::stringbuf {
public:
    static constexpr std::size_t kRecordLimit = 1023;

    explicit SshLogBuffer(int level) : level_(level) {}

protected:
    int sync() override;

private:
    void writeRecord(const std::string& text) const;

    int level_;
};

}  // namespace lumikon
