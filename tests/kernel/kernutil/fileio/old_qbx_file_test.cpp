// The old binary form: raw little-endian values, no tags, and names as signed lengths.

#include <stdint.h>

#include <string>

#include "kernel/kernutil/fileio/savres_io.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

using namespace stream_test;

namespace {

using OldForm = FormTest<form::old_binary>;

// The header is four 4-byte integers and write_long also takes four bytes, so -2 becomes FE FF FF
// FF. The byte order and widths are checked exactly, since a file in this form has no tags from
// which a reader could notice a shifted value.
TEST_F(OldForm, RawValuesInLittleEndianOrder) {
    EXPECT_EQ(hex(bytes_written([] {
                  write_header(105, 2, 1, 0);
                  write_long(-2);
                  ActiveFile->write_short(0x1234);
                  write_real(1.0);
                  ActiveFile->write_float(1.0f);
                  write_logical(5, "f", "t");
                  // A reference takes four bytes in the file even where intptr_t is wider. The
                  // string after it is a 4-byte count and its characters with no closing null,
                  // while the single character has no count.
                  write_pointer((void *)(intptr_t)-1);
                  write_string("ab");
                  ActiveFile->write_char('z');
                  // These five calls add no bytes in this form: the expected data ends at 'z'.
                  write_terminator();
                  write_subtype_start();
                  write_subtype_end();
                  write_newline(3);
                  write_sequence(4);
              })),
              hex(bytes_of({105, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,   // header
                            0xFE, 0xFF, 0xFF, 0xFF,                           // -2
                            0x34, 0x12,                                       // short
                            0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                     // 1.0
                            0, 0, 0x80, 0x3F,                                 // 1.0f
                            5, 0, 0, 0,                                       // logical as given
                            0xFF, 0xFF, 0xFF, 0xFF,                           // reference -1
                            2, 0, 0, 0, 'a', 'b', 'z'})));
}

// The two words play no part in this form, and the integer is not reduced to 0 or 1: a stored 5 is
// read as 5.
TEST_F(OldForm, LogicalsComeBackAsTheirIntegers) {
    EXPECT_EQ(error_reading(bytes_of({5, 0, 0, 0, 0, 0, 0, 0}),
                            [] {
                                EXPECT_EQ(read_logical("f", "t"), 5);
                                EXPECT_EQ(read_logical("f", "t"), 0);
                            }),
              0);
}

TEST_F(OldForm, NamesAsSignedLengths) {
    // A negative length marks a part with more to follow, a positive one the last part. FD FF FF
    // FF is -3, so "abc" is read and another length is expected; 2 then ends the name with "de".
    // The reader joins the parts with a hyphen, giving 3 + 1 + 2 = 6 characters.
    std::string const abc_de = bytes_of({0xFD, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 2, 0, 0, 0, 'd', 'e'});
    EXPECT_EQ(error_reading(abc_de,
                            [] {
                                char buf[16];
                                EXPECT_EQ(read_id(buf, sizeof buf), 6);
                                EXPECT_STREQ(buf, "abc-de");
                            }),
              0);
    EXPECT_EQ(hex(bytes_written([] { write_id("abc-de"); })), hex(abc_de));
    // write_id splits a name at its hyphen, so the whole name and the sub id followed by the id
    // give the same bytes.
    EXPECT_EQ(hex(bytes_written([] {
                  write_sub_id("abc");
                  write_id("de");
              })),
              hex(abc_de));
    int const overflow = fileio_error("ID_OVERFLOW");
    // The size counts the closing null: 255 characters fit in 256, and 256 raise the overflow.
    struct Case {
        size_t length;
        int size;
        int error;
    } const cases[] = {{255, 256, 0}, {256, 256, overflow}, {5, 6, 0}, {6, 6, overflow}};
    for (Case const &c : cases) {
        std::string name(c.length, 'm');
        std::string bytes = bytes_written([&] { write_id(name.c_str()); });
        // Allocated at exactly the stated size, so that a write one past it falls outside the
        // block.
        std::unique_ptr<char[]> buf(new char[c.size]);
        EXPECT_EQ(error_reading(bytes, [&] { EXPECT_EQ(read_id(buf.get(), c.size), (int)c.length); }), c.error)
            << c.length;
    }
    // Damaged lengths end at the end of the file.
    EXPECT_EQ(error_reading(bytes_of({0, 0, 0, 0x80, 'a'}), [] { read_id(nullptr, 0); }),
              fileio_error("RESTORE_EOF"));
    // The length is held against the buffer before the characters are read: 0x7FFFFFFF gives the
    // overflow, not the end of file, though only one character follows.
    EXPECT_EQ(error_reading(bytes_of({0xFF, 0xFF, 0xFF, 0x7F, 'a'}),
                            [] {
                                char buf[16];
                                read_id(buf, sizeof buf);
                            }),
              overflow);
}

TEST_F(OldForm, CannotHoldKeptData) {
    scratch file;
    OldQbxFile q(file.fp());
    set_savres_file(&q);
    EXPECT_EQ(trapped([] { ActiveFile->write_literal_string("kept", 0); }),
              fileio_error("UNKNOWN_SUBTYPE_BINARY"));
    EXPECT_EQ(trapped([] { write_data(TaggedData(TaggedData::literal_type, nullptr)); }),
              fileio_error("UNKNOWN_SUBTYPE_BINARY"));
    EXPECT_EQ(unknown_types_ok(), 0);
    // The file is empty, yet these two answer fixed values instead of raising an end of file.
    EXPECT_EQ(read_data(), nullptr);
    EXPECT_EQ(read_sequence(), -1);
    // The active stream is a local object, so it is unset before that object goes out of scope.
    set_savres_file(nullptr);
    // The same identifier has a different number in each of the two lookups, so the checks above
    // also tell which one the error belongs to.
    EXPECT_NE(fileio_error("UNKNOWN_SUBTYPE_BINARY"), subtype_error("UNKNOWN_SUBTYPE_BINARY"));
}

TEST_F(OldForm, OldFileAfterTheTaggedReaderFails) {
    std::string const header = bytes_of({105, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0});
    scratch file(header);
    int v = 0, r = 0, e = 0, h = 0;
    QbxFile tagged(file.fp());
    // The tagged reader refuses by answering false, without a raise, and leaves the stream at 0.
    // The old reader depends on that, as it takes the same sixteen bytes from the start.
    EXPECT_EQ(trapped([&] { EXPECT_FALSE(tagged.read_header(v, r, e, h)); }), 0);
    EXPECT_EQ(file.position(), 0);
    OldQbxFile old(file.fp());
    set_savres_file(&old);
    EXPECT_EQ(trapped([&] {
                  EXPECT_TRUE(read_header(v, r, e, h));
                  EXPECT_EQ(read_int(), 7);
              }),
              0);
    EXPECT_EQ(v, 105);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(h, 0);
    set_savres_file(nullptr);
    // Too short for a header: refused, the stream left where it was.
    scratch short_file(header.substr(0, 10));
    // Ten bytes hold two of the four header integers and half of the third.
    OldQbxFile cut(short_file.fp());
    EXPECT_EQ(trapped([&] { EXPECT_FALSE(cut.read_header(v, r, e, h)); }), 0);
    EXPECT_EQ(short_file.position(), 0);
}

TEST_F(OldForm, MalformedInputEndsInItsError) {
    int const eof = fileio_error("RESTORE_EOF");
    int const no_int = fileio_error("RESTORE_NO_INT");
    int const overflow = fileio_error("ID_OVERFLOW");
    char buf[16];
    int n = 0;
    EXPECT_EQ(error_reading(bytes_of({1, 2}), [] { read_int(); }), eof);
    EXPECT_EQ(error_reading(bytes_of({1, 2, 3}), [] { read_real(); }), eof);
    EXPECT_EQ(error_reading("", [] { read_char(); }), eof);
    EXPECT_EQ(error_reading(bytes_of({1}), [] { ActiveFile->read_short(); }), eof);
    EXPECT_EQ(error_reading(bytes_of({5, 0, 0, 0, 'a'}), [&] { read_string(buf); }), eof);
    // A string length of -1 is refused as a bad integer before any character is read; only names
    // give negative lengths a meaning.
    EXPECT_EQ(error_reading(bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), [&] { read_string(buf); }), no_int);
    // Sixteen characters need seventeen places with the null.
    EXPECT_EQ(error_reading(bytes_of({16, 0, 0, 0}) + std::string(16, 'a'),
                            [&] { ActiveFile->read_string(buf, sizeof buf); }),
              overflow);
    // With no caller's buffer to limit it, the same huge length ends at the end of file instead of
    // in an overflow.
    EXPECT_EQ(error_reading(bytes_of({0xFF, 0xFF, 0xFF, 0x7F, 'a'}), [&] { delete[] read_string(n); }), eof);
}

}  // namespace
