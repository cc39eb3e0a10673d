#include "viewkit/drivers/picture_file.h"

#include <string.h>

FILE *open_picture_file(char const *path, char const *mode, char const *kind) {
    FILE *file = path ? fopen(path, mode) : nullptr;
    if (file == nullptr)
        fprintf(stderr, "Unable to open %s file %s\n", kind, path ? path : "");
    return file;
}

char *copy_text(char const *text) {
    if (text == nullptr)
        return nullptr;
    size_t const n = strlen(text) + 1;
    char *copy = new char[n];
    memcpy(copy, text, n);
    return copy;
}
