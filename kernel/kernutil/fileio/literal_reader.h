#pragma once
// The characters of one kept literal (text of unknown data that a text file held) and a cursor
// over them: a tagged binary stream reads typed values out of it with the text form's rules.

#include <stddef.h>

#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class LiteralReader {
    char *start_;   // owned, terminated at end_
    char *cursor_;
    char *end_;
    long scan_integer(bool pass_white);
    long string_length();

public:
    // Takes the text (new[] storage of length + 1 bytes, terminated).
    LiteralReader(char *text, size_t length);
    // A copy has its own text and the same cursor position.
    LiteralReader(LiteralReader const &other);
    LiteralReader &operator=(LiteralReader const &) = delete;
    ~LiteralReader();

    void skip_white();
    // TRUE when no text is left after skipping white space.
    int exhausted();
    // The next character, -1 at the end.
    int next_char();
    // One character back, never before the start.
    void back_char();
    long read_integer();
    double read_real();
    int read_logical(char const *false_word, char const *true_word);
    int read_enum(enum_table const &table);
    // Into the caller's buffer (size 0: unlimited); a string that does not fit with its
    // terminator raises ID_OVERFLOW.
    unsigned read_string(char *buffer, unsigned size);
    // Into new[] storage.
    char *read_string(int &length);
    position read_position();
    vector read_vector();

    // What is left of the text, and its length.
    char const *rest() const { return cursor_; }
    size_t rest_length() const { return (size_t)(end_ - cursor_); }
};
