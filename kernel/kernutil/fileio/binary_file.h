#pragma once
// The tagged binary form's base: every value is a one-byte kind tag and the value's bytes.
// Text kept verbatim (a literal, kind 18) is read with the text rules wherever a typed value
// is expected, so that data of unknown type that came from a text file restores as it would
// from that file.

#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/fileio/literal_reader.h"
#include "kernel/kernutil/fileio/tagged_data.h"

using DataType = TaggedData::DataType;

class BinaryFile : public FileInterface {
protected:
    LiteralReader *literal_;  // the pending literal, owned; null when none

    // The pending literal when it still holds text (an exhausted one is dropped), else null.
    LiteralReader *pending_literal();

public:
    BinaryFile();
    // A copy gets its own copy of the pending literal.
    BinaryFile(BinaryFile const &other);
    BinaryFile &operator=(BinaryFile const &other);
    ~BinaryFile() override;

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
    void write_position(position const &p) override;
    position read_position() override;
    void write_vector(vector const &v) override;
    vector read_vector() override;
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
    // Consumes one tag, whatever it is, and answers TRUE: call it only where a bracket stands.
    int read_subtype_start() override;
    void write_subtype_end() override;
    int read_subtype_end() override;
    TaggedData *read_data() override;
    int unknown_types_ok() override;

    // ---- the operations of the binary forms, after those of every stream

    // Raw bytes of the file; a TRUE swap argument allows byte reversal (values of at most 8
    // bytes). read answers the count read and raises nothing.
    virtual unsigned read(void *buffer, unsigned length, int swap) = 0;
    virtual void write(void const *data, unsigned length, int swap) = 0;
    // The tag as one byte, then the data when there is any.
    virtual void write_tagged(DataType tag, void const *data, unsigned length, int swap);
    // The kind of the next value: 0 when it comes from the pending literal; a literal item
    // becomes the pending literal.
    virtual DataType read_type();
    // One tag byte (RESTORE_EOF at the end of the file).
    virtual DataType read_data_type();
    // read_type; raises error unless the kind is the expected one, the expected kind is 0, or
    // a literal is pending and the expected kind is one that a literal can give.
    virtual DataType test_type(DataType expected, int error);
    // read; fewer bytes than asked raise RESTORE_EOF.
    virtual unsigned read_and_test(void *buffer, unsigned length, int swap);
    // The length after a string tag (7: one byte, 8: two, 9: four); another tag raises
    // RESTORE_NO_INT.
    virtual unsigned read_string_length(DataType tag);
};
