#pragma once
// The save-file stream: every persistent object writes and reads itself through one of these,
// in a fixed order, without knowing the form (text, tagged binary, old binary).
//
// The virtual operations are declared in their fixed slot order; every form fills the same
// table. Whatever the host's `long` is, integers, enumerations, record indices and string
// lengths travel as 32-bit values: a value that does not fit is refused, never cut.

#include "kernel/kernutil/fileio/tagged_data.h"
#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class FileInterface {
public:
    virtual ~FileInterface();

    virtual void write_logical(int value, char const *false_word, char const *true_word) = 0;
    virtual int read_logical(char const *false_word, char const *true_word) = 0;
    // Text forms write the table's name of the value.
    virtual void write_enum(int value, enum_table const &table) = 0;
    virtual int read_enum(enum_table const &table) = 0;
    virtual void write_char(char c) = 0;
    virtual char read_char() = 0;
    virtual void write_short(short v) = 0;
    virtual short read_short() = 0;
    virtual void write_long(long v) = 0;
    virtual long read_long() = 0;
    virtual void write_float(float v) = 0;
    virtual float read_float() = 0;
    virtual void write_double(double v) = 0;
    virtual double read_double() = 0;
    // Length 0 means the whole text up to its terminator.
    virtual void write_string(char const *text, unsigned length) = 0;
    // Into the caller's buffer of the given size (0: unlimited); a string that does not fit
    // with its terminator raises ID_OVERFLOW. Answers the length.
    virtual unsigned read_string(char *buffer, unsigned size) = 0;
    // Into new[] storage of length + 1 bytes, which the caller frees with delete[].
    virtual char *read_string(int &length) = 0;
    // Text held verbatim (kept data of unknown type).
    virtual void write_literal_string(char const *text, unsigned length);
    virtual void write_position(position const &p);
    virtual position read_position();
    virtual void write_vector(vector const &v);
    virtual vector read_vector();
    // A record reference: the index travels in the pointer's bits.
    virtual void write_pointer(void *index) = 0;
    virtual void *read_pointer() = 0;
    virtual void write_header(int version, int records, int entities, int history);
    // FALSE when the stream does not begin with a header of this form; the stream is then
    // left where it was.
    virtual int read_header(int &version, int &records, int &entities, int &history);
    // Level 1 ends a type name, level 2 says that another part follows.
    virtual void write_id(char const *name, int level) = 0;
    // The whole name, parts joined by '-'; answers its length.
    virtual int read_id(char *buffer, int size) = 0;
    virtual void write_sequence(int number);
    // The sequence number when one is next, else -1.
    virtual int read_sequence();
    virtual void write_newline(int tabs);
    virtual void write_terminator() = 0;
    virtual void write_subtype_start() = 0;
    virtual int read_subtype_start() = 0;
    virtual void write_subtype_end() = 0;
    virtual int read_subtype_end() = 0;
    virtual void write_data(TaggedData const &item);
    // The next value of whatever kind as a new item (the caller deletes it), null at the end
    // of a record.
    virtual TaggedData *read_data();
    virtual long set_mark() = 0;
    virtual long goto_mark(long mark) = 0;
    // TRUE when the form can keep records and subtype objects of unknown type.
    virtual int unknown_types_ok();
};
