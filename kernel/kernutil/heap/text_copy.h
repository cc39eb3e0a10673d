#pragma once
// Texts an object keeps as its own: heap copies (delete[] frees them), null kept as null.

// A new copy of the text, or null for null.
char *copy_text(char const *text);
// The held text becomes a copy of the given one; the copy is made before the old text goes,
// so that a text of the holder's own survives.
void replace_text(char *&held, char const *text);
