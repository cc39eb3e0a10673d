#pragma once
// The active save-file stream, the save and restore versions, and the free write_* and read_*
// functions through which every persistent object writes and reads its fields. Each forwards
// to the active stream; with none, a write does nothing and a read answers its default.

#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/fileio/tagged_data.h"
#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class interval;

// The stream in use, or null.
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

int read_logical(char const *false_word, char const *true_word);
int read_enum(enum_table const &table);
int read_int();
long read_long();
double read_real();
// -1 without a stream.
int read_char();
void *read_pointer();
int read_sequence();
int read_id(char *buffer, int size);
// Into the caller's buffer: a string of size or more characters raises ID_OVERFLOW.
int read_string(char *buffer, int size);
// Into the caller's buffer, unlimited: no restore of a file uses it, since a file can name any
// length; readers of records use the sized form or read_string(int &).
int read_string(char *buffer);
// Into new[] storage that the caller frees with delete[].
char *read_string(int &length);
position read_position();
vector read_vector();
unit_vector read_unit_vector();
int read_header(int &version, int &records, int &entities, int &history);
int read_subtype_start();
int read_subtype_end();
TaggedData *read_data();
int unknown_types_ok();
interval read_interval();
matrix read_matrix();
transf read_transf();
