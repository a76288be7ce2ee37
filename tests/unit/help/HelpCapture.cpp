// Capture of the help streams and set-up of the command context for tests.
#include "HelpCapture.h"

#include "core/CommandContext.h"
#include "core/TargetVocabulary.h"
#include "help/Help.h"

#include <iostream>

namespace vantrel::testing {
namespace {

// Lends a stream another buffer for the length of a scope, which captureHelp uses on std::cout and
// std::cerr while an action runs. The other functions prepare and clear the shared CommandContext
// and choose the help call. routeHelp hands doHelp a position and not the words, so setContext has
// to run first with the same words.
class StreamRedirect {
public:
    StreamRedirect(std::ostream& stream, std::streambuf* target) : stream_(stream), saved_(stream.rdbuf(target)) {}
    ~StreamRedirect() { stream_.rdbuf(saved_); }
    StreamRedirect(const StreamRedirect&) = delete;
    StreamRedirect& operator=(const StreamRedirect&) = delete;

private:
    std::ostream& stream_;
    std::streambuf* saved_;
};

}  // namespace

HelpOutput captureHelp(const std::function<void()>& action) {
    std::ostringstream out;
    std::ostringstream err;
    {
        // The inner scope restores both streams before the strings are read, and also when
        // `action` throws, so neither stream is left pointing at a destroyed buffer.
        StreamRedirect outRedirect(std::cout, out.rdbuf());
        StreamRedirect errRedirect(std::cerr, err.rdbuf());
        action();
    }
    return {out.str(), err.str()};
}

void setContext(const std::vector<std::string>& words, const std::string& targetPath, bool shell) {
    CCmdOption options;
    if (!targetPath.empty()) {
        options.targetGiven = true;
        options.targetPath = targetPath;
        options.targets = splitTargetPath(targetPath);
    }
    auto& context = CommandContext::instance();
    context.initialize(options, words);
    context.shellMode = shell;
}

void resetContext() {
    auto& context = CommandContext::instance();
    context.reset();
    context.shellMode = false;
}

int routeHelp(const std::vector<std::string>& words) {
    if (words.empty()) {
        printUsage();
        return 0;
    }
    // The last word is tested first, so a lone "help" gives position 0, while "help" followed by
    // another word gives 1.
    if (words.back() == "help") {
        return doHelp(0);
    }
    if (words.front() == "help") {
        return doHelp(1);
    }
    return 0;
}

}  // namespace vantrel::testing
