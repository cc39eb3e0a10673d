#include "kernel/kernutil/fileio/qbx_file.h"

#include <stdint.h>
#include <string.h>

#include <typeinfo>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/block_io.h"
#include "kernel/kernutil/fileio/byte_order.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"

namespace {

// 1 writes byte-reversed (big-endian) files on a little-endian host, 2 on a big-endian one;
// 0 writes the host's order.
option_header binary_format_option("bin#ary_format", 0);

constexpr char binary_magic[] = "OBRI BinaryFile";
constexpr unsigned magic_length = sizeof binary_magic - 1;

void reverse_bytes(unsigned char *b, unsigned n) {
    for (unsigned i = 0, j = n - 1; i < j; ++i, --j) {
        unsigned char t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

// n bytes, 1 to 16, in a few fixed-width moves (which may overlap) rather than a call.
inline void copy_short(unsigned char *to, unsigned char const *from, unsigned n) {
    if (n >= 8) {
        uint64_t a, b;
        memcpy(&a, from, 8);
        memcpy(&b, from + n - 8, 8);
        memcpy(to, &a, 8);
        memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        memcpy(&a, from, 4);
        memcpy(&b, from + n - 4, 4);
        memcpy(to, &a, 4);
        memcpy(to + n - 4, &b, 4);
    } else {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// The bytes through the runtime's unlocked write when no callback serves the stream (plain, as
// the caller found), else through the output callbacks; an error of the stream either way raises.
void put_bytes(FILE *fp, void const *data, unsigned length, bool plain) {
    if (plain) {
        // A value's few bytes straight into the stream's buffer while it has room.
        if (length - 1 < 16 && fp->_IO_write_ptr != nullptr && fp->_IO_write_end - fp->_IO_write_ptr >= 16) {
            copy_short((unsigned char *)fp->_IO_write_ptr, (unsigned char const *)data, length);
            fp->_IO_write_ptr += length;
            if (ferror_unlocked(fp))
                sys_error(ERROR_IN_FWRITE);
            return;
        }
        if (!put_plain(fp, data, length))
            sys_error(ERROR_IN_FWRITE);
        return;
    }
    obri_fwrite(data, 1, (int)length, fp);
    if (obri_ferror(fp))
        sys_error(ERROR_IN_FWRITE);
}

}  // namespace

QbxFile::QbxFile(FILE *fp)
    : fp_(fp), host_order_(0), swap_(0), inputs_(&get_input_callback_list()), outputs_(&get_output_callback_list()) {}
// The readers of savres_io.h must not take values from a stream whose file is gone.
QbxFile::~QbxFile() {
    if (ActiveFile == this)
        savres_reader.plain = nullptr;
}

// Only this form itself: a derived form may read its values otherwise.
FILE *plain_tagged_stream(FileInterface const *f) {
    if (f == nullptr || typeid(*f) != typeid(QbxFile))
        return nullptr;
    QbxFile const *const q = static_cast<QbxFile const *>(f);
    return q->plain_read_stream();
}

inline bool QbxFile::plain_output_now() const {
    if (fp_ != nullptr && inputs_->first() == nullptr && outputs_->first() == nullptr)
        return true;
    return plain_output(fp_);
}

unsigned QbxFile::read(void *buffer, unsigned length, int swap) {
    if (length == 0)
        return 0;
    // One thread only: the stream needs no lock per value, and a value's few bytes come
    // straight from the stream's buffer.
    unsigned got = 0;
    if (length <= 8) {
        unsigned char *b = (unsigned char *)buffer;
        // What getc_unlocked takes one at a time, taken at once when the buffer holds it all.
        if (fp_->_IO_read_ptr != nullptr && fp_->_IO_read_end - fp_->_IO_read_ptr >= (long)length) {
            memcpy(b, fp_->_IO_read_ptr, length);
            fp_->_IO_read_ptr += length;
            got = length;
        } else {
            int c;
            while (got < length && (c = getc_unlocked(fp_)) != EOF)
                b[got++] = (unsigned char)c;
        }
    } else {
        got = (unsigned)fread_unlocked(buffer, 1, length, fp_);
    }
    if (swap && swap_ && length <= 8 && got > 1)
        reverse_bytes((unsigned char *)buffer, got);
    return got;
}

void QbxFile::write(void const *data, unsigned length, int swap) {
    if (length > 0) {
        unsigned char b[8];
        if (swap && swap_ && length <= 8) {
            memcpy(b, data, length);
            reverse_bytes(b, length);
            data = b;
        }
        put_bytes(fp_, data, length, plain_output_now());
        return;
    }
    if (obri_ferror(fp_))
        sys_error(ERROR_IN_FWRITE);
}

void QbxFile::write_tagged(DataType tag, void const *data, unsigned length, int swap) {
    bool const plain = plain_output_now();
    // The tag and a value of at most 8 bytes built in the stream's buffer itself while it has
    // room: what put_bytes would copy there.
    if (plain && (data == nullptr || length <= 8) && fp_->_IO_write_ptr != nullptr &&
        fp_->_IO_write_end - fp_->_IO_write_ptr >= 16) {
        unsigned char *const at = (unsigned char *)fp_->_IO_write_ptr;
        unsigned const n = data == nullptr ? 0 : length;
        at[0] = (unsigned char)tag;
        if (n > 0) {
            copy_short(at + 1, (unsigned char const *)data, n);
            if (swap && swap_)
                reverse_bytes(at + 1, n);
        }
        fp_->_IO_write_ptr += n + 1;
        if (ferror_unlocked(fp_))
            sys_error(ERROR_IN_FWRITE);
        return;
    }
    // A tag alone (a terminator, a logical): its one byte, as the general way writes it.
    if (data == nullptr || length == 0) {
        unsigned char const t = (unsigned char)tag;
        put_bytes(fp_, &t, 1, plain);
        return;
    }
    if (length > 8) {
        BinaryFile::write_tagged(tag, data, length, swap);
        return;
    }
    unsigned char b[9];
    b[0] = (unsigned char)tag;
    memcpy(b + 1, data, length);
    if (swap && swap_)
        reverse_bytes(b + 1, length);
    put_bytes(fp_, b, length + 1, plain);
}

unsigned char const *QbxFile::value_at_once(DataType tag, unsigned length) {
    if (literal_ != nullptr || swap_ || fp_->_IO_read_ptr == nullptr ||
        fp_->_IO_read_end - fp_->_IO_read_ptr < (long)length + 1 || (unsigned char)fp_->_IO_read_ptr[0] != tag)
        return nullptr;
    unsigned char const *b = (unsigned char const *)fp_->_IO_read_ptr + 1;
    fp_->_IO_read_ptr += length + 1;
    return b;
}

namespace {

// Whether the n doubles after the tag are all finite (the tag itself not yet checked).
bool finite_after_tag(FILE *fp, unsigned n) {
    if (fp->_IO_read_ptr == nullptr || fp->_IO_read_end - fp->_IO_read_ptr < (long)(8 * n + 1))
        return false;
    unsigned char const *b = (unsigned char const *)fp->_IO_read_ptr + 1;
    for (unsigned i = 0; i < n; ++i)
        if (!finite_double_bits(get_le64(b + 8 * i)))
            return false;
    return true;
}

}  // namespace

long QbxFile::read_long() {
    if (unsigned char const *b = value_at_once(TaggedData::long_type, 4))
        return (int32_t)get_le32(b);
    return BinaryFile::read_long();
}

double QbxFile::read_double() {
    if (finite_after_tag(fp_, 1))
        if (unsigned char const *b = value_at_once(TaggedData::double_type, 8))
            return bits_double(get_le64(b));
    return BinaryFile::read_double();
}

position QbxFile::read_position() {
    if (finite_after_tag(fp_, 3))
        if (unsigned char const *b = value_at_once(TaggedData::position_type, 24))
            return position(bits_double(get_le64(b)), bits_double(get_le64(b + 8)), bits_double(get_le64(b + 16)));
    return BinaryFile::read_position();
}

vector QbxFile::read_vector() {
    if (finite_after_tag(fp_, 3))
        if (unsigned char const *b = value_at_once(TaggedData::vector_type, 24))
            return vector(bits_double(get_le64(b)), bits_double(get_le64(b + 8)), bits_double(get_le64(b + 16)));
    return BinaryFile::read_vector();
}

void *QbxFile::read_pointer() {
    if (unsigned char const *b = value_at_once(TaggedData::pointer_type, 4))
        return (void *)(intptr_t)(int32_t)get_le32(b);
    return BinaryFile::read_pointer();
}

int QbxFile::read_logical(char const *false_word, char const *true_word) {
    if (literal_ == nullptr && fp_->_IO_read_ptr != nullptr && fp_->_IO_read_ptr < fp_->_IO_read_end) {
        unsigned char const t = (unsigned char)fp_->_IO_read_ptr[0];
        if (t == TaggedData::true_type || t == TaggedData::false_type) {
            ++fp_->_IO_read_ptr;
            return t == TaggedData::true_type;
        }
    }
    return BinaryFile::read_logical(false_word, true_word);
}

TaggedData *QbxFile::read_data() {
    // The terminator that ends nearly every record, taken from the buffer: what the tagged way
    // answers for it too.
    if (literal_ == nullptr && fp_->_IO_read_ptr != nullptr && fp_->_IO_read_ptr < fp_->_IO_read_end &&
        (unsigned char)fp_->_IO_read_ptr[0] == TaggedData::terminator_type) {
        ++fp_->_IO_read_ptr;
        return nullptr;
    }
    return BinaryFile::read_data();
}

namespace {

// The parts of a name copied from where they stand in the buffer of fp into buffer, joined by
// '-', terminated, and the stream moved past them: the name's length. -1 when a part is not all
// there, is no part of a name or does not fit below size - 1 characters; nothing is taken then,
// and what was written is a prefix of what the tagged way writes.
__attribute__((noinline)) int copy_id(FILE *fp, char *buffer, int size) {
    unsigned char const *p = (unsigned char const *)fp->_IO_read_ptr;
    unsigned char const *const end = (unsigned char const *)fp->_IO_read_end;
    char *out = buffer;
    char const *const stop = buffer + (size - 1);
    for (;;) {
        if (end - p < 2)
            return -1;
        unsigned const tag = p[0];
        unsigned const len = p[1];
        if (tag - TaggedData::level1_id_type > 1u || (long)len >= stop - out || end - p - 2 < (long)len)
            return -1;
        if (len - 1 < 16u)
            copy_short((unsigned char *)out, p + 2, len);
        else if (len != 0)
            memcpy(out, p + 2, len);
        out += len;
        p += 2 + len;
        if (tag == TaggedData::level1_id_type)
            break;
        *out++ = '-';
    }
    *out = 0;
    fp->_IO_read_ptr = (char *)p;
    return (int)(out - buffer);
}

}  // namespace

int QbxFile::read_id(char *buffer, int size) {
    // The parts are copied where they stand, the stream moved only once the whole name is in:
    // a part that is not all in the buffer or does not fit sends the name the tagged way from
    // its first tag, which writes again what was written here and then reads and refuses as
    // before. (Both ends of the buffer are null until the stream's first read.)
    if (literal_ == nullptr && buffer != nullptr && size >= 1) {
        // A name of one part of 1 to 16 characters, as most are, in a few moves.
        unsigned char const *const p = (unsigned char const *)fp_->_IO_read_ptr;
        long const there = fp_->_IO_read_end - fp_->_IO_read_ptr;
        if (there >= 2 && p[0] == TaggedData::level1_id_type) {
            unsigned const len = p[1];
            if (len - 1 < 16u && (int)len < size - 1 && there - 2 >= (long)len) {
                copy_short((unsigned char *)buffer, p + 2, len);
                buffer[len] = 0;
                fp_->_IO_read_ptr = (char *)p + 2 + len;
                return (int)len;
            }
        }
        int const n = copy_id(fp_, buffer, size);
        if (n >= 0)
            return n;
    }
    return BinaryFile::read_id(buffer, size);
}

long QbxFile::set_mark() { return ftell(fp_); }

long QbxFile::goto_mark(long mark) { return fseek(fp_, mark, SEEK_SET); }

void QbxFile::write_header(int version, int records, int entities, int history) {
    int format = binary_format_option.count();
    swap_ = host_order_ == 0 ? format == 1 : format == 2;
    note_stream_state(this);
    BinaryFile::write_header(version, records, entities, history);
}

int QbxFile::read_header(int &version, int &records, int &entities, int &history) {
    long mark = set_mark();
    int old_swap = swap_;
    char magic[magic_length];
    unsigned char b[16];
    bool ok = fread(magic, 1, magic_length, fp_) == magic_length &&
              memcmp(magic, binary_magic, magic_length) == 0 && fread(b, 1, 4, fp_) == 4;
    if (ok) {
        int32_t first = (int32_t)get_le32(b);
        swap_ = first < 0 || first > 32000;
        if (swap_)
            reverse_bytes(b, 4);
        for (int i = 1; ok && i < 4; ++i)
            ok = read(b + 4 * i, 4, 1) == 4;
    }
    note_stream_state(this);
    if (!ok) {
        swap_ = old_swap;
        note_stream_state(this);
        goto_mark(mark);
        return 0;
    }
    version = (int32_t)get_le32(b);
    records = (int32_t)get_le32(b + 4);
    entities = (int32_t)get_le32(b + 8);
    history = (int32_t)get_le32(b + 12);
    return 1;
}
