/*
 * Writes and reads values as bare little-endian bytes, with no tag to say what follows. The reader
 * must therefore ask for the same types in the same order as the writer, or every later value is
 * misread. Integers, logicals, enumerations and record indices share one 32-bit form through
 * put_long and take_long; strings and names are a length followed by their characters. Writes
 * report a stream in error, and short reads are reported as the end of the file or as the missing
 * value.
 */
#include "kernel/kernutil/fileio/old_qbx_file.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/block_io.h"
#include "kernel/kernutil/fileio/byte_order.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/text_rules.h"

namespace {

void put_raw(FILE *fp, void const *data, size_t n) {
    if (!write_block(fp, data, n))
        sys_error(ERROR_IN_FWRITE);
}

void put_i32(FILE *fp, int32_t v) {
    unsigned char b[4];
    put_le32(b, (uint32_t)v);
    put_raw(fp, b, 4);
}

void put_long(FILE *fp, long v) {
    v = byte_swap_long(v);
    // A long may be wider than the 4 bytes stored: 2147483648 raises the error and nothing is
    // written.
    if (!fits_int32(v)) {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    put_i32(fp, (int32_t)v);
}

void put_double(FILE *fp, double v) {
    unsigned char b[8];
    put_le64(b, double_bits(byte_swap_double(v)));
    put_raw(fp, b, 8);
}

// n bytes, or the error: RESTORE_EOF at the end of the file, else the given one.
bool take(FILE *fp, unsigned char *b, size_t n, int error) {
    if (fread(b, 1, n, fp) == n)
        return true;
    sys_error(feof(fp) ? RESTORE_EOF : error);
    memset(b, 0, n);
    return false;
}

long take_long(FILE *fp) {
    unsigned char b[4];
    take(fp, b, 4, RESTORE_NO_INT);
    // The cast to int32_t keeps the sign when long is wider: four FF bytes give -1, not
    // 4294967295. read_id depends on negative lengths.
    return byte_swap_long((int32_t)get_le32(b));
}

// A stored infinity or NaN is no real of a save file.
double take_double(FILE *fp) {
    unsigned char b[8];
    take(fp, b, 8, RESTORE_NO_REAL);
    uint64_t bits = get_le64(b);
    // The bits are tested before they become a double, so a signalling NaN is never loaded.
    if (!finite_double_bits(bits)) {
        sys_error(RESTORE_NO_REAL);
        return 0.0;
    }
    return byte_swap_double(bits_double(bits));
}

size_t text_length(char const *text, unsigned length) {
    if (text == nullptr)
        return 0;
    // A length of 0 asks for the whole text; any other is an upper bound. "abc" gives 3 for a
    // length of 10 and 2 for a length of 2.
    return length == 0 ? strlen(text) : strnlen(text, length);
}

}  // namespace

OldQbxFile::OldQbxFile(FILE *fp) : fp_(fp) {}
OldQbxFile::~OldQbxFile() {}

// The words are ignored and the value is stored as it is; read_logical hands the stored number
// back without reducing it to 0 or 1.
void OldQbxFile::write_logical(int value, char const *, char const *) { put_long(fp_, value); }
int OldQbxFile::read_logical(char const *, char const *) { return (int)take_long(fp_); }
// Only the number is stored, so the table is not consulted on either side.
void OldQbxFile::write_enum(int value, enum_table const &) { put_long(fp_, value); }
int OldQbxFile::read_enum(enum_table const &) { return (int)take_long(fp_); }

void OldQbxFile::write_char(char c) {
    obri_putc((unsigned char)c, fp_);
    // The stream's error state is asked after the call, as the result of obri_putc is not used.
    if (obri_ferror(fp_))
        sys_error(ERROR_IN_FWRITE);
}

char OldQbxFile::read_char() {
    int c = obri_getc(fp_);
    if (c == EOF) {
        sys_error(RESTORE_EOF);
        return -1;
    }
    return (char)c;
}

void OldQbxFile::write_short(short v) {
    unsigned char b[2];
    put_le16(b, (uint16_t)v);
    put_raw(fp_, b, 2);
}

short OldQbxFile::read_short() {
    unsigned char b[2];
    take(fp_, b, 2, RESTORE_NO_INT);
    return (short)(int16_t)get_le16(b);
}

void OldQbxFile::write_long(long v) { put_long(fp_, v); }
long OldQbxFile::read_long() { return take_long(fp_); }

void OldQbxFile::write_float(float v) {
    unsigned char b[4];
    put_le32(b, float_bits(byte_swap_float(v)));
    put_raw(fp_, b, 4);
}

float OldQbxFile::read_float() {
    unsigned char b[4];
    take(fp_, b, 4, RESTORE_NO_REAL);
    uint32_t bits = get_le32(b);
    if (!finite_float_bits(bits)) {
        sys_error(RESTORE_NO_REAL);
        return 0.0f;
    }
    return byte_swap_float(bits_float(bits));
}

void OldQbxFile::write_double(double v) { put_double(fp_, v); }
double OldQbxFile::read_double() { return take_double(fp_); }

void OldQbxFile::write_string(char const *text, unsigned length) {
    size_t n = text_length(text, length);
    // Refused before the length goes out, so no length is left in the stream without its text.
    if (n > INT32_MAX) {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    put_long(fp_, (long)n);
    put_raw(fp_, text, n);
}

unsigned OldQbxFile::read_string(char *buffer, unsigned size) {
    long n = take_long(fp_);
    if (n < 0) {
        sys_error(RESTORE_NO_INT);
        return 0;
    }
    // The length has been read by now but the characters have not, so after this error the stream
    // stands at the start of the text. A size of 8 takes at most 7 characters, as the terminator
    // needs the last place.
    if (size != 0 && (unsigned long)n >= size) {
        sys_error(ID_OVERFLOW);
        return 0;
    }
    // A null buffer makes read_block drop the characters, which still leaves the stream at the
    // next value.
    if (!read_block(fp_, buffer, (size_t)n)) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    if (buffer)
        buffer[n] = 0;
    return (unsigned)n;
}

char *OldQbxFile::read_string(int &length) {
    length = 0;
    long n = take_long(fp_);
    if (n < 0) {
        sys_error(RESTORE_NO_INT);
        return nullptr;
    }
    // The length comes from the file, so storage grows with the characters that really arrive. The
    // caller's length stays 0 unless the whole text was read.
    char *text = read_block_new(fp_, (size_t)n);
    if (text == nullptr) {
        sys_error(RESTORE_EOF);
        return nullptr;
    }
    length = (int)n;
    return text;
}

void OldQbxFile::write_literal_string(char const *, unsigned) { sys_error(FILEIO_UNKNOWN_SUBTYPE_BINARY); }

void OldQbxFile::write_position(position const &p) {
    put_double(fp_, p.x());
    put_double(fp_, p.y());
    put_double(fp_, p.z());
}

position OldQbxFile::read_position() {
    double x = take_double(fp_);
    double y = take_double(fp_);
    double z = take_double(fp_);
    return position(x, y, z);
}

void OldQbxFile::write_vector(vector const &v) {
    put_double(fp_, v.x());
    put_double(fp_, v.y());
    put_double(fp_, v.z());
}

vector OldQbxFile::read_vector() {
    double x = take_double(fp_);
    double y = take_double(fp_);
    double z = take_double(fp_);
    return vector(x, y, z);
}

// The pointer's bits are taken as a signed number, so an index of -1 survives the trip through the
// file, and a null pointer is stored as 0.
void OldQbxFile::write_pointer(void *index) { put_long(fp_, (long)(intptr_t)index); }
void *OldQbxFile::read_pointer() { return (void *)(intptr_t)take_long(fp_); }

void OldQbxFile::write_header(int version, int records, int entities, int history) {
    put_long(fp_, version);
    put_long(fp_, records);
    put_long(fp_, entities);
    put_long(fp_, history);
}

int OldQbxFile::read_header(int &version, int &records, int &entities, int &history) {
    long mark = set_mark();
    unsigned char b[16];
    // Read with fread and not with take_long: a stream shorter than 16 bytes is an answer here,
    // not an error. Going back to the mark lets the caller try another form. Any 16 bytes pass as
    // a header, so the caller has to judge the numbers.
    if (fread(b, 1, 16, fp_) != 16) {
        goto_mark(mark);
        return 0;
    }
    version = (int32_t)get_le32(b);
    records = (int32_t)get_le32(b + 4);
    entities = (int32_t)get_le32(b + 8);
    history = (int32_t)get_le32(b + 12);
    return 1;
}

// The sign of a length tells whether another part follows. "ab-c" at level 1 goes out as -2, "ab",
// 1, "c"; at level 2 the last length is -1, and the next call adds to the same name. The dashes
// are not stored.
void OldQbxFile::write_id(char const *name, int level) {
    if (name == nullptr)
        return;
    for (char const *p = name;;) {
        char const *dash = strchr(p, '-');
        size_t n = dash ? (size_t)(dash - p) : strlen(p);
        if (n > INT32_MAX) {
            sys_error(ID_OVERFLOW);
            return;
        }
        bool more = dash != nullptr || level != 1;
        put_long(fp_, more ? -(long)n : (long)n);
        put_raw(fp_, p, n);
        if (!dash)
            break;
        p = dash + 1;
    }
}

// Puts the parts back together with dashes until a length that is not negative ends the name: -2,
// "ab", 1, "c" gives "ab-c" and answers 4. Without a buffer or a positive size the name is passed
// over and only its length is counted.
int OldQbxFile::read_id(char *buffer, int size) {
    bool store = size > 0 && buffer != nullptr;
    long long total = 0;
    for (;;) {
        long v = take_long(fp_);
        // Widened before the sign is changed, since the lowest 32-bit value has no positive
        // counterpart in 32 bits.
        long long n = v < 0 ? -(long long)v : (long long)v;
        // Keeps one place free behind each part, for its dash or the terminator. "ab-c" fits a
        // size of 5; with 4, the second part fails because 3 + 1 reaches the size.
        if (size > 0 && total + n >= size) {
            sys_error(ID_OVERFLOW);
            return 0;
        }
        if (!read_block(fp_, store ? buffer + total : nullptr, (size_t)n)) {
            sys_error(RESTORE_EOF);
            return 0;
        }
        total += n;
        if (v < 0) {
            if (store)
                buffer[total] = '-';
            ++total;
            continue;
        }
        if (store)
            buffer[total] = 0;
        return total > INT32_MAX ? INT32_MAX : (int)total;
    }
}

// Record ends and subtype brackets leave no trace in the stream, so the reads below consume
// nothing and answer 0.
void OldQbxFile::write_terminator() {}
void OldQbxFile::write_subtype_start() {}
int OldQbxFile::read_subtype_start() { return 0; }
void OldQbxFile::write_subtype_end() {}
int OldQbxFile::read_subtype_end() { return 0; }

// Marks are plain file offsets, so going back needs a stream that can seek. goto_mark answers
// fseek's result, 0 on success.
long OldQbxFile::set_mark() { return ftell(fp_); }
long OldQbxFile::goto_mark(long mark) { return fseek(fp_, mark, SEEK_SET); }
// Untagged values do not show where an unknown object ends, so it can be neither kept nor passed
// over.
int OldQbxFile::unknown_types_ok() { return 0; }
