// Where the whole text of the -jo file goes each time a document is added:
// into the batch entry's own file when one is bound on the calling thread;
// held until the command ends when the name takes a text only once (a pipe, a
// FIFO, a terminal, our own standard output), so that it gets every document
// once, as one array; else into the file, rewritten with every document so
// that it always holds what was written so far.
#pragma once

#include <string>

namespace platform {
class ExclusiveFile;
}

namespace vantrel {

// While it lives, the texts for `name` on the calling thread go into `file`,
// which the caller made and owns, never to the name.
class BoundResultFile {
public:
    BoundResultFile(std::string name, platform::ExclusiveFile& file);
    ~BoundResultFile();
    BoundResultFile(const BoundResultFile&) = delete;
    BoundResultFile& operator=(const BoundResultFile&) = delete;
};

// While it lives, texts for a name that takes a text only once are held on
// the calling thread (the last replaces the one before: it holds them all);
// finish() writes the last one. An inner hold leaves it to the outer one.
class HeldResultText {
public:
    HeldResultText();
    ~HeldResultText();
    HeldResultText(const HeldResultText&) = delete;
    HeldResultText& operator=(const HeldResultText&) = delete;

    // Writes the held text, once, and ends the hold: 0 (also when nothing is
    // held), or the errno of the failure, with the file's name in `name`.
    int finish(std::string& name);

private:
    bool outer_;
};

// Makes `text` what the result file `name` holds, as above: 0, or the errno.
int deliverResultText(const std::string& name, const std::string& text);

}  // namespace vantrel
