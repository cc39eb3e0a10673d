#include "kernel/kernutil/fileio/qtx_file.h"

#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <string.h>

#include <memory>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/block_io.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/fileio/text_rules.h"

namespace {

constinit int text_precision = 19;

void check_written(FILE *fp, int result) {
    if (result < 0 || obri_ferror(fp))
        sys_error(ERROR_IN_FWRITE);
}

void put_text(FILE *fp, char const *fmt, ...) __attribute__((format(printf, 2, 3)));
void put_text(FILE *fp, char const *fmt, ...) {
    int r;
    {
        c_locale_scope c_conventions;
        va_list args;
        va_start(args, fmt);
        r = obri_vfprintf(fp, fmt, args);
        va_end(args);
    }
    check_written(fp, r);
}

void put_chars(FILE *fp, char const *text, size_t n) {
    if (!write_block(fp, text, n))
        sys_error(ERROR_IN_FWRITE);
}

void put_char(FILE *fp, char c) {
    obri_putc((unsigned char)c, fp);
    check_written(fp, 0);
}

// The length of the text to write: the given one, cut at the terminator; 0 means all of it.
size_t text_length(char const *text, unsigned length) {
    if (text == nullptr)
        return 0;
    return length == 0 ? strlen(text) : strnlen(text, length);
}

// The first character that is not white space (consumed), or EOF.
int skip_space(FILE *fp) {
    int c;
    do
        c = obri_getc(fp);
    while (c != EOF && is_text_space(c));
    return c;
}

// Takes the one blank that the writer put after a token.
void take_separator(FILE *fp) {
    int c = obri_getc(fp);
    if (c != ' ' && c != EOF)
        obri_ungetc(c, fp);
}

// White space as the C locale's isspace sees it.
bool is_c_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A 32-bit integer, read as the runtime's "%ld" reads it in the C locale (white space, an
// optional sign, decimal digits, the first other character put back), straight from the stream
// as that does, without a format to interpret or a locale to switch for every number;
// no_number is raised when something else stands there or the value does not fit.
long scan_long(FILE *fp, int no_number) {
    int c;
    do
        c = getc(fp);
    while (c != EOF && is_c_space(c));
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = getc(fp);
    }
    if (!(c >= '0' && c <= '9')) {
        if (c != EOF)
            ungetc(c, fp);
        sys_error(no_number);
        return 0;
    }
    // Every digit is taken, as the runtime does; past 2^32 the value no longer matters.
    long long v = 0;
    bool too_big = false;
    while (c >= '0' && c <= '9') {
        if (!too_big) {
            v = 10 * v + (c - '0');
            too_big = v > 4294967296LL;
        }
        c = getc(fp);
    }
    if (c != EOF)
        ungetc(c, fp);
    if (negative)
        v = -v;
    if (too_big || !fits_int32(v)) {
        sys_error(no_number);
        return 0;
    }
    return (long)v;
}

double scan_double(FILE *fp) {
    double v = 0.0;
    int n;
    {
        c_locale_scope c_conventions;
        fp_quiet_scope quiet;
        n = fscanf(fp, "%lg", &v);
    }
    if (n == EOF) {
        sys_error(RESTORE_EOF);
        return 0.0;
    }
    // An overflowing or non-numeric value ("inf", "nan") is no real of a save file.
    if (n != 1 || !isfinite(v)) {
        sys_error(RESTORE_NO_REAL);
        return 0.0;
    }
    return v;
}

// Reads a word whose first character c has been read, up to white space or the end of the
// file, keeping at most cap - 1 characters (terminated); answers the whole word's length.
size_t scan_word(FILE *fp, int c, char *buf, size_t cap) {
    size_t n = 0;
    while (c != EOF && !is_text_space(c)) {
        if (n + 1 < cap)
            buf[n] = (char)c;
        ++n;
        c = obri_getc(fp);
    }
    buf[n + 1 < cap ? n : cap - 1] = 0;
    if (c != ' ' && c != EOF)
        obri_ungetc(c, fp);
    return n;
}

}  // namespace

void set_text_precision(int digits) { text_precision = digits; }
int get_text_precision() { return text_precision; }

QtxFile::QtxFile(FILE *fp) : fp_(fp) {}
QtxFile::~QtxFile() {}

void QtxFile::write_logical(int value, char const *false_word, char const *true_word) {
    if (save_version_number < 105) {
        put_text(fp_, "%d ", value ? 1 : 0);
        return;
    }
    char const *word = value ? true_word : false_word;
    put_text(fp_, "%s ", word ? word : (value ? "1" : "0"));
}

int QtxFile::read_logical(char const *false_word, char const *true_word) {
    int c = skip_space(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    if (starts_number(c)) {
        obri_ungetc(c, fp_);
        long v = scan_long(fp_, RESTORE_NO_LOGICAL);
        take_separator(fp_);
        return v != 0;
    }
    char word[text_word_limit + 1];
    size_t n = scan_word(fp_, c, word, sizeof word);
    int r = match_logical_word(word, n, false_word, true_word);
    if (r < 0) {
        sys_error(RESTORE_NO_LOGICAL);
        return 0;
    }
    return r;
}

void QtxFile::write_enum(int value, enum_table const &table) {
    char const *name = table.string(value);
    if (name == nullptr) {
        sys_error(SAVE_BAD_ENUM);
        return;
    }
    put_text(fp_, "%s ", name);
}

int QtxFile::read_enum(enum_table const &table) {
    int c = skip_space(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    if (starts_number(c)) {
        obri_ungetc(c, fp_);
        long v = scan_long(fp_, RESTORE_NO_INT);
        take_separator(fp_);
        return (int)v;
    }
    char word[text_word_limit + 1];
    size_t n = scan_word(fp_, c, word, sizeof word);
    return match_enum_word(word, n, table);
}

void QtxFile::write_char(char c) { put_char(fp_, c); }

char QtxFile::read_char() {
    int c = obri_getc(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return -1;
    }
    return (char)c;
}

void QtxFile::write_short(short v) { put_text(fp_, "%d ", (int)v); }

short QtxFile::read_short() {
    int v = 0;
    int n;
    {
        c_locale_scope c_conventions;
        n = fscanf(fp_, "%d", &v);
    }
    if (n == EOF) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    if (n != 1 || v < INT16_MIN || v > INT16_MAX) {
        sys_error(RESTORE_NO_INT);
        return 0;
    }
    take_separator(fp_);
    return (short)v;
}

void QtxFile::write_long(long v) {
    if (!fits_int32(v)) {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    put_text(fp_, "%ld ", v);
}

long QtxFile::read_long() {
    long v = scan_long(fp_, RESTORE_NO_INT);
    take_separator(fp_);
    return v;
}

void QtxFile::write_float(float v) { put_text(fp_, "%.6g ", (double)v); }

float QtxFile::read_float() {
    float v = 0.0f;
    int n;
    {
        c_locale_scope c_conventions;
        fp_quiet_scope quiet;
        n = fscanf(fp_, "%g", &v);
    }
    if (n == EOF) {
        sys_error(RESTORE_EOF);
        return 0.0f;
    }
    if (n != 1 || !isfinite(v)) {
        sys_error(RESTORE_NO_REAL);
        return 0.0f;
    }
    take_separator(fp_);
    return v;
}

void QtxFile::write_double(double v) { put_text(fp_, "%.*g ", text_precision, v); }

double QtxFile::read_double() {
    double v = scan_double(fp_);
    take_separator(fp_);
    return v;
}

void QtxFile::write_string(char const *text, unsigned length) {
    size_t n = text_length(text, length);
    if (n > INT32_MAX) {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    put_text(fp_, "%ld ", (long)n);
    put_chars(fp_, text, n);
    put_char(fp_, ' ');
}

unsigned QtxFile::read_string(char *buffer, unsigned size) {
    long n = scan_long(fp_, RESTORE_NO_INT);
    if (n < 0) {
        sys_error(RESTORE_NO_INT);
        return 0;
    }
    if (size != 0 && (unsigned long)n >= size) {
        sys_error(ID_OVERFLOW);
        return 0;
    }
    if (obri_getc(fp_) == EOF || !read_block(fp_, buffer, (size_t)n)) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    if (buffer)
        buffer[n] = 0;
    take_separator(fp_);
    return (unsigned)n;
}

char *QtxFile::read_string(int &length) {
    length = 0;
    long n = scan_long(fp_, RESTORE_NO_INT);
    if (n < 0) {
        sys_error(RESTORE_NO_INT);
        return nullptr;
    }
    char *text = nullptr;
    if (obri_getc(fp_) == EOF || (text = read_block_new(fp_, (size_t)n)) == nullptr) {
        sys_error(RESTORE_EOF);
        return nullptr;
    }
    take_separator(fp_);
    length = (int)n;
    return text;
}

void QtxFile::write_literal_string(char const *text, unsigned length) {
    put_chars(fp_, text, text_length(text, length));
}

void QtxFile::write_pointer(void *index) {
    intptr_t v = (intptr_t)index;
    if (!fits_int32(v)) {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    if (save_version_number < 103)
        put_text(fp_, "%ld ", (long)v);
    else
        put_text(fp_, "$%ld ", (long)v);
}

void *QtxFile::read_pointer() {
    int c = skip_space(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return nullptr;
    }
    if (c != '$')
        obri_ungetc(c, fp_);
    long v = scan_long(fp_, RESTORE_NO_INT);
    take_separator(fp_);
    return (void *)(intptr_t)v;
}

void QtxFile::write_header(int version, int records, int entities, int history) {
    put_text(fp_, "%ld %ld %ld %ld ", (long)version, (long)records, (long)entities, (long)history);
    // Room for the record count, which the save may write over later.
    if (records == 0)
        put_text(fp_, "          \n");
}

int QtxFile::read_header(int &version, int &records, int &entities, int &history) {
    long mark = set_mark();
    long v[4];
    bool ok = true;
    {
        c_locale_scope c_conventions;
        for (int i = 0; ok && i < 4; ++i)
            ok = fscanf(fp_, "%ld", &v[i]) == 1 && fits_int32(v[i]);
    }
    if (ok) {
        int c;
        do
            c = obri_getc(fp_);
        while (c != EOF && c != '\n' && c != '\r');
        ok = c != EOF;
    }
    if (!ok) {
        goto_mark(mark);
        return 0;
    }
    version = (int)v[0];
    records = (int)v[1];
    entities = (int)v[2];
    history = (int)v[3];
    return 1;
}

void QtxFile::write_id(char const *name, int level) {
    if (name == nullptr)
        return;
    put_text(fp_, "%s%c", name, level == 1 ? ' ' : '-');
}

int QtxFile::read_id(char *buffer, int size) {
    int c = skip_space(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    int stored = 0;
    bool overflow = false;
    while (c != EOF && !is_text_space(c)) {
        if (size > 0) {
            if (stored + 1 < size)
                buffer[stored++] = (char)c;
            else
                overflow = true;
        }
        c = obri_getc(fp_);
    }
    if (c != ' ' && c != EOF)
        obri_ungetc(c, fp_);
    if (overflow) {
        sys_error(ID_OVERFLOW);
        return 0;
    }
    if (size > 0)
        buffer[stored] = 0;
    return stored;
}

void QtxFile::write_sequence(int number) { put_text(fp_, "-%ld ", (long)number); }

int QtxFile::read_sequence() {
    int c = skip_space(fp_);
    if (c == '-') {
        long v = scan_long(fp_, RESTORE_NO_INT);
        take_separator(fp_);
        return (int)v;
    }
    if (c != EOF)
        obri_ungetc(c, fp_);
    return -1;
}

void QtxFile::write_newline(int tabs) {
    put_char(fp_, '\n');
    for (int i = 0; i < tabs; ++i)
        put_char(fp_, '\t');
}

void QtxFile::write_terminator() { put_text(fp_, "#\n"); }

void QtxFile::write_subtype_start() { put_text(fp_, "{ "); }

int QtxFile::read_subtype_start() {
    int c = skip_space(fp_);
    if (c == '{') {
        take_separator(fp_);
        return 1;
    }
    if (c != EOF)
        obri_ungetc(c, fp_);
    return 0;
}

void QtxFile::write_subtype_end() { put_text(fp_, "} "); }

int QtxFile::read_subtype_end() {
    int c = skip_space(fp_);
    if (c == '}') {
        take_separator(fp_);
        return 1;
    }
    if (c != EOF)
        obri_ungetc(c, fp_);
    return 0;
}

TaggedData *QtxFile::read_data() {
    int c;
    do
        c = obri_getc(fp_);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    switch (c) {
    case EOF:
        sys_error(RESTORE_EOF);
        return nullptr;
    case '#':
        // The terminator ends its line. Anything else after it means that the "#" stood inside
        // the data (a string's characters): the record cannot be kept as it was.
        for (;;) {
            c = obri_getc(fp_);
            if (c == '\n' || c == '\r')
                return nullptr;
            if (c == EOF) {
                sys_error(RESTORE_EOF);
                return nullptr;
            }
            if (c != ' ' && c != '\t') {
                sys_error(RESTORE_NO_INT);
                return nullptr;
            }
        }
    case '$': {
        long v = scan_long(fp_, RESTORE_NO_INT);
        return new TaggedData(TaggedData::pointer_type, (void *)(intptr_t)v);
    }
    case '{':
        return new TaggedData(TaggedData::subtype_start_type, nullptr);
    case '}':
        return new TaggedData(TaggedData::subtype_end_type, nullptr);
    default:
        break;
    }
    // A literal: everything up to the next "#", "$", "{" or "}", white space included.
    size_t cap = 64, n = 0;
    std::unique_ptr<char[]> text(new char[cap]);
    while (c != EOF && c != '#' && c != '$' && c != '{' && c != '}') {
        if (n + 1 == cap) {
            std::unique_ptr<char[]> bigger(new char[cap * 2]);
            memcpy(bigger.get(), text.get(), n);
            text = std::move(bigger);
            cap *= 2;
        }
        text[n++] = (char)c;
        c = obri_getc(fp_);
    }
    if (c != EOF)
        obri_ungetc(c, fp_);
    text[n] = 0;
    return new TaggedData(TaggedData::literal_type, text.release());
}

long QtxFile::set_mark() { return ftell(fp_); }

long QtxFile::goto_mark(long mark) { return fseek(fp_, mark, SEEK_SET); }

int QtxFile::unknown_types_ok() { return 1; }
