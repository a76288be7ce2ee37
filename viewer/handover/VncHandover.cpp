#include "viewer/handover/VncHandover.h"

#include "platform/ipc/SharedTextBlock.h"
#include "viewer/handover/LaunchValueChecks.h"
#include "redirection/ChildProcess.h"

#include <memory>
#include <system_error>

namespace lumikon {

namespace {

using platform::SharedTextBlock;

// The message server of the TVN path: the block with the password in it, or
// none when it could not be made (reported here).
std::unique_ptr<SharedTextBlock> createMessageServer(std::string_view text, HandoverLog& log)
{
    auto block = std::make_unique<SharedTextBlock>();
    if (block->failure() == SharedTextBlock::Failure::create) {
        log.error("Could not create file mapping object (" + std::to_string(block->errorCode()) + ").\n");
        return nullptr;
    }
    if (!block->isOpen()) {
        log.error("Could not map view of file (" + std::to_string(block->errorCode()) + ").\n");
        return nullptr;
    }
    block->write(text);
    log.info("Create message server successful.\n");
    return block;
}

std::string blockVariable(const SharedTextBlock& block)
{
    return std::string(kHandoverBlockVariable) + "=" + block.name();
}

// What the user can act on behind a failed start's error number.
std::string startFailure(const vantrel::ChildProcess& child)
{
    return ": " + child.arguments.front() + " could not be started: " + vantrel::launchFailureText(child);
}

}  // namespace

bool acceptTvnTarget(const std::string& ip, const std::string& port, HandoverLog& log)
{
    // The refused text itself is not repeated: it may hold line ends.
    if (!isHostValue(ip)) {
        log.error("Rejected host: not a host name or address\n");
        return false;
    }
    if (!isPortValue(port)) {
        log.error("Rejected port: not a number from 1 to 65535\n");
        return false;
    }
    return true;
}

int launchTvnViewer(const TvnSession& session, HandoverLog& log, const OutsideViewerPaths& paths,
                    vantrel::ProcessEnd* ended)
{
    if (!acceptTvnTarget(session.ip, session.port, log)) {
        return -1;
    }
    std::unique_ptr<SharedTextBlock> block = createMessageServer(session.password.reveal().substr(0, kTvnPasswordLimit), log);
    const std::string commandLine = " -host=" + session.ip + " -port=" + session.port;
    vantrel::ChildProcess child{{paths.tvnViewer, "-host=" + session.ip, "-port=" + session.port}};
    if (block != nullptr) {
        child.environmentAdditions.push_back(blockVariable(*block));
    }
    // A viewer that never started is reported as such; the block goes with it.
    if (vantrel::launchProcess(child) == -1) {
        log.error("TVN Viewer launch failed!!! with error " + std::to_string(child.launchError) +
                  startFailure(child));
        return -1;
    }
    log.info("Launching application: " + paths.tvnViewer + "\n");
    log.info("With arguments: " + commandLine + "\n");
    const vantrel::ProcessEnd end = vantrel::waitProcessEnd(child);
    if (ended != nullptr) {
        *ended = end;
    }
    // Our child has ended: nothing is left to stop, and no other viewer of
    // that name (another user's, another session's) is ours to end.
    block.reset();
    log.info("Delete message server successful.\n");
    return 0;
}

int launchBrindo(const std::string& connectionText, HandoverLog& log, const OutsideViewerPaths& paths,
                 vantrel::ProcessEnd* ended)
{
    SharedTextBlock block;
    if (!block.isOpen()) {
        log.error("ShellExecuteEx Failed! (" + std::to_string(block.errorCode()) + "): the hand-over block for " +
                  paths.brindo + " could not be made: " + std::generic_category().message(block.errorCode()));
        return -1;
    }
    block.write(connectionText);
    vantrel::ChildProcess child{{paths.brindo}};
    child.environmentAdditions.push_back(blockVariable(block));
    if (vantrel::launchProcess(child) == -1) {
        log.error("ShellExecuteEx Failed! (" + std::to_string(child.launchError) + ")" +
                  startFailure(child));
        return -1;
    }
    const vantrel::ProcessEnd end = vantrel::waitProcessEnd(child);
    if (ended != nullptr) {
        *ended = end;
    }
    return 0;
}

int dispatchLauncherArguments(const std::vector<std::string>& texts, HandoverLog& log, const OutsideViewerPaths& paths)
{
    if (texts.size() == 1) {
        launchBrindo(texts[0], log, paths);
        return 0;
    }
    if (texts.size() == 3) {
        log.info("IPAddress: " + texts[0] + ", AvailablePort: " + texts[1]);
        const TvnSession session{texts[0], texts[1], platform::Secret(std::string_view(texts[2]).substr(0, kTvnPasswordLimit))};
        launchTvnViewer(session, log, paths);
        return 0;
    }
    log.error("Invalid argument count: " + std::to_string(texts.size()));
    return 0;
}

}  // namespace lumikon
