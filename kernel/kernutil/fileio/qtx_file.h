#pragma once
// The text form of the save-file stream: values as readable text separated by blanks, records
// ended by "#" and a newline, references as "$" and an index, shared subtype objects between
// "{" and "}".
//
// Numbers are written and read with the "C" conventions whatever the caller's locale. Each
// token read also takes the one blank that the writer put after it, so that a character
// written after a number reads back as itself.

#include <stdio.h>

#include "kernel/kernutil/fileio/file_interface.h"

class QtxFile : public FileInterface {
    FILE *fp_;  // not owned: the caller opens and closes it

public:
    explicit QtxFile(FILE *fp);
    ~QtxFile() override;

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
    void write_literal_string(char const *text, unsigned length) override;
    void write_pointer(void *index) override;
    void *read_pointer() override;
    void write_header(int version, int records, int entities, int history) override;
    int read_header(int &version, int &records, int &entities, int &history) override;
    void write_id(char const *name, int level) override;
    int read_id(char *buffer, int size) override;
    void write_sequence(int number) override;
    int read_sequence() override;
    void write_newline(int tabs) override;
    void write_terminator() override;
    void write_subtype_start() override;
    int read_subtype_start() override;
    void write_subtype_end() override;
    int read_subtype_end() override;
    TaggedData *read_data() override;
    long set_mark() override;
    long goto_mark(long mark) override;
    int unknown_types_ok() override;

    FILE *stream() const { return fp_; }
};

// Significant digits of the doubles that the text form writes (default 19); floats always get 6.
void set_text_precision(int digits);
int get_text_precision();
