#include "kernel/kernutil/fileio/qtx_file.h"

#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <memory>
#include <string>

#include "kernel/kernutil/callback/callback.h"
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

// plain_input for every character, without a call: the list is looked up once.
inline bool plain_text_input(FILE *fp) {
    static input_callback_list &inputs = get_input_callback_list();
    return fp != nullptr && (inputs.first() == nullptr || inputs.find(fp) == nullptr);
}

inline int text_getc(FILE *fp) { return plain_text_input(fp) ? getc_unlocked(fp) : obri_getc(fp); }

// Puts back the character just read from a plain stream. When it still stands before the
// read position in the stream's buffer and the stream has not met its end, stepping back is
// all the runtime's ungetc would do; otherwise the runtime does it.
inline void plain_ungetc(int c, FILE *fp) {
    if (c != EOF && (fp->_flags & _IO_EOF_SEEN) == 0 && fp->_IO_read_ptr != nullptr &&
        fp->_IO_read_ptr > fp->_IO_read_base && (unsigned char)fp->_IO_read_ptr[-1] == (unsigned char)c)
        --fp->_IO_read_ptr;
    else
        ungetc(c, fp);
}

void text_ungetc(int c, FILE *fp) {
    if (plain_text_input(fp))
        plain_ungetc(c, fp);
    else
        obri_ungetc(c, fp);
}

// One token's whole text, as the format of the callbacks' path would print it.
void put_token(FILE *fp, char const *text, size_t n) {
    if (quick_plain_output(fp)) {
        if (!put_plain(fp, text, n))
            sys_error(ERROR_IN_FWRITE);
        return;
    }
    put_text(fp, "%s", text);
}

// The text of a token: a prefix, a number or a word, and one character after it.
class token_text {
    char text_[128];
    size_t n_ = 0;

public:
    token_text &put(char c) {
        text_[n_++] = c;
        return *this;
    }
    token_text &put(char const *word) {
        size_t const k = strlen(word);
        memcpy(text_ + n_, word, k);
        n_ += k;
        return *this;
    }
    token_text &put_long(long v) {
        n_ = (size_t)(std::to_chars(text_ + n_, text_ + sizeof text_ - 2, v).ptr - text_);
        return *this;
    }
    // As "%.*g" prints a finite value in the C locale.
    token_text &put_real(double v, int precision) {
        n_ = (size_t)(std::to_chars(text_ + n_, text_ + sizeof text_ - 2, v, std::chars_format::general, precision)
                          .ptr -
                      text_);
        return *this;
    }
    void write(FILE *fp) {
        text_[n_] = 0;
        put_token(fp, text_, n_);
    }
};

void put_chars(FILE *fp, char const *text, size_t n) {
    if (!write_block(fp, text, n))
        sys_error(ERROR_IN_FWRITE);
}

void put_char(FILE *fp, char c) {
    if (quick_plain_output(fp)) {
        if (putc_unlocked((unsigned char)c, fp) == EOF || ferror_unlocked(fp))
            sys_error(ERROR_IN_FWRITE);
        return;
    }
    obri_putc((unsigned char)c, fp);
    check_written(fp, 0);
}

// Reals that the quick form prints as "%.*g" does: finite, at a precision that fits the token.
bool quick_real(double v, int precision) { return std::isfinite(v) && precision >= 0 && precision <= 60; }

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
        c = text_getc(fp);
    while (c != EOF && is_text_space(c));
    return c;
}

// Takes the one blank that the writer put after a token.
void take_separator(FILE *fp) {
    int c = text_getc(fp);
    if (c != ' ' && c != EOF)
        text_ungetc(c, fp);
}

// White space as the C locale's isspace sees it.
bool is_c_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

enum class scanned { number, end_of_file, no_number };

// A 32-bit integer, read as the runtime's "%ld" reads it in the C locale (white space, an
// optional sign, decimal digits, the first other character put back), straight from the stream
// as that does, without a format to interpret or a locale to switch for every number; a value
// that does not fit is no number.
// The number taken from the stream's buffer when it stands there whole with the character after
// it: the same steps as below, one call fewer a character. Anything that reaches the buffer's end
// (or a stream whose end was seen, where a character put back clears that) goes the stepwise way
// from where it started.
bool scan_integer_in_buffer(FILE *fp, long &value, scanned &result) {
    char const *p = fp->_IO_read_ptr, *const end = fp->_IO_read_end;
    if (p == nullptr || (fp->_flags & _IO_EOF_SEEN) != 0)
        return false;
    while (p < end && is_c_space((unsigned char)*p))
        ++p;
    if (p == end)
        return false;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        if (++p == end)
            return false;
    }
    if (!(*p >= '0' && *p <= '9')) {
        // The character after the sign (or the spaces) is put back.
        fp->_IO_read_ptr = const_cast<char *>(p);
        result = scanned::no_number;
        return true;
    }
    long long v = 0;
    bool too_big = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (!too_big) {
            v = 10 * v + (*p - '0');
            too_big = v > 4294967296LL;
        }
    if (p == end)
        return false;
    fp->_IO_read_ptr = const_cast<char *>(p);
    if (negative)
        v = -v;
    if (too_big || !fits_int32(v)) {
        result = scanned::no_number;
        return true;
    }
    value = (long)v;
    result = scanned::number;
    return true;
}

scanned scan_integer(FILE *fp, long &value) {
    if (scanned r; scan_integer_in_buffer(fp, value, r))
        return r;
    int c;
    do
        c = getc_unlocked(fp);
    while (c != EOF && is_c_space(c));
    if (c == EOF)
        return scanned::end_of_file;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = getc_unlocked(fp);
    }
    if (!(c >= '0' && c <= '9')) {
        if (c != EOF)
            plain_ungetc(c, fp);
        return scanned::no_number;
    }
    // Every digit is taken, as the runtime does; past 2^32 the value no longer matters.
    long long v = 0;
    bool too_big = false;
    while (c >= '0' && c <= '9') {
        if (!too_big) {
            v = 10 * v + (c - '0');
            too_big = v > 4294967296LL;
        }
        c = getc_unlocked(fp);
    }
    if (c != EOF)
        plain_ungetc(c, fp);
    if (negative)
        v = -v;
    if (too_big || !fits_int32(v))
        return scanned::no_number;
    value = (long)v;
    return scanned::number;
}

// As scan_integer, raising RESTORE_EOF at the end of the file and no_number for anything else.
long scan_long(FILE *fp, int no_number) {
    long v = 0;
    scanned const r = scan_integer(fp, v);
    if (r == scanned::number)
        return v;
    sys_error(r == scanned::end_of_file ? RESTORE_EOF : no_number);
    return 0;
}

// The characters of one number, kept here while short; a longer one (the runtime takes any
// length) moves to the heap.
class number_token {
    char local_[64];
    std::string more_;
    size_t n_ = 0;

public:
    void add(char c) {
        if (n_ < sizeof local_) {
            local_[n_++] = c;
            return;
        }
        if (n_ == sizeof local_)
            more_.assign(local_, n_);
        more_.push_back(c);
        ++n_;
    }
    char const *data() const { return n_ <= sizeof local_ ? local_ : more_.data(); }
    size_t size() const { return n_; }
};

char c_lower(int c) { return (char)(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }
bool is_hex_digit(int c) { return (c >= '0' && c <= '9') || (c_lower(c) >= 'a' && c_lower(c) <= 'f'); }

double convert_fallback(char const *text, double) { return strtod_l(text, nullptr, c_locale()); }
float convert_fallback(char const *text, float) { return strtof_l(text, nullptr, c_locale()); }

// A real read as the runtime's "%lg" (or "%g" for a float) reads it in the C locale, straight
// from the stream and with no locale switched: white space; a sign; a hexadecimal "0x" form or
// digits with one point, then an exponent whose sign follows its letter; the first other
// character put back. The runtime then converts the longest prefix of those characters that is
// a number (so "1e+" is 1), which is converted here by from_chars. Infinities and NaNs never
// answer a finite number, so a leading 'i' or 'n' answers no number at once.
template <class T>
scanned scan_real(FILE *fp, T &v) {
    int c;
    do
        c = getc_unlocked(fp);
    while (c != EOF && is_c_space(c));
    if (c == EOF)
        return scanned::end_of_file;
    number_token t;
    bool negative = false, sign = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        sign = true;
        t.add((char)c);
        if ((c = getc_unlocked(fp)) == EOF)
            return scanned::no_number;
    }
    if (c_lower(c) == 'i' || c_lower(c) == 'n')
        return scanned::no_number;
    bool hex = false, got_digit = false, got_dot = false, got_e = false;
    if (c == '0') {
        t.add('0');
        c = getc_unlocked(fp);
        if (c_lower(c) == 'x') {
            t.add('x');
            hex = true;
            c = getc_unlocked(fp);
        } else {
            got_digit = true;
        }
    }
    char const exp_char = hex ? 'p' : 'e';
    char last = 0;  // the last character taken, for the exponent's sign
    size_t mantissa_digits = got_digit ? 1 : 0;
    size_t mantissa_end = 0, exponent_digits = 0;
    while (c != EOF) {
        if (c >= '0' && c <= '9') {
            got_digit = true;
            if (got_e)
                ++exponent_digits;
            else
                ++mantissa_digits;
        } else if (!got_e && hex && is_hex_digit(c)) {
            got_digit = true;
            ++mantissa_digits;
        } else if (got_e && last == exp_char && (c == '-' || c == '+')) {
        } else if (got_digit && !got_e && c_lower(c) == exp_char) {
            c = exp_char;
            mantissa_end = t.size();
            got_e = got_dot = true;
        } else if (!got_dot && c == '.') {
            got_dot = true;
        } else {
            plain_ungetc(c, fp);
            break;
        }
        t.add((char)c);
        last = (char)c;
        c = getc_unlocked(fp);
    }
    if (t.size() == (sign ? 1u : 0u) + (hex ? 2u : 0u))
        return scanned::no_number;
    if (mantissa_digits == 0) {
        // Only a point, or "0x" and a point: the runtime converts the "0" of "0x", or nothing.
        if (!hex)
            return scanned::no_number;
        v = negative ? -T(0) : T(0);
        return scanned::number;
    }
    // An exponent without digits is not converted.
    size_t const end = got_e && exponent_digits == 0 ? mantissa_end : t.size();
    char const *first = t.data() + (sign ? 1 : 0) + (hex ? 2 : 0);
    char const *last_char = t.data() + end;
    std::from_chars_result const r =
        std::from_chars(first, last_char, v, hex ? std::chars_format::hex : std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == last_char) {
        if (negative)
            v = -v;
        return scanned::number;
    }
    // Beyond the type's range (an overflow is refused by the caller, an underflow gives what the
    // runtime gives), or any form the two conversions see differently: the runtime's own, on
    // the same characters.
    std::string text(t.data(), end);
    fp_quiet_scope quiet;
    v = convert_fallback(text.c_str(), T());
    return scanned::number;
}

// A finite real, or an error: RESTORE_EOF at the end of the file, RESTORE_NO_REAL for anything
// else ("inf", "nan", an overflowing value are no reals of a save file).
template <class T>
T read_real_value(FILE *fp) {
    T v = 0;
    scanned const r = scan_real(fp, v);
    if (r == scanned::end_of_file) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    if (r != scanned::number || !isfinite(v)) {
        sys_error(RESTORE_NO_REAL);
        return 0;
    }
    return v;
}

// Reads a word whose first character c has been read, up to white space or the end of the
// file, keeping at most cap - 1 characters (terminated); answers the whole word's length.
size_t scan_word(FILE *fp, int c, char *buf, size_t cap) {
    // The rest of the word and the character after it all in the buffer of a plain stream whose
    // end was not seen: taken there, the blank after it too, anything else left.
    if (c != EOF && !is_text_space(c) && plain_text_input(fp) && fp->_IO_read_ptr != nullptr &&
        (fp->_flags & _IO_EOF_SEEN) == 0) {
        char const *const from = fp->_IO_read_ptr, *const end = fp->_IO_read_end;
        char const *p = from;
        while (p < end && !is_text_space((unsigned char)*p))
            ++p;
        if (p < end) {
            size_t const n = 1 + (size_t)(p - from);
            size_t const kept = n < cap ? n : cap - 1;
            if (kept > 0) {
                buf[0] = (char)c;
                memcpy(buf + 1, from, kept - 1);
            }
            buf[kept] = 0;
            fp->_IO_read_ptr = const_cast<char *>(*p == ' ' ? p + 1 : p);
            return n;
        }
    }
    size_t n = 0;
    while (c != EOF && !is_text_space(c)) {
        if (n + 1 < cap)
            buf[n] = (char)c;
        ++n;
        c = text_getc(fp);
    }
    buf[n + 1 < cap ? n : cap - 1] = 0;
    if (c != ' ' && c != EOF)
        text_ungetc(c, fp);
    return n;
}

}  // namespace

void set_text_precision(int digits) { text_precision = digits; }
int get_text_precision() { return text_precision; }

QtxFile::QtxFile(FILE *fp) : fp_(fp) {}
QtxFile::~QtxFile() {}

void QtxFile::write_logical(int value, char const *false_word, char const *true_word) {
    if (save_version_number < 105) {
        token_text().put(value ? '1' : '0').put(' ').write(fp_);
        return;
    }
    char const *word = value ? true_word : false_word;
    word = word ? word : (value ? "1" : "0");
    if (strlen(word) > 64) {
        put_text(fp_, "%s ", word);
        return;
    }
    token_text().put(word).put(' ').write(fp_);
}

int QtxFile::read_logical(char const *false_word, char const *true_word) {
    int c = skip_space(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    if (starts_number(c)) {
        text_ungetc(c, fp_);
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
    if (strlen(name) > 64) {
        put_text(fp_, "%s ", name);
        return;
    }
    token_text().put(name).put(' ').write(fp_);
}

int QtxFile::read_enum(enum_table const &table) {
    int c = skip_space(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    if (starts_number(c)) {
        text_ungetc(c, fp_);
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
    int c = text_getc(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return -1;
    }
    return (char)c;
}

void QtxFile::write_short(short v) { token_text().put_long(v).put(' ').write(fp_); }

short QtxFile::read_short() {
    long v = scan_long(fp_, RESTORE_NO_INT);
    if (v < INT16_MIN || v > INT16_MAX) {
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
    token_text().put_long(v).put(' ').write(fp_);
}

long QtxFile::read_long() {
    long v = scan_long(fp_, RESTORE_NO_INT);
    take_separator(fp_);
    return v;
}

void QtxFile::write_float(float v) {
    if (!quick_real(v, 6)) {
        put_text(fp_, "%.6g ", (double)v);
        return;
    }
    token_text().put_real(v, 6).put(' ').write(fp_);
}

float QtxFile::read_float() {
    float v = read_real_value<float>(fp_);
    take_separator(fp_);
    return v;
}

void QtxFile::write_double(double v) {
    if (!quick_real(v, text_precision)) {
        put_text(fp_, "%.*g ", text_precision, v);
        return;
    }
    token_text().put_real(v, text_precision).put(' ').write(fp_);
}

double QtxFile::read_double() {
    double v = read_real_value<double>(fp_);
    take_separator(fp_);
    return v;
}

void QtxFile::write_string(char const *text, unsigned length) {
    size_t n = text_length(text, length);
    if (n > INT32_MAX) {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    token_text().put_long((long)n).put(' ').write(fp_);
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
    if (text_getc(fp_) == EOF || !read_block(fp_, buffer, (size_t)n)) {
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
    if (text_getc(fp_) == EOF || (text = read_block_new(fp_, (size_t)n)) == nullptr) {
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
    token_text t;
    if (save_version_number >= 103)
        t.put('$');
    t.put_long((long)v).put(' ').write(fp_);
}

void *QtxFile::read_pointer() {
    // On a plain stream, the blanks before the "$" and the one after the number are passed over
    // where they stand in the buffer, as skip_space and take_separator would take them; a "$"
    // not in the buffer goes the stepwise way from the start.
    if (plain_text_input(fp_) && fp_->_IO_read_ptr != nullptr) {
        char *p = fp_->_IO_read_ptr;
        char *const end = fp_->_IO_read_end;
        while (p < end && is_text_space((unsigned char)*p))
            ++p;
        if (p < end && *p == '$') {
            fp_->_IO_read_ptr = p + 1;
            long v = scan_long(fp_, RESTORE_NO_INT);
            if (fp_->_IO_read_ptr != nullptr && fp_->_IO_read_ptr < fp_->_IO_read_end && *fp_->_IO_read_ptr == ' ')
                ++fp_->_IO_read_ptr;
            else
                take_separator(fp_);
            return (void *)(intptr_t)v;
        }
    }
    int c = skip_space(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return nullptr;
    }
    if (c != '$')
        text_ungetc(c, fp_);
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
    for (int i = 0; ok && i < 4; ++i)
        ok = scan_integer(fp_, v[i]) == scanned::number;
    if (ok) {
        int c;
        do
            c = text_getc(fp_);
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
    if (strlen(name) > 64) {
        put_text(fp_, "%s%c", name, level == 1 ? ' ' : '-');
        return;
    }
    token_text().put(name).put(level == 1 ? ' ' : '-').write(fp_);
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
        c = text_getc(fp_);
    }
    if (c != ' ' && c != EOF)
        text_ungetc(c, fp_);
    if (overflow) {
        sys_error(ID_OVERFLOW);
        return 0;
    }
    if (size > 0)
        buffer[stored] = 0;
    return stored;
}

void QtxFile::write_sequence(int number) { token_text().put('-').put_long(number).put(' ').write(fp_); }

int QtxFile::read_sequence() {
    int c = skip_space(fp_);
    if (c == '-') {
        long v = scan_long(fp_, RESTORE_NO_INT);
        take_separator(fp_);
        return (int)v;
    }
    if (c != EOF)
        text_ungetc(c, fp_);
    return -1;
}

void QtxFile::write_newline(int tabs) {
    put_char(fp_, '\n');
    for (int i = 0; i < tabs; ++i)
        put_char(fp_, '\t');
}

void QtxFile::write_terminator() { token_text().put('#').put('\n').write(fp_); }

void QtxFile::write_subtype_start() { token_text().put('{').put(' ').write(fp_); }

int QtxFile::read_subtype_start() {
    int c = skip_space(fp_);
    if (c == '{') {
        take_separator(fp_);
        return 1;
    }
    if (c != EOF)
        text_ungetc(c, fp_);
    return 0;
}

void QtxFile::write_subtype_end() { token_text().put('}').put(' ').write(fp_); }

int QtxFile::read_subtype_end() {
    int c = skip_space(fp_);
    if (c == '}') {
        take_separator(fp_);
        return 1;
    }
    if (c != EOF)
        text_ungetc(c, fp_);
    return 0;
}

TaggedData *QtxFile::read_data() {
    int c;
    do
        c = text_getc(fp_);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    switch (c) {
    case EOF:
        sys_error(RESTORE_EOF);
        return nullptr;
    case '#':
        // The terminator ends its line. Anything else after it means that the "#" stood inside
        // the data (a string's characters): the record cannot be kept as it was.
        for (;;) {
            c = text_getc(fp_);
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
        c = text_getc(fp_);
    }
    if (c != EOF)
        text_ungetc(c, fp_);
    text[n] = 0;
    return new TaggedData(TaggedData::literal_type, text.release());
}

long QtxFile::set_mark() { return ftell(fp_); }

long QtxFile::goto_mark(long mark) { return fseek(fp_, mark, SEEK_SET); }

int QtxFile::unknown_types_ok() { return 1; }
