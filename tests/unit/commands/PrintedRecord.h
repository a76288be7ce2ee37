// The text a record prints, with the command context its printer reads set up
// for the given verbose level and torn down again.
#pragma once

#include "commands/TargetRecord.h"
#include "core/CmdOption.h"
#include "core/CommandContext.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {

inline std::string printed(const TargetRecord& record, bool verbose)
{
    CCmdOption options;
    options.verbose = verbose;
    CommandContext::instance().initialize(options, {});
    ::testing::internal::CaptureStdout();
    record.print(verbose);
    CommandContext::instance().reset();
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace vantrel
