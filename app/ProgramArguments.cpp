#include "app/ProgramArguments.h"

#include "core/ArgumentParser.h"
#include "platform/ArgumentHiding.h"
#include "platform/SecureMemory.h"

namespace vantrel {

ProgramArguments::ProgramArguments(int argc, char** argv) : words_(argv + 1, argv + (argc > 1 ? argc : 1))
{
    // Found without parsing: parsing reads JSON input (-ji, -jdo), and the
    // words must be gone before anything is read.
    for (std::size_t position : passwordWordPositions(words_)) platform::hideArgumentText(argv[position + 1]);
}

ProgramArguments::~ProgramArguments()
{
    for (std::string& word : words_) platform::secureWipe(word);
}

}  // namespace vantrel
