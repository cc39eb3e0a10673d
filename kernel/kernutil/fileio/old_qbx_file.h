#pragma once
// The old binary form: raw little-endian values without tags, no magic text, no terminators
// and no subtype brackets. It cannot keep data of unknown type.

#include <stdio.h>

#include "kernel/kernutil/fileio/file_interface.h"

class OldQbxFile : public FileInterface {
    FILE *fp_;  // not owned: the caller opens and closes it

public:
    explicit OldQbxFile(FILE *fp);
    ~OldQbxFile() override;

    // Logicals, enumerations and references are plain integers (a logical is not reduced to
    // 0 or 1 on reading).
    void write_logical(int value, char const *false_word, char const *true_word) override;
    int read_logical(char const *false_word, char const *true_word) override;
    void write_enum(int value, enum_table const &table) override;
    int read_enum(enum_table const &table) override;
    void write_char(char c) override;
    char read_char() override;
    void write_short(short v) override;
    short read_short() override;
    void write_long(long v) override;
    long read_long() override;
    void write_float(float v) override;
    float read_float() override;
    void write_double(double v) override;
    double read_double() override;
    void write_string(char const *text, unsigned length) override;
    unsigned read_string(char *buffer, unsigned size) override;
    char *read_string(int &length) override;
    // Raises UNKNOWN_SUBTYPE_BINARY of the stream layer.
    void write_literal_string(char const *text, unsigned length) override;
    void write_position(position const &p) override;
    position read_position() override;
    void write_vector(vector const &v) override;
    vector read_vector() override;
    void write_pointer(void *index) override;
    void *read_pointer() override;
    void write_header(int version, int records, int entities, int history) override;
    int read_header(int &version, int &records, int &entities, int &history) override;
    // Each part as its length and characters; the length is negated when another part follows.
    void write_id(char const *name, int level) override;
    int read_id(char *buffer, int size) override;
    void write_terminator() override;
    void write_subtype_start() override;
    int read_subtype_start() override;
    void write_subtype_end() override;
    int read_subtype_end() override;
    long set_mark() override;
    long goto_mark(long mark) override;
    int unknown_types_ok() override;

    FILE *stream() const { return fp_; }
};
