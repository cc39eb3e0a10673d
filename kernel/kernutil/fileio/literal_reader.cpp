/*
 * Reads typed values one after another from a text held in memory, moving one cursor from start_
 * to end_. Numbers go through strtol_l and strtod_l, which take no length, so the terminator at
 * end_ is what stops them. A successful read of a number, word or string also passes the white
 * space behind it, which leaves the cursor on the next value or at the end. Failures go to
 * sys_error, but they differ in where they leave the cursor.
 */
#include "kernel/kernutil/fileio/literal_reader.h"

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/text_rules.h"

LiteralReader::LiteralReader(char *text, size_t length) : start_(text), cursor_(text), end_(text + length) {}

// The cursor is carried over as an offset, since the copy's text lies at another address: a cursor
// 5 characters into the old text stands 5 characters into the new one.
LiteralReader::LiteralReader(LiteralReader const &other) {
    size_t n = (size_t)(other.end_ - other.start_);
    start_ = new char[n + 1];
    memcpy(start_, other.start_, n);
    start_[n] = 0;
    cursor_ = start_ + (other.cursor_ - other.start_);
    end_ = start_ + n;
}

LiteralReader::~LiteralReader() { delete[] start_; }

void LiteralReader::skip_white() {
    while (cursor_ < end_ && is_text_space((unsigned char)*cursor_))
        ++cursor_;
}

int LiteralReader::exhausted() {
    skip_white();
    return cursor_ >= end_;
}

// The cast to unsigned char keeps characters above 127 positive, so that none is taken for the -1
// of the end. The end itself does not move the cursor, so back_char undoes only a call that gave a
// character.
int LiteralReader::next_char() {
    if (cursor_ >= end_)
        return -1;
    return (unsigned char)*cursor_++;
}

void LiteralReader::back_char() {
    if (cursor_ > start_)
        --cursor_;
}

long LiteralReader::read_integer() { return scan_integer(true); }

// With pass_white false the cursor stays right behind the last digit, which string_length needs:
// white space after the separator belongs to the string.
long LiteralReader::scan_integer(bool pass_white) {
    if (cursor_ >= end_) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    char *after = cursor_;
    errno = 0;
    long v = strtol_l(cursor_, &after, 10, c_locale());
    // No digits were found. Looking past the white space tells a text that has run out from one
    // that holds something other than an integer.
    if (after == cursor_) {
        skip_white();
        sys_error(cursor_ >= end_ ? RESTORE_EOF : RESTORE_NO_INT);
        return 0;
    }
    // ERANGE catches what a long cannot hold, fits_int32 what a wider long can: 2147483648 is
    // refused. The cursor stays in front of the number.
    if (errno == ERANGE || !fits_int32(v)) {
        sys_error(RESTORE_NO_INT);
        return 0;
    }
    cursor_ = after;
    if (pass_white)
        skip_white();
    return v;
}

// A string's length, then exactly one separator; answers the length.
long LiteralReader::string_length() {
    long n = scan_integer(false);
    if (n < 0) {
        sys_error(RESTORE_NO_INT);
        return -1;
    }
    // Even a string of length 0 needs its separator. For "5 hello" the cursor steps over one blank
    // and then finds exactly the 5 characters it needs.
    if (cursor_ >= end_) {
        sys_error(RESTORE_EOF);
        return -1;
    }
    ++cursor_;
    // Checked before anything is copied or allocated, so a length larger than the rest of the text
    // never reaches memcpy or new.
    if ((size_t)(end_ - cursor_) < (size_t)n) {
        sys_error(RESTORE_EOF);
        return -1;
    }
    return n;
}

double LiteralReader::read_real() {
    if (cursor_ >= end_) {
        sys_error(RESTORE_EOF);
        return 0.0;
    }
    char *after = cursor_;
    double v;
    {
        fp_quiet_scope quiet;
        v = strtod_l(cursor_, &after, c_locale());
    }
    if (after == cursor_) {
        skip_white();
        sys_error(cursor_ >= end_ ? RESTORE_EOF : RESTORE_NO_REAL);
        return 0.0;
    }
    // strtod_l accepts words such as "inf" and "nan" and turns 1e999 into infinity; none of these
    // passes as a real, and the cursor stays in front of them.
    if (!isfinite(v)) {
        sys_error(RESTORE_NO_REAL);
        return 0.0;
    }
    cursor_ = after;
    skip_white();
    return v;
}

int LiteralReader::read_logical(char const *false_word, char const *true_word) {
    skip_white();
    if (cursor_ >= end_) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    // A number stands for its truth value: 0 answers 0, and 2 answers 1. Anything else is read as
    // a word up to the next white space.
    if (starts_number((unsigned char)*cursor_)) {
        char *after = cursor_;
        long v = strtol_l(cursor_, &after, 10, c_locale());
        if (after == cursor_) {
            sys_error(RESTORE_NO_LOGICAL);
            return 0;
        }
        cursor_ = after;
        skip_white();
        return v != 0;
    }
    char *word = cursor_;
    while (cursor_ < end_ && !is_text_space((unsigned char)*cursor_))
        ++cursor_;
    size_t n = (size_t)(cursor_ - word);
    char held[text_word_limit + 1];
    // The copy is cut to fit held, but the match gets the uncut length n along with it. The cursor
    // has already passed the word, even when the match then fails.
    size_t k = n < text_word_limit ? n : text_word_limit;
    memcpy(held, word, k);
    held[k] = 0;
    skip_white();
    int r = match_logical_word(held, n, false_word, true_word);
    if (r < 0) {
        sys_error(RESTORE_NO_LOGICAL);
        return 0;
    }
    return r;
}

int LiteralReader::read_enum(enum_table const &table) {
    skip_white();
    if (cursor_ >= end_) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    // An enumeration may stand as its number, which is returned without a look at the table.
    if (starts_number((unsigned char)*cursor_))
        return (int)read_integer();
    char *word = cursor_;
    while (cursor_ < end_ && !is_text_space((unsigned char)*cursor_))
        ++cursor_;
    size_t n = (size_t)(cursor_ - word);
    char held[text_word_limit + 1];
    size_t k = n < text_word_limit ? n : text_word_limit;
    memcpy(held, word, k);
    held[k] = 0;
    skip_white();
    return match_enum_word(held, n, table);
}

unsigned LiteralReader::read_string(char *buffer, unsigned size) {
    long n = string_length();
    if (n < 0)
        return 0;
    // The terminator needs a place too: a size of 8 takes at most 7 characters. On overflow the
    // length is used up but the text is not. A null buffer passes over the text and still answers
    // its length.
    if (size != 0 && (unsigned long)n >= size) {
        sys_error(ID_OVERFLOW);
        return 0;
    }
    if (buffer) {
        memcpy(buffer, cursor_, (size_t)n);
        buffer[n] = 0;
    }
    cursor_ += n;
    skip_white();
    return (unsigned)n;
}

char *LiteralReader::read_string(int &length) {
    length = 0;
    long n = string_length();
    if (n < 0)
        return nullptr;
    char *text = new char[(size_t)n + 1];
    memcpy(text, cursor_, (size_t)n);
    text[n] = 0;
    cursor_ += n;
    skip_white();
    length = (int)n;
    return text;
}

position LiteralReader::read_position() {
    double x = read_real();
    double y = read_real();
    double z = read_real();
    return position(x, y, z);
}

vector LiteralReader::read_vector() {
    double x = read_real();
    double y = read_real();
    double z = read_real();
    return vector(x, y, z);
}
