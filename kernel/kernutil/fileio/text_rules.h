#pragma once
// Rules that the text form and literals read through a tagged binary stream share: the "C"
// conventions for numbers, and the matching of logical and enumeration words.

#include <fenv.h>
#include <locale.h>
#include <stddef.h>
#include <stdint.h>

#include "kernel/kernutil/heap/enum_table.h"

// The "C" locale object, made once.
locale_t c_locale();

// Makes the "C" conventions current on this thread for its lifetime; the previous locale comes
// back on every path.
class c_locale_scope {
    locale_t old_;

public:
    c_locale_scope();
    ~c_locale_scope();
    c_locale_scope(c_locale_scope const &) = delete;
    c_locale_scope &operator=(c_locale_scope const &) = delete;
};

// Switches this thread to a named locale for a stretch ("" for the environment's); the locale
// before the first switch comes back when the stretch ends, on every path. A second switch
// frees the locale of the first.
class locale_scope {
    locale_t made_ = (locale_t)0;
    locale_t previous_ = (locale_t)0;

public:
    locale_scope() = default;
    ~locale_scope();
    locale_scope(locale_scope const &) = delete;
    locale_scope &operator=(locale_scope const &) = delete;
    // Raises error (the caller's number) when there is no such locale; the current one stays.
    void set(char const *name, int error);
};

// Masks the floating-point traps of error handling while the runtime converts a number: an
// overflowing text ("1e999") must end in the stream's error, not in a trap. The exception flags
// and the traps come back as they were.
class fp_quiet_scope {
    int traps_;
    fexcept_t flags_;

public:
    fp_quiet_scope();
    ~fp_quiet_scope();
    fp_quiet_scope(fp_quiet_scope const &) = delete;
    fp_quiet_scope &operator=(fp_quiet_scope const &) = delete;
};

// Words longer than this many characters are read whole but match nothing.
constexpr size_t text_word_limit = 255;

// A digit or '-' starts a number where a logical or an enumeration is read.
inline bool starts_number(int c) { return (c >= '0' && c <= '9') || c == '-'; }
inline bool is_text_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool fits_int32(long long v) { return v >= INT32_MIN && v <= INT32_MAX; }

// 0 when the word is a prefix of the false word (compared over the word's own length), else 1
// when it is one of the true word, else -1. A null word list entry matches nothing; an
// overlong word matches nothing.
int match_logical_word(char const *word, size_t length, char const *false_word, char const *true_word);
// The table's value of the word; an overlong word gives the table's value for unknown names.
int match_enum_word(char const *word, size_t length, enum_table const &table);
