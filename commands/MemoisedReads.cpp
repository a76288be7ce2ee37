// The memo's place in the command context.
#include "commands/MemoisedReads.h"

#include "core/CommandContext.h"

namespace vantrel {

MemoisedReads::MemoisedReads(CommandContext& context)
    : context_(context), previous_(context.connectionView), memo_(context.getConnection())
{
    context_.connectionView = &memo_;
}

MemoisedReads::~MemoisedReads() { context_.connectionView = previous_; }

}  // namespace vantrel
