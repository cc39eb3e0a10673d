#pragma once
// What the picture-file drivers share: opening the file, and owned copies of font names.

#include <stdio.h>

// The file opened for writing, or null after "Unable to open <kind> file <path>" on the
// standard error stream.
FILE *open_picture_file(char const *path, char const *mode, char const *kind);

// A heap copy of text (null stays null), freed with delete[].
char *copy_text(char const *text);
