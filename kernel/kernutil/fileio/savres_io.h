#pragma once
// The active save-file stream, the save and restore versions, and the free write_* and read_*
// functions through which every persistent object writes and reads its fields. Each forwards
// to the active stream; with none, a write does nothing and a read answers its default.

#include <stdint.h>
#include <stdio.h>

#include "kernel/kernutil/fileio/byte_order.h"
#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/fileio/tagged_data.h"
#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class interval;

// The stream in use, or null. Set it through set_savres_file only: the readers below keep their
// own view of it.
extern FileInterface *ActiveFile;

// The save version in force (major × 100 + minor; 0 until a save sets it) and its parts.
extern int save_version_number;
extern int save_major_version;
extern int save_minor_version;
extern int save_point_version;
// The version of the file being read and its parts.
extern int restore_version_number;
extern int restore_major_version;
extern int restore_minor_version;
extern int restore_point_version;

// The readers' view of the active stream, kept by set_savres_file (and by the binary form
// itself for plain): file is ActiveFile; plain is the runtime stream under it while it is the
// tagged binary form read in the host's byte order with no literal pending, else null. While
// plain is set, the readers below take a value whose tag is the one expected and whose bytes
// all stand in the stream's buffer straight from there, as the form's own reads would;
// anything else (another tag, a value that is no finite real, a buffer ending early) goes
// through the file from its tag on, which reads and refuses exactly as before.
struct savres_reader_state {
    FILE *plain;
    FileInterface *file;
};
extern savres_reader_state savres_reader;

// The stream of f when f would let the readers take values from its buffer, else null.
FILE *plain_tagged_stream(FileInterface const *f);
// Sets savres_reader.plain again after the state of f changed (a literal pending or dropped, the
// byte order read): nothing unless f is the active file.
void note_stream_state(FileInterface const *f);

// ---- stream selection and marks

// A plain setter: the caller puts the previous stream back when it needs to.
void set_savres_file(FileInterface *file);
FileInterface *get_savres_file();
// set_mark of the active stream, 0 when there is none.
long set_savres_file_mark();
// goto_mark on the active stream, nothing when there is none.
void rewind_savres_file(long mark);

// ---- writing

void write_logical(int value, char const *false_word, char const *true_word);
// An integer (write_long of the value) when save_version_number is below version.
void write_logical(int value, int version, char const *false_word, char const *true_word);
void write_enum(int value, enum_table const &table);
void write_int(int value);
void write_long(long value);
void write_real(double value);
void write_string(char const *text);
// The first count characters when count is above 0 and below the text's length, else the
// whole text.
void write_literal(char const *text, int count);
void write_pointer(void *index);
void write_position(position const &p);
void write_vector(vector const &v);
void write_id(char const *name);       // level 1
void write_sub_id(char const *name);   // level 2
void write_id_level(char const *name, int level);
void write_terminator();
void write_newline(int tabs);
void write_sequence(int number);
void write_header(int version, int records, int entities, int history);
void write_subtype_start();
void write_subtype_end();
void write_data(TaggedData const &item);
// From save version 106 a logical "I"/"F" per bound and the finite bounds; before, two reals
// with ±1e30 for infinite bounds (warning INFINITE_INTERVAL).
void write_interval(interval const &range);
// The three rows as vectors.
void write_matrix(matrix const &m);
// Matrix, translation, scale, then the rotate, reflect and shear flags (integers before save
// version 200, words from 200).
void write_transf(transf const &t);

// ---- reading

namespace plain_tagged {

// The bytes after the tag when the next value in the buffer of fp has that tag and all its n
// bytes stand there; else null, nothing taken. (The runtime's buffer ends are both null until
// its first read, so no value stands there then.)
inline unsigned char const *value_at(FILE *fp, unsigned char tag, long n) {
    char const *const p = fp->_IO_read_ptr;
    if (fp->_IO_read_end - p <= n || (unsigned char)*p != tag)
        return nullptr;
    return (unsigned char const *)p + 1;
}

// Past the tag and its n bytes.
inline void pass(FILE *fp, long n) { fp->_IO_read_ptr += n + 1; }

// The three finite doubles after a position's or vector's tag, taken; FALSE and nothing taken
// otherwise.
inline bool take_triple(FILE *fp, unsigned char tag, double &x, double &y, double &z) {
    unsigned char const *const b = value_at(fp, tag, 24);
    if (b == nullptr)
        return false;
    uint64_t const u = get_le64(b), v = get_le64(b + 8), w = get_le64(b + 16);
    if (!finite_double_bits(u) || !finite_double_bits(v) || !finite_double_bits(w))
        return false;
    pass(fp, 24);
    x = bits_double(u);
    y = bits_double(v);
    z = bits_double(w);
    return true;
}

}  // namespace plain_tagged

inline int read_logical(char const *false_word, char const *true_word) {
    savres_reader_state const &r = savres_reader;
    if (FILE *const fp = r.plain) {
        char const *const p = fp->_IO_read_ptr;
        if (p < fp->_IO_read_end) {
            unsigned char const t = (unsigned char)*p;
            if (t == TaggedData::true_type || t == TaggedData::false_type) {
                fp->_IO_read_ptr = (char *)p + 1;
                return t == TaggedData::true_type;
            }
        }
    }
    return r.file ? r.file->read_logical(false_word, true_word) : 0;
}

int read_enum(enum_table const &table);

inline long read_long() {
    savres_reader_state const &r = savres_reader;
    if (FILE *const fp = r.plain)
        if (unsigned char const *const b = plain_tagged::value_at(fp, TaggedData::long_type, 4)) {
            plain_tagged::pass(fp, 4);
            return (int32_t)get_le32(b);
        }
    return r.file ? r.file->read_long() : 0;
}

inline int read_int() { return (int)read_long(); }

inline double read_real() {
    savres_reader_state const &r = savres_reader;
    if (FILE *const fp = r.plain)
        if (unsigned char const *const b = plain_tagged::value_at(fp, TaggedData::double_type, 8)) {
            uint64_t const u = get_le64(b);
            if (finite_double_bits(u)) {
                plain_tagged::pass(fp, 8);
                return bits_double(u);
            }
        }
    return r.file ? r.file->read_double() : 0.0;
}

// -1 without a stream.
int read_char();

inline void *read_pointer() {
    savres_reader_state const &r = savres_reader;
    if (FILE *const fp = r.plain)
        if (unsigned char const *const b = plain_tagged::value_at(fp, TaggedData::pointer_type, 4)) {
            plain_tagged::pass(fp, 4);
            return (void *)(intptr_t)(int32_t)get_le32(b);
        }
    return r.file ? r.file->read_pointer() : nullptr;
}

int read_sequence();
int read_id(char *buffer, int size);
// Into the caller's buffer: a string of size or more characters raises ID_OVERFLOW.
int read_string(char *buffer, int size);
// Into the caller's buffer, unlimited: no restore of a file uses it, since a file can name any
// length; readers of records use the sized form or read_string(int &).
int read_string(char *buffer);
// Into new[] storage that the caller frees with delete[].
char *read_string(int &length);

inline position read_position() {
    savres_reader_state const &r = savres_reader;
    double x, y, z;
    if (FILE *const fp = r.plain)
        if (plain_tagged::take_triple(fp, TaggedData::position_type, x, y, z))
            return position(x, y, z);
    return r.file ? r.file->read_position() : position(0.0, 0.0, 0.0);
}

inline vector read_vector() {
    savres_reader_state const &r = savres_reader;
    double x, y, z;
    if (FILE *const fp = r.plain)
        if (plain_tagged::take_triple(fp, TaggedData::vector_type, x, y, z))
            return vector(x, y, z);
    return r.file ? r.file->read_vector() : vector(0.0, 0.0, 0.0);
}

inline unit_vector read_unit_vector() { return normalise(read_vector()); }

int read_header(int &version, int &records, int &entities, int &history);
int read_subtype_start();
int read_subtype_end();
TaggedData *read_data();
int unknown_types_ok();
interval read_interval();
matrix read_matrix();
transf read_transf();
