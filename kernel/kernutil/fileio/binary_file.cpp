/*
 * Writes values as a kind tag followed by little-endian bytes, and reads them back through the raw
 * read and write that a derived class supplies. Typed readers first call read_type or test_type,
 * which either takes a tag or reports that a pending literal will supply the value as text. That
 * literal, held in literal_, is the state the readers share: while it has text left, typed reads
 * draw on it and the file does not advance. read_data instead takes whatever item comes next and
 * returns it as a TaggedData. Length and range checks in the writers come before the first byte
 * goes out, so a refused value leaves nothing half written.
 */
#include "kernel/kernutil/fileio/binary_file.h"

#include <float.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <memory>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/byte_order.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/fileio/text_rules.h"

namespace {

constexpr char binary_magic[] = "OBRI BinaryFile";
// The terminating zero is not part of the file, so 15 characters are written and compared.
constexpr unsigned magic_length = sizeof binary_magic - 1;

// Kinds that a pending literal can give.
bool literal_kind(DataType t) {
    // The first test is a range over the enum's numbering, so a kind added or moved between
    // char_type and false_type changes what is accepted here.
    return (t >= TaggedData::char_type && t <= TaggedData::false_type) || t == TaggedData::position_type ||
           t == TaggedData::vector_type;
}

// A length of 0 means that the text runs to its terminator; otherwise length is only an upper
// bound. "abc" gives 3 for length 0 or 10, and 2 for length 2. Null text counts as empty.
size_t text_length(char const *text, unsigned length) {
    if (text == nullptr)
        return 0;
    return length == 0 ? strlen(text) : strnlen(text, length);
}

// The first allocation of read_chars_new; longer texts grow from here.
constexpr size_t first_chunk = 65536;
// The stream's read and write take an unsigned count, so longer runs held in a size_t are split
// into pieces of this size.
constexpr unsigned read_chunk = 1u << 30;

}  // namespace

BinaryFile::BinaryFile() : literal_(nullptr) {}

// The destructor deletes literal_, so two objects must not share one reader.
BinaryFile::BinaryFile(BinaryFile const &other)
    : FileInterface(other), literal_(other.literal_ ? new LiteralReader(*other.literal_) : nullptr) {}

BinaryFile &BinaryFile::operator=(BinaryFile const &other) {
    if (this != &other) {
        // The copy is made before the old reader is deleted, so an exception from new leaves this
        // object as it was.
        LiteralReader *copy = other.literal_ ? new LiteralReader(*other.literal_) : nullptr;
        delete literal_;
        literal_ = copy;
        note_stream_state(this);
    }
    return *this;
}

BinaryFile::~BinaryFile() { delete literal_; }

// Dropping a used-up reader here lets the typed readers tell their cases apart: after read_type
// gives no_type, a non-null literal_ means that text is waiting, and a null one means that no
// value was found.
LiteralReader *BinaryFile::pending_literal() {
    if (literal_ && literal_->exhausted()) {
        delete literal_;
        literal_ = nullptr;
        note_stream_state(this);
    }
    return literal_;
}

// ---- raw helpers

namespace {

// Reads n raw characters through the stream's read; null buf drops them.
bool read_chars(BinaryFile &f, char *buf, size_t n) {
    // With no buffer to fill, the characters still have to be consumed to keep the stream in step,
    // so they pass through this scratch area in pieces of up to 4096.
    char scratch[4096];
    while (n > 0) {
        unsigned want;
        char *dst;
        if (buf) {
            want = n < read_chunk ? (unsigned)n : read_chunk;
            dst = buf;
        } else {
            want = n < sizeof scratch ? (unsigned)n : (unsigned)sizeof scratch;
            dst = scratch;
        }
        // A short read is only reported to the caller, which chooses the error to raise.
        if (f.read(dst, want, 0) != want)
            return false;
        if (buf)
            buf += want;
        n -= want;
    }
    return true;
}

// n raw characters into new[] storage, terminated; grows as the characters arrive.
char *read_chars_new(BinaryFile &f, size_t n) {
    // The length comes from the file and may be damaged, so memory grows only as characters really
    // arrive. For n = 100000 the first buffer holds 65536; once that is full, doubling would pass
    // n, so the next holds exactly 100000 and the remaining 34464 are read. A false huge length
    // thus fails at the end of the data instead of asking for all its memory at once.
    size_t cap = n < first_chunk ? n : first_chunk;
    // cap leaves out the terminator, hence the extra byte here and in each larger buffer. With n =
    // 0 the loop is skipped and the result is an empty string, not null.
    std::unique_ptr<char[]> text(new char[cap + 1]);
    size_t got = 0;
    while (got < n) {
        if (got == cap) {
            size_t grown = cap * 2 < n ? cap * 2 : n;
            std::unique_ptr<char[]> bigger(new char[grown + 1]);
            memcpy(bigger.get(), text.get(), got);
            text = std::move(bigger);
            cap = grown;
        }
        if (!read_chars(f, text.get() + got, cap - got))
            return nullptr;
        got = cap;
    }
    text[n] = 0;
    // The caller now owns the new[] storage; null is returned only when the characters ran out.
    return text.release();
}

// Reads the value's bytes without a tag, which the caller has already taken. After a short read
// the missing bytes are zero, because read_and_test fills them.
int32_t take_i32(BinaryFile &f) {
    unsigned char b[4];
    f.read_and_test(b, 4, 1);
    return (int32_t)get_le32(b);
}

int16_t take_i16(BinaryFile &f) {
    unsigned char b[2];
    f.read_and_test(b, 2, 1);
    return (int16_t)get_le16(b);
}

// A stored infinity or NaN is no real of a save file (the text form cannot hold one either).
double take_double(BinaryFile &f) {
    unsigned char b[8];
    f.read_and_test(b, 8, 1);
    uint64_t bits = get_le64(b);
    // The test is made on the bit pattern, before a double is formed from it.
    if (!finite_double_bits(bits)) {
        sys_error(RESTORE_NO_REAL);
        return 0.0;
    }
    return bits_double(bits);
}

float take_float(BinaryFile &f) {
    unsigned char b[4];
    f.read_and_test(b, 4, 1);
    uint32_t bits = get_le32(b);
    if (!finite_float_bits(bits)) {
        sys_error(RESTORE_NO_REAL);
        return 0.0f;
    }
    return bits_float(bits);
}

// Writes no tag: it serves the header, whose fields stand at fixed places.
void put_i32(BinaryFile &f, int32_t v) {
    unsigned char b[4];
    put_le32(b, (uint32_t)v);
    f.write(b, 4, 1);
}

void put_double(BinaryFile &f, double v) {
    unsigned char b[8];
    put_le64(b, double_bits(v));
    f.write(b, 8, 1);
}

// Both the string's length (in the width that it needs) and its characters.
void put_chars(BinaryFile &f, char const *text, size_t n) {
    // Only the characters are written here; the caller has already written the tag and the length.
    // With n = 0 nothing is written and text may be null.
    while (n > 0) {
        unsigned k = n < read_chunk ? (unsigned)n : read_chunk;
        f.write(text, k, 0);
        text += k;
        n -= k;
    }
}

}  // namespace

void BinaryFile::write_tagged(DataType tag, void const *data, unsigned length, int swap) {
    unsigned char t = (unsigned char)tag;
    write(&t, 1, 0);
    if (data && length)
        write(data, length, swap);
}

DataType BinaryFile::read_data_type() {
    unsigned char t = 0;
    // Looks at the file alone and ignores any pending literal, so callers must deal with that
    // first, as read_type and read_data do.
    if (read(&t, 1, 0) != 1) {
        sys_error(RESTORE_EOF);
        return TaggedData::no_type;
    }
    // A byte that is no kind is a damaged file, not a kind to go on with.
    if (t > TaggedData::enum_type) {
        sys_error(RESTORE_NO_INT);
        return TaggedData::no_type;
    }
    return (DataType)t;
}

DataType BinaryFile::read_type() {
    for (;;) {
        // While text is pending no tag is taken; no_type sends the caller to literal_.
        if (pending_literal())
            return TaggedData::no_type;
        DataType t = read_data_type();
        if (t != TaggedData::literal_type)
            return t;
        int32_t n = take_i32(*this);
        if (n < 0) {
            sys_error(RESTORE_NO_INT);
            return TaggedData::no_type;
        }
        char *text = read_chars_new(*this, (size_t)n);
        if (text == nullptr) {
            sys_error(RESTORE_EOF);
            return TaggedData::no_type;
        }
        // literal_ is null here, since pending_literal returned null at the top of the loop, so no
        // earlier reader is lost.
        literal_ = new LiteralReader(text, (size_t)n);
        note_stream_state(this);
        // A literal of white space only is skipped: the loop reads the next tag.
    }
}

DataType BinaryFile::test_type(DataType expected, int error) {
    DataType t = read_type();
    // An expected kind of no_type accepts whatever was read.
    if (t == expected || expected == TaggedData::no_type)
        return t;
    // Whether the text really holds such a value shows only when the caller parses it.
    if (t == TaggedData::no_type && literal_ && literal_kind(expected))
        return t;
    sys_error(error);
    return t;
}

unsigned BinaryFile::read_and_test(void *buffer, unsigned length, int swap) {
    unsigned got = read(buffer, length, swap);
    if (got < length) {
        // Clearing the tail gives callers defined bytes even after a short read: with 4 asked and
        // 2 read, bytes 2 and 3 become zero.
        memset((char *)buffer + got, 0, length - got);
        sys_error(RESTORE_EOF);
    }
    return got;
}

// The two wider lengths are stored as signed numbers, so a set top bit marks damage: the bytes FF
// FF read as -1 and raise the error instead of giving 65535.
unsigned BinaryFile::read_string_length(DataType tag) {
    switch (tag) {
    case TaggedData::string_type: {
        unsigned char b = 0;
        read_and_test(&b, 1, 0);
        return b;
    }
    case TaggedData::long_string_type: {
        int16_t n = take_i16(*this);
        if (n < 0)
            break;
        return (unsigned)n;
    }
    case TaggedData::huge_string_type: {
        int32_t n = take_i32(*this);
        if (n < 0)
            break;
        return (unsigned)n;
    }
    default:
        break;
    }
    sys_error(RESTORE_NO_INT);
    return 0;
}

// ---- the stream operations

void BinaryFile::write_logical(int value, char const *, char const *) {
    // The tag alone is the value; the two words matter only to text forms.
    write_tagged(value ? TaggedData::true_type : TaggedData::false_type, nullptr, 0, 0);
}

// Several kinds are acceptable, so this calls read_type and not test_type, which knows a single
// expected kind. A long counts as true when it is not zero.
int BinaryFile::read_logical(char const *false_word, char const *true_word) {
    DataType t = read_type();
    if (t == TaggedData::no_type && literal_)
        return literal_->read_logical(false_word, true_word);
    if (t == TaggedData::true_type)
        return 1;
    if (t == TaggedData::false_type)
        return 0;
    if (t == TaggedData::long_type)
        return take_i32(*this) != 0;
    sys_error(RESTORE_NO_LOGICAL);
    return 0;
}

void BinaryFile::write_enum(int value, enum_table const &) {
    unsigned char b[4];
    put_le32(b, (uint32_t)(int32_t)value);
    write_tagged(TaggedData::enum_type, b, 4, 1);
}

// The table is needed only to read a pending literal; a tagged value, stored as an enum or as a
// long, is returned as its number.
int BinaryFile::read_enum(enum_table const &table) {
    DataType t = read_type();
    if (t == TaggedData::no_type && literal_)
        return literal_->read_enum(table);
    if (t == TaggedData::long_type || t == TaggedData::enum_type)
        return take_i32(*this);
    sys_error(RESTORE_NO_ENUM);
    return 0;
}

void BinaryFile::write_char(char c) { write_tagged(TaggedData::char_type, &c, 1, 0); }

char BinaryFile::read_char() {
    if (test_type(TaggedData::char_type, RESTORE_NO_INT) == TaggedData::no_type && literal_)
        return (char)literal_->next_char();
    char c = 0;
    read_and_test(&c, 1, 0);
    return c;
}

void BinaryFile::write_short(short v) {
    unsigned char b[2];
    put_le16(b, (uint16_t)v);
    write_tagged(TaggedData::short_type, b, 2, 1);
}

short BinaryFile::read_short() {
    if (test_type(TaggedData::short_type, RESTORE_NO_INT) == TaggedData::no_type && literal_) {
        long v = literal_->read_integer();
        // An integer read from text can be wider than a short: 40000 raises the error and gives 0
        // instead of wrapping round.
        if (v < INT16_MIN || v > INT16_MAX) {
            sys_error(RESTORE_NO_INT);
            return 0;
        }
        return (short)v;
    }
    return take_i16(*this);
}

void BinaryFile::write_long(long v) {
    // The file holds 4 bytes, while long has 8 on some platforms; there 3000000000 is refused
    // instead of being cut.
    if (!fits_int32(v)) {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    unsigned char b[4];
    put_le32(b, (uint32_t)(int32_t)v);
    write_tagged(TaggedData::long_type, b, 4, 1);
}

// String tags are accepted too, and their length is the result. For a stored "abc" this returns 3
// and leaves the stream at the "a", so the caller must then take the characters itself.
long BinaryFile::read_long() {
    DataType t = read_type();
    switch (t) {
    case TaggedData::no_type:
        if (literal_)
            return literal_->read_integer();
        break;
    case TaggedData::long_type:
    case TaggedData::huge_string_type:
        return take_i32(*this);
    case TaggedData::string_type: {
        unsigned char b = 0;
        read_and_test(&b, 1, 0);
        return b;
    }
    case TaggedData::long_string_type:
        return take_i16(*this);
    default:
        break;
    }
    sys_error(RESTORE_NO_INT);
    return 0;
}

void BinaryFile::write_float(float v) {
    unsigned char b[4];
    put_le32(b, float_bits(v));
    write_tagged(TaggedData::float_type, b, 4, 1);
}

float BinaryFile::read_float() {
    if (test_type(TaggedData::float_type, RESTORE_NO_REAL) == TaggedData::no_type && literal_) {
        double v = literal_->read_real();
        // Text is parsed as a double, so a finite value such as 1e39 can still be too large for a
        // float.
        if (fabs(v) > FLT_MAX) {
            sys_error(RESTORE_NO_REAL);
            return 0.0f;
        }
        return (float)v;
    }
    return take_float(*this);
}

void BinaryFile::write_double(double v) {
    unsigned char b[8];
    put_le64(b, double_bits(v));
    write_tagged(TaggedData::double_type, b, 8, 1);
}

double BinaryFile::read_double() {
    if (test_type(TaggedData::double_type, RESTORE_NO_REAL) == TaggedData::no_type && literal_)
        return literal_->read_real();
    return take_double(*this);
}

// The shortest length field that fits is chosen: 254 characters take one byte, 255 to 32767 take
// two, and more take four. The limits of the wider two match the signed lengths that
// read_string_length accepts.
void BinaryFile::write_string(char const *text, unsigned length) {
    size_t n = text_length(text, length);
    unsigned char b[4];
    if (n <= 254) {
        b[0] = (unsigned char)n;
        write_tagged(TaggedData::string_type, b, 1, 0);
    } else if (n <= 32767) {
        put_le16(b, (uint16_t)n);
        write_tagged(TaggedData::long_string_type, b, 2, 1);
    } else if (n <= INT32_MAX) {
        put_le32(b, (uint32_t)n);
        write_tagged(TaggedData::huge_string_type, b, 4, 1);
    } else {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    put_chars(*this, text, n);
}

// A size of 0 sets no bound, so a buffer given with it must be large enough for whatever is
// stored. A null buffer consumes the characters and still gives the length.
unsigned BinaryFile::read_string(char *buffer, unsigned size) {
    DataType t = read_type();
    if (t == TaggedData::no_type && literal_)
        return literal_->read_string(buffer, size);
    unsigned n = read_string_length(t);
    // Equality is refused as well, since the terminator needs a place: a size of 10 takes at most
    // 9 characters.
    if (size != 0 && n >= size) {
        sys_error(ID_OVERFLOW);
        return 0;
    }
    if (!read_chars(*this, buffer, n)) {
        sys_error(RESTORE_EOF);
        return 0;
    }
    if (buffer)
        buffer[n] = 0;
    return n;
}

// The caller owns the new[] result. An empty string gives a terminated buffer and length 0, while
// null means that the characters ran out.
char *BinaryFile::read_string(int &length) {
    length = 0;
    DataType t = read_type();
    if (t == TaggedData::no_type && literal_)
        return literal_->read_string(length);
    unsigned n = read_string_length(t);
    char *text = read_chars_new(*this, n);
    if (text == nullptr) {
        sys_error(RESTORE_EOF);
        return nullptr;
    }
    // The cast cannot overflow, because read_string_length rejects negative lengths and so gives
    // at most INT32_MAX.
    length = (int)n;
    return text;
}

void BinaryFile::write_literal_string(char const *text, unsigned length) {
    size_t n = text_length(text, length);
    if (n > INT32_MAX) {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    unsigned char b[4];
    // Unlike a string, a literal has the four-byte length whatever its size; read_type and
    // read_data rely on that.
    put_le32(b, (uint32_t)n);
    write_tagged(TaggedData::literal_type, b, 4, 1);
    put_chars(*this, text, n);
}

void BinaryFile::write_position(position const &p) {
    // One tag covers all three coordinates, which follow as bare doubles.
    write_tagged(TaggedData::position_type, nullptr, 0, 0);
    put_double(*this, p.x());
    put_double(*this, p.y());
    put_double(*this, p.z());
}

position BinaryFile::read_position() {
    if (test_type(TaggedData::position_type, RESTORE_NO_REAL) == TaggedData::no_type && literal_)
        return literal_->read_position();
    // Separate statements fix the order x, y, z. Calls placed directly in the argument list could
    // run in any order and mix up the coordinates.
    double x = take_double(*this);
    double y = take_double(*this);
    double z = take_double(*this);
    return position(x, y, z);
}

void BinaryFile::write_vector(vector const &v) {
    write_tagged(TaggedData::vector_type, nullptr, 0, 0);
    put_double(*this, v.x());
    put_double(*this, v.y());
    put_double(*this, v.z());
}

vector BinaryFile::read_vector() {
    if (test_type(TaggedData::vector_type, RESTORE_NO_REAL) == TaggedData::no_type && literal_)
        return literal_->read_vector();
    double x = take_double(*this);
    double y = take_double(*this);
    double z = take_double(*this);
    return vector(x, y, z);
}

// The pointer carries an index, not an address, which is why 4 bytes are enough and larger values
// are refused.
void BinaryFile::write_pointer(void *index) {
    intptr_t v = (intptr_t)index;
    if (!fits_int32(v)) {
        sys_error(ERROR_IN_FWRITE);
        return;
    }
    unsigned char b[4];
    put_le32(b, (uint32_t)(int32_t)v);
    write_tagged(TaggedData::pointer_type, b, 4, 1);
}

void *BinaryFile::read_pointer() {
    test_type(TaggedData::pointer_type, RESTORE_NO_INT);
    // Going through intptr_t keeps the sign where pointers are wider than 4 bytes, so a written
    // index of -1 comes back as -1.
    return (void *)(intptr_t)take_i32(*this);
}

void BinaryFile::write_header(int version, int records, int entities, int history) {
    // The header has no tags: 15 characters and four 4-byte numbers, 31 bytes in all, in the order
    // that read_header expects.
    write(binary_magic, magic_length, 0);
    put_i32(*this, version);
    put_i32(*this, records);
    put_i32(*this, entities);
    put_i32(*this, history);
}

int BinaryFile::read_header(int &version, int &records, int &entities, int &history) {
    // A failed match must leave the stream where it stood, so the position is kept for goto_mark.
    // In that case 0 is returned, no error is raised here and the four results stay untouched.
    long mark = set_mark();
    char magic[magic_length];
    unsigned char b[16];
    bool ok = read(magic, magic_length, 0) == magic_length && memcmp(magic, binary_magic, magic_length) == 0;
    // The numbers are read one at a time because byte reversal works on a single value of at most
    // 8 bytes; one read of 16 would not fit that.
    for (int i = 0; ok && i < 4; ++i)
        ok = read(b + 4 * i, 4, 1) == 4;
    if (!ok) {
        goto_mark(mark);
        return 0;
    }
    version = (int32_t)get_le32(b);
    records = (int32_t)get_le32(b + 4);
    entities = (int32_t)get_le32(b + 8);
    history = (int32_t)get_le32(b + 12);
    return 1;
}

// The name is split at each dash and every part becomes its own tagged item. "a-b" at level 1
// gives a level2 item "a" and a level1 item "b".
void BinaryFile::write_id(char const *name, int level) {
    if (name == nullptr)
        return;
    // Every part is checked before any is written.
    for (char const *p = name;;) {
        char const *dash = strchr(p, '-');
        size_t n = dash ? (size_t)(dash - p) : strlen(p);
        // A part's length is stored in one byte.
        if (n > 255) {
            sys_error(ID_OVERFLOW);
            return;
        }
        if (!dash)
            break;
        p = dash + 1;
    }
    for (char const *p = name;;) {
        char const *dash = strchr(p, '-');
        size_t n = dash ? (size_t)(dash - p) : strlen(p);
        // A level2 tag tells read_id that another part follows. The last part gets level1 only
        // when level is 1; otherwise the name stays open and the next write_id continues it.
        DataType tag = (dash || level != 1) ? TaggedData::level2_id_type : TaggedData::level1_id_type;
        unsigned char len = (unsigned char)n;
        write_tagged(tag, &len, 1, 0);
        put_chars(*this, p, n);
        if (!dash)
            break;
        p = dash + 1;
    }
}

// Joins the parts again with dashes until a level1 item ends the name: level2 "a" and level1 "b"
// give "a-b" and the result 3. Without a usable buffer the parts are consumed and only the length
// is returned.
int BinaryFile::read_id(char *buffer, int size) {
    int limit = size >= 1 ? size - 1 : 32767;
    bool store = size >= 1 && buffer != nullptr;
    int total = 0;
    for (;;) {
        DataType t = read_type();
        if (t != TaggedData::level1_id_type && t != TaggedData::level2_id_type) {
            sys_error(RESTORE_NO_INT);
            return 0;
        }
        unsigned char len = 0;
        read_and_test(&len, 1, 0);
        // The test keeps one place free after the part for its dash or terminator. With a size of
        // 10 the limit is 9, so total plus len may reach 8 at most.
        if (total + (int)len >= limit) {
            sys_error(ID_OVERFLOW);
            return 0;
        }
        if (!read_chars(*this, store ? buffer + total : nullptr, len)) {
            sys_error(RESTORE_EOF);
            return 0;
        }
        total += len;
        if (t == TaggedData::level2_id_type) {
            if (store)
                buffer[total] = '-';
            ++total;
            continue;
        }
        if (store)
            buffer[total] = 0;
        return total;
    }
}

// Sequence numbers and line breaks have no place in this form. Nothing is written, so
// read_sequence must consume nothing either, and it answers -1.
void BinaryFile::write_sequence(int) {}
int BinaryFile::read_sequence() { return -1; }
void BinaryFile::write_newline(int) {}

void BinaryFile::write_terminator() { write_tagged(TaggedData::terminator_type, nullptr, 0, 0); }
void BinaryFile::write_subtype_start() { write_tagged(TaggedData::subtype_start_type, nullptr, 0, 0); }
void BinaryFile::write_subtype_end() { write_tagged(TaggedData::subtype_end_type, nullptr, 0, 0); }

int BinaryFile::read_subtype_start() {
    read_type();
    return 1;
}

int BinaryFile::read_subtype_end() {
    read_type();
    return 1;
}

TaggedData *BinaryFile::read_data() {
    // What typed reads left of a pending literal is kept data too.
    if (LiteralReader *lit = pending_literal()) {
        size_t n = lit->rest_length();
        char *text = new char[n + 1];
        // The remaining text is copied out before the reader that holds it is deleted.
        memcpy(text, lit->rest(), n);
        text[n] = 0;
        delete literal_;
        literal_ = nullptr;
        note_stream_state(this);
        return new TaggedData(TaggedData::literal_type, text);
    }
    // The raw tag is read here, not read_type, so that a literal arrives as an item of its own
    // instead of becoming the pending literal.
    DataType t = read_data_type();
    switch (t) {
    case TaggedData::byte_type: {
        unsigned char b = 0;
        read_and_test(&b, 1, 0);
        return new TaggedData(b);
    }
    case TaggedData::char_type: {
        char c = 0;
        read_and_test(&c, 1, 0);
        return new TaggedData(c);
    }
    case TaggedData::short_type:
        return new TaggedData((short)take_i16(*this));
    case TaggedData::long_type:
        // These constructors get no kind, only a value, so the argument's type has to tell them
        // apart; the cast makes this a long whatever type int32_t stands for.
        return new TaggedData((long)take_i32(*this));
    case TaggedData::float_type:
        return new TaggedData(take_float(*this));
    case TaggedData::double_type:
        return new TaggedData(take_double(*this));
    case TaggedData::string_type:
    case TaggedData::long_string_type:
    case TaggedData::huge_string_type: {
        unsigned n = read_string_length(t);
        char *text = read_chars_new(*this, n);
        if (text == nullptr) {
            sys_error(RESTORE_EOF);
            return nullptr;
        }
        // All three string tags end in the same constructor, and the width of the stored length is
        // not passed on.
        return new TaggedData(text);
    }
    case TaggedData::true_type:
    case TaggedData::false_type:
    case TaggedData::subtype_start_type:
    case TaggedData::subtype_end_type:
        // These kinds have no bytes after the tag, so there is no value to read.
        return new TaggedData(t, nullptr);
    case TaggedData::pointer_type:
        return new TaggedData(t, (void *)(intptr_t)take_i32(*this));
    case TaggedData::level1_id_type:
    // Each part stays an item with its own level tag; joining parts with dashes is left to
    // read_id.
    case TaggedData::level2_id_type: {
        unsigned char len = 0;
        read_and_test(&len, 1, 0);
        char *text = read_chars_new(*this, len);
        if (text == nullptr) {
            sys_error(RESTORE_EOF);
            return nullptr;
        }
        return new TaggedData(t, text);
    }
    case TaggedData::literal_type: {
        int32_t n = take_i32(*this);
        if (n < 0) {
            sys_error(RESTORE_NO_INT);
            return nullptr;
        }
        char *text = read_chars_new(*this, (size_t)n);
        if (text == nullptr) {
            sys_error(RESTORE_EOF);
            return nullptr;
        }
        return new TaggedData(t, text);
    }
    case TaggedData::position_type: {
        double x = take_double(*this);
        double y = take_double(*this);
        double z = take_double(*this);
        return new TaggedData(position(x, y, z));
    }
    case TaggedData::vector_type: {
        double x = take_double(*this);
        double y = take_double(*this);
        double z = take_double(*this);
        return new TaggedData(vector(x, y, z));
    }
    case TaggedData::enum_type:
        // The number travels in the pointer argument, as an index does for pointer_type.
        return new TaggedData(t, (void *)(intptr_t)take_i32(*this));
    default:
        // Kinds without a case, the terminator among them, give null, as do the failed reads
        // above.
        return nullptr;
    }
}

int BinaryFile::unknown_types_ok() { return 1; }
