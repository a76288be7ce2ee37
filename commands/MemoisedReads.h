// The reads of one listing answered from memory when repeated: while a
// MemoisedReads lives, the thread's command context hands out a
// pelk::RequestMemoClient over its connection, so the owners a listing asks
// (records, their capabilities, roles, settings) send each request once
// between them. A change of the system through it empties the memo; a
// failure stays a failure (cim/inventory/RequestMemoClient.h).
//
// Only for commands that read a snapshot: a command that waits for the
// system to change (jobs, sessions, boot waits) must read afresh each time.
#pragma once

#include "cim/inventory/RequestMemoClient.h"

namespace vantrel {

class CommandContext;

class MemoisedReads {
public:
    // Opens the context's connection (it throws as getConnection does) and
    // puts the memo in front of it until destroyed, on this thread.
    explicit MemoisedReads(CommandContext& context);
    ~MemoisedReads();
    MemoisedReads(const MemoisedReads&) = delete;
    MemoisedReads& operator=(const MemoisedReads&) = delete;

private:
    CommandContext& context_;
    pelk::IClient* previous_;
    pelk::RequestMemoClient memo_;
};

}  // namespace vantrel
