// Any bytes as what another local program hands BrindoSetup and the TVN
// viewer: with an even first byte, the text a serving program writes into the
// password FIFO (read as each of BrindoSetup's tries reads it, then handed to
// the viewer through a shared-memory block and read back there); with an odd
// one, a shared-memory block of any size and content that the viewer is
// pointed at.
#include "platform/ipc/FifoText.h"
#include "platform/ipc/SharedTextBlock.h"
#include "viewer/handover/VncHandover.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

std::string fifoPath;
std::string blockName;

void removeNames()
{
    ::unlink(fifoPath.c_str());
    ::shm_unlink(blockName.c_str());
}

// The serving program: connects once the reader has opened (giving up after
// a while, as the reader does), writes it all and hangs up (the reader may
// have stopped reading by then).
void serve(std::string_view bytes)
{
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 20000; ++attempt) {
        fd = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (fd < 0) return;
    (void)!::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

void passwordThroughFifo(std::string_view bytes)
{
    std::thread server(serve, bytes);
    const platform::Secret password =
        platform::readFifoText(fifoPath, lumikon::kTvnPasswordLimit, std::chrono::milliseconds(1000));
    server.join();
    const std::string_view text = password.reveal();
    if (text.size() > lumikon::kTvnPasswordLimit || text.find('\0') != std::string_view::npos ||
        text != bytes.substr(0, text.size()))
        std::abort();
    platform::SharedTextBlock block;
    if (!block.isOpen()) std::abort();
    block.write(text);
    const std::optional<platform::Secret> handed = platform::readSharedTextBlock(block.name());
    if (!handed || handed->reveal() != text) std::abort();
}

void hostileBlock(std::string_view bytes)
{
    const int fd = ::shm_open(blockName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 || (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())))
        std::abort();
    ::close(fd);
    const std::optional<platform::Secret> text = platform::readSharedTextBlock(blockName);
    if (text && (text->reveal().size() > platform::SharedTextBlock::kTextLimit ||
                 text->reveal() != bytes.substr(0, text->reveal().size())))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::signal(SIGPIPE, SIG_IGN);
    fifoPath = "/tmp/fuzz-password-" + std::to_string(::getpid());
    blockName = "/fuzz-handover-" + std::to_string(::getpid());
    if (::mkfifo(fifoPath.c_str(), 0600) != 0) std::abort();
    std::atexit(removeNames);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        passwordThroughFifo(bytes);
    else
        hostileBlock(bytes);
    return 0;
}
