/*
 * Turns core dumps off before it overwrites the word in place, stopping at the terminator, which
 * stays where it was.
 */
#include "platform/ArgumentHiding.h"

#include "platform/CoreDumpWithholding.h"

namespace platform {

void hideArgumentText(char* word)
{
    withholdCoreDumps();
    for (; *word != '\0'; ++word) {
        *word = 'x';
    }
}

}  // namespace platform
