/*
 * Passes each value of a save or restore to the stream selected by set_savres_file, and builds the
 * compound values (intervals, matrices, transforms) out of the simple ones. The writers here go
 * through ActiveFile, while the inline readers in the header go through savres_reader, so both
 * must name the same stream. The save and restore version numbers choose between the older and
 * newer layouts. The data carries no field names, so each compound reader has to take its parts in
 * the order its writer put them.
 */
#include "kernel/kernutil/fileio/savres_io.h"

#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/vector/interval.h"

FileInterface *ActiveFile = nullptr;
savres_reader_state savres_reader = {nullptr, nullptr};

// While this is 0, each version test here picks the older layout, so a save must set it before the
// first interval or transform is written.
int save_version_number = 0;
int save_major_version = 0;
int save_minor_version = 0;
int save_point_version = 0;
// read_interval picks its layout by this number, so it must be set from the file before any
// interval is read.
int restore_version_number = 0;
int restore_major_version = 0;
int restore_minor_version = 0;
int restore_point_version = 0;

namespace {
// Bounds of old files: at or beyond these a side is unbounded.
constexpr double old_infinite_bound = 1e30;
}  // namespace

// ---- stream selection and marks

void set_savres_file(FileInterface *file) {
    // The three assignments belong together: changing ActiveFile alone would send writes to the
    // new stream while the inline readers went on taking values from the old one.
    ActiveFile = file;
    savres_reader.file = file;
    savres_reader.plain = plain_tagged_stream(file);
}

void note_stream_state(FileInterface const *f) {
    // The null test matters when no stream is active: a null f would then equal ActiveFile.
    if (f != nullptr && f == ActiveFile)
        savres_reader.plain = plain_tagged_stream(f);
}

FileInterface *get_savres_file() { return ActiveFile; }

// The mark belongs to the stream active now, so that same stream must be active again when
// rewind_savres_file gets it.
long set_savres_file_mark() { return ActiveFile ? ActiveFile->set_mark() : 0; }

void rewind_savres_file(long mark) {
    if (ActiveFile)
        ActiveFile->goto_mark(mark);
}

// ---- writing

void write_logical(int value, char const *false_word, char const *true_word) {
    if (ActiveFile)
        ActiveFile->write_logical(value, false_word, true_word);
}

void write_logical(int value, int version, char const *false_word, char const *true_word) {
    if (!ActiveFile)
        return;
    // The test is strict: with version 200, a save at 199 writes the integer and a save at 200
    // writes the word.
    if (save_version_number < version)
        ActiveFile->write_long(value);
    else
        ActiveFile->write_logical(value, false_word, true_word);
}

void write_enum(int value, enum_table const &table) {
    if (ActiveFile)
        ActiveFile->write_enum(value, table);
}

// Stored as a long, which read_int reads back through read_long and narrows to int.
void write_int(int value) {
    if (ActiveFile)
        ActiveFile->write_long(value);
}

void write_long(long value) {
    if (ActiveFile)
        ActiveFile->write_long(value);
}

void write_real(double value) {
    if (ActiveFile)
        ActiveFile->write_double(value);
}

void write_string(char const *text) {
    if (ActiveFile)
        ActiveFile->write_string(text, 0);
}

void write_literal(char const *text, int count) {
    if (!ActiveFile)
        return;
    // A null text counts as length 0, so strlen never sees it and the null goes on to the stream.
    size_t n = text ? strlen(text) : 0;
    // Length 0 asks for the whole text. For "abcde", a count of 3 passes 3, while counts of 0, -1,
    // 5 or 9 pass 0.
    if (count > 0 && (size_t)count < n)
        ActiveFile->write_string(text, (unsigned)count);
    else
        ActiveFile->write_string(text, 0);
}

void write_pointer(void *index) {
    if (ActiveFile)
        ActiveFile->write_pointer(index);
}

void write_position(position const &p) {
    if (ActiveFile)
        ActiveFile->write_position(p);
}

void write_vector(vector const &v) {
    if (ActiveFile)
        ActiveFile->write_vector(v);
}

void write_id(char const *name) { write_id_level(name, 1); }
void write_sub_id(char const *name) { write_id_level(name, 2); }

void write_id_level(char const *name, int level) {
    if (ActiveFile)
        ActiveFile->write_id(name, level);
}

void write_terminator() {
    if (ActiveFile)
        ActiveFile->write_terminator();
}

void write_newline(int tabs) {
    if (ActiveFile)
        ActiveFile->write_newline(tabs);
}

void write_sequence(int number) {
    if (ActiveFile)
        ActiveFile->write_sequence(number);
}

void write_header(int version, int records, int entities, int history) {
    if (ActiveFile)
        ActiveFile->write_header(version, records, entities, history);
}

void write_subtype_start() {
    if (ActiveFile)
        ActiveFile->write_subtype_start();
}

void write_subtype_end() {
    if (ActiveFile)
        ActiveFile->write_subtype_end();
}

void write_data(TaggedData const &item) {
    if (ActiveFile)
        ActiveFile->write_data(item);
}

void write_interval(interval const &range) {
    if (!ActiveFile)
        return;
    // From 2 upwards without limit is written as "F", 2, "I" here, and as 2 and 1e30 in the older
    // layout below.
    if (save_version_number > 105) {
        // "F" marks a finite bound, which follows; "I" an infinite one.
        write_logical(range.bounded_below(), "I", "F");
        if (range.bounded_below())
            write_real(range.start_pt());
        write_logical(range.bounded_above(), "I", "F");
        if (range.bounded_above())
            write_real(range.end_pt());
        return;
    }
    double lo = range.start_pt();
    // Each unbounded side warns on its own, so an interval infinite both ways raises the warning
    // twice.
    if (!range.bounded_below()) {
        lo = -old_infinite_bound;
        sys_warning(INFINITE_INTERVAL);
    }
    double hi = range.end_pt();
    if (!range.bounded_above()) {
        hi = old_infinite_bound;
        sys_warning(INFINITE_INTERVAL);
    }
    write_real(lo);
    write_real(hi);
}

void write_matrix(matrix const &m) {
    write_vector(m.row(0));
    write_vector(m.row(1));
    write_vector(m.row(2));
}

// read_transf takes the parts in this same order, so a change here needs the matching change
// there.
void write_transf(transf const &t) {
    write_matrix(t.affine());
    write_vector(t.translation());
    write_real(t.scaling());
    write_logical(t.rotate(), 200, "no_rotate", "rotate");
    write_logical(t.reflect(), 200, "no_reflect", "reflect");
    write_logical(t.shear(), 200, "no_shear", "shear");
}

// ---- reading

int read_enum(enum_table const &table) { return ActiveFile ? ActiveFile->read_enum(table) : 0; }
int read_char() { return ActiveFile ? (int)ActiveFile->read_char() : -1; }
int read_sequence() { return ActiveFile ? ActiveFile->read_sequence() : -1; }
int read_id(char *buffer, int size) { return ActiveFile ? ActiveFile->read_id(buffer, size) : 0; }
int read_string(char *buffer, int size) {
    // Must come before the cast below: 0 would mean no limit, as in the overload without a size,
    // and -1 would become a huge unsigned size.
    if (size <= 0) {
        sys_error(ID_OVERFLOW);
        return 0;
    }
    return ActiveFile ? (int)ActiveFile->read_string(buffer, (unsigned)size) : 0;
}

int read_string(char *buffer) { return ActiveFile ? (int)ActiveFile->read_string(buffer, 0) : 0; }

// Without a stream length is left as it was, so test the pointer before using it.
char *read_string(int &length) {
    if (!ActiveFile)
        return nullptr;
    return ActiveFile->read_string(length);
}

// Without a stream the result is 0 and none of the four arguments is set.
int read_header(int &version, int &records, int &entities, int &history) {
    return ActiveFile ? ActiveFile->read_header(version, records, entities, history) : 0;
}

int read_subtype_start() { return ActiveFile ? ActiveFile->read_subtype_start() : 0; }
int read_subtype_end() { return ActiveFile ? ActiveFile->read_subtype_end() : 0; }
TaggedData *read_data() { return ActiveFile ? ActiveFile->read_data() : nullptr; }
int unknown_types_ok() { return ActiveFile ? ActiveFile->unknown_types_ok() : 0; }

interval read_interval() {
    if (restore_version_number > 105) {
        int has_lo = read_logical("I", "F");
        // The 0.0 for an unbounded side is never used, because the flags decide which bounds count
        // below.
        double lo = has_lo ? read_real() : 0.0;
        int has_hi = read_logical("I", "F");
        double hi = has_hi ? read_real() : 0.0;
        // A start above the end gives an empty interval, so bounds 1 and 0 return interval().
        if (has_lo && has_hi)
            return lo > hi ? interval() : interval(finite_interval, lo, hi);
        if (has_lo)
            return interval(finite_below_interval, lo, lo);
        if (has_hi)
            return interval(finite_above_interval, hi, hi);
        // What interval(infinite_interval, NULL_REF, NULL_REF) makes, without the call.
        return unbounded_interval();
    }
    double lo = read_real();
    double hi = read_real();
    // A value of exactly 1e30 in size counts as unbounded, matching what write_interval stores:
    // -1e30 and 5 give an interval bounded only above, at 5.
    bool has_lo = lo > -old_infinite_bound;
    bool has_hi = hi < old_infinite_bound;
    if (has_lo && has_hi)
        // An empty interval was saved with its start above its end: it stays empty.
        return lo > hi ? interval() : interval(finite_interval, lo, hi);
    if (has_lo)
        return interval(finite_below_interval, lo, lo);
    if (has_hi)
        return interval(finite_above_interval, hi, hi);
    return interval(infinite_interval, NULL_REF, NULL_REF);
}

matrix read_matrix() {
    // Rows are read into locals because C++ leaves the evaluation order of constructor arguments
    // open; reading inside the call could swap rows.
    vector r0 = read_vector();
    vector r1 = read_vector();
    vector r2 = read_vector();
    return matrix(r0, r1, r2);
}

transf read_transf() {
    // Separate statements fix the reading order here too, which nested calls in the argument list
    // would not.
    matrix m = read_matrix();
    vector t = read_vector();
    double s = read_real();
    int rotate = read_logical("no_rotate", "rotate");
    int reflect = read_logical("no_reflect", "reflect");
    int shear = read_logical("no_shear", "shear");
    return restore_transf(m, t, s, rotate, reflect, shear);
}
