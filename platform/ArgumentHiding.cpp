#include "platform/ArgumentHiding.h"

namespace platform {

void hideArgumentText(char* word)
{
    for (; *word != '\0'; ++word) {
        *word = 'x';
    }
}

}  // namespace platform
