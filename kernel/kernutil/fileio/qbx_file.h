#pragma once
// The tagged binary form on a runtime-library stream. It reads files of either byte order: the
// header's first integer tells, and the swap flag then holds for the rest of the stream. Saves
// are little-endian unless the option "bin#ary_format" asks for the reversed order.

#include <stdio.h>

#include "kernel/kernutil/fileio/binary_file.h"

class input_callback_list;
class output_callback_list;

class QbxFile : public BinaryFile {
    FILE *fp_;         // not owned: the caller opens and closes it
    int host_order_;   // 1 would mean a big-endian host; always 0 here
    int swap_;         // multi-byte values are byte-reversed on this stream
    // The process's callback lists, asked before every value written: while neither has an
    // entry the stream is plain without a further look.
    input_callback_list const *inputs_;
    output_callback_list const *outputs_;

    // Whether no callback serves the stream now (block_io.h).
    bool plain_output_now() const;

    // The bytes after the tag when the next value can be taken at once (see read_long), the
    // stream then past it; else null and nothing taken.
    unsigned char const *value_at_once(DataType tag, unsigned length);

public:
    explicit QbxFile(FILE *fp);
    ~QbxFile() override;

    unsigned read(void *buffer, unsigned length, int swap) override;
    void write(void const *data, unsigned length, int swap) override;
    // The tag and a value of at most 8 bytes go out in one write.
    void write_tagged(DataType tag, void const *data, unsigned length, int swap) override;
    long set_mark() override;
    long goto_mark(long mark) override;
    // Sets the swap flag from "bin#ary_format", then writes the magic text and the integers.
    void write_header(int version, int records, int entities, int history) override;
    // The byte order comes from the first integer: negative or above 32000 means reversed.
    int read_header(int &version, int &records, int &entities, int &history) override;

    // A value whose tag is the one expected and whose bytes all stand in the stream's buffer
    // is taken from there at once; anything else (another tag, a pending literal, a reversed
    // byte order, a value that is no finite real, a buffer ending early) goes the tagged way
    // from its tag on, which reads and refuses exactly as before.
    long read_long() override;
    double read_double() override;
    position read_position() override;
    vector read_vector() override;
    void *read_pointer() override;
    // A logical's one tag (true or false), taken from the buffer; anything else as before.
    int read_logical(char const *false_word, char const *true_word) override;
    // A type name whose parts all stand in the buffer is taken from there; otherwise as before.
    int read_id(char *buffer, int size) override;
    // The terminator after a record, taken from the buffer; anything else as before.
    TaggedData *read_data() override;

    FILE *stream() const { return fp_; }
    // The stream while its values may be taken from its buffer as they stand (savres_io.h):
    // the host's byte order and no literal pending; else null.
    FILE *plain_read_stream() const { return literal_ == nullptr && !swap_ ? fp_ : nullptr; }
    int swapping() const { return swap_; }
};
