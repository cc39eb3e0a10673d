/*
 * Makes and replaces owned heap copies of C strings.
 */
#include "kernel/kernutil/heap/text_copy.h"

#include <string.h>

char *copy_text(char const *text) {
    if (text == nullptr)
        return nullptr;
    size_t const n = strlen(text) + 1;
    char *copy = new char[n];
    memcpy(copy, text, n);
    return copy;
}

void replace_text(char *&held, char const *text) {
    // If new throws here, held still owns its old text.
    char *copy = copy_text(text);
    delete[] held;
    held = copy;
}
