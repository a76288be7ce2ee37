// What the probe tells vantrel while the library it asks is at work: that
// its display (or another peer it speaks to over a socket) is answering. The
// library's socket reads pass through here, so a display behind a slow link
// is told from one that has stopped answering: vantrel's deadline bounds the
// silence, not the whole start-up (DisplayLibraryProbe.h).
#pragma once

namespace displayprobe {

// One byte in the library's words that says "answers came"; vantrel takes
// it out of them. A control character no library prints.
inline constexpr char kAnswerMark = '\x01';

// From here on, each kAnswerBytes bytes the library reads from its sockets
// (peeks not counted: they leave the bytes to the next read) send one
// kAnswerMark on the socket `fd` (at most one a read; never blocking).
void reportSocketAnswersTo(int fd);

// Bytes of answers a mark stands for: one X reply, the least a display
// sends for a request it answers. A display that trickles fewer than that
// between two deadlines is silent.
inline constexpr unsigned kAnswerBytes = 32;

}  // namespace displayprobe
