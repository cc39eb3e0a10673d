// The tagged binary form, byte for byte, and the reading of kept text through it.

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

using namespace stream_test;

namespace {

using TaggedForm = FormTest<form::binary>;

// Format 1 asks for the reversed byte order, while 0 and 2 give the host's. The expected bytes
// take the host to be little-endian: 300 is 0x012C, so it lies as 2C 01 00 00 in host order and as
// 00 00 01 2C when swapped.
TEST_F(TaggedForm, HeaderInBothByteOrders) {
    std::string const magic = "OBRI BinaryFile";
    // The magic goes out without a terminating zero, so the first header integer starts at offset
    // 15 and the whole header takes 15 + 4 * 4 = 31 bytes. The four integers carry no tags, unlike
    // the values written after them.
    EXPECT_EQ(magic.size(), 15u);
    EXPECT_EQ(hex(bytes_written([] { write_header(300, 0, 1, 0); })),
              hex(magic + bytes_of({0x2C, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})));
    struct Case {
        int format;
        bool swapped;
    } const cases[] = {{0, false}, {1, true}, {2, false}};
    for (Case const &c : cases) {
        find_option("bin#ary_format")->push(c.format);
        std::string bytes = bytes_written([] {
            write_header(300, 5, 1, 0);
            write_long(-2);
            write_real(0.5);
        });
        // The option is popped before anything is read back, so the reader can't learn the byte
        // order from it. It has to work the order out from the header, which is what swapping()
        // reports below.
        find_option("bin#ary_format")->pop();
        std::string want_header =
            c.swapped ? magic + bytes_of({0, 0, 1, 0x2C, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0})
                      : magic + bytes_of({0x2C, 1, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
        // A long is tag 4 and four bytes, whatever the width of long in memory. The tag is a
        // single byte, so swapping reverses just the bytes behind it: -2 is FE FF FF FF or FF FF
        // FF FE.
        std::string want_long = c.swapped ? bytes_of({4, 0xFF, 0xFF, 0xFF, 0xFE}) : bytes_of({4, 0xFE, 0xFF, 0xFF, 0xFF});
        // A real is tag 6 and the eight bytes of the double. 0.5 is 0x3FE0000000000000, so 3F E0
        // comes last in host order and first when swapped.
        std::string want_real = c.swapped ? bytes_of({6, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0})
                                          : bytes_of({6, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F});
        EXPECT_EQ(hex(bytes), hex(want_header + want_long + want_real)) << c.format;
        scratch file(bytes);
        QbxFile q(file.fp());
        set_savres_file(&q);
        // trapped answers the error code raised inside the lambda, or 0 when it runs through, so a
        // stream error shows up as a failed comparison here.
        EXPECT_EQ(trapped([&] {
                      int v, r, e, h;
                      EXPECT_TRUE(read_header(v, r, e, h));
                      EXPECT_EQ(v, 300);
                      EXPECT_EQ(r, 5);
                      EXPECT_EQ(e, 1);
                      EXPECT_EQ(h, 0);
                      EXPECT_EQ(read_long(), -2);
                      EXPECT_EQ(read_real(), 0.5);
                  }),
                  0);
        EXPECT_EQ(q.swapping(), c.swapped ? 1 : 0);
        // q is local to this turn of the loop, so it is taken out of use as the active file before
        // it is destroyed.
        set_savres_file(nullptr);
    }
}

// The tag tells how wide the length is: tag 7 has one byte, tag 8 two and tag 9 four. The cases
// sit on both sides of each switch. 254 is the last length in one byte, since 255 already takes
// tag 8, and 32767 is the last in two, since the two-byte length is signed and 32768 would read
// back as negative.
TEST_F(TaggedForm, StringTagFollowsTheLength) {
    struct Case {
        size_t length;
        std::string prefix;
    } const cases[] = {
        {0, bytes_of({7, 0})},
        {254, bytes_of({7, 254})},
        {255, bytes_of({8, 255, 0})},
        {32767, bytes_of({8, 0xFF, 0x7F})},
        {32768, bytes_of({9, 0, 0x80, 0, 0})},
    };
    for (Case const &c : cases) {
        std::string text(c.length, 's');
        std::string bytes = bytes_written([&] { write_string(text.c_str()); });
        EXPECT_EQ(hex(bytes.substr(0, c.prefix.size())), hex(c.prefix)) << c.length;
        // With the prefix cut off, what remains must be the characters alone, so no terminator is
        // stored after them.
        EXPECT_EQ(bytes.substr(c.prefix.size()), text);
        EXPECT_EQ(error_reading(bytes, [&] {
                      int n = -1;
                      // This form of read_string allocates the array and hands it to the caller,
                      // who frees it with delete[]. The length comes back through n, set to -1
                      // beforehand so that a read that leaves it alone is noticed.
                      char *s = read_string(n);
                      EXPECT_EQ(n, (int)c.length);
                      EXPECT_EQ(std::string(s, n), text);
                      delete[] s;
                  }),
                  0);
    }
}

// read_long takes the tag and the length of a string and stops in front of its characters, so a
// caller can fetch them itself. The lengths 3 and 300 cover the one-byte and the two-byte length.
TEST_F(TaggedForm, ReadLongOnAStringTagGivesItsLength) {
    for (size_t length : {3, 300}) {
        std::string text(length, 'c');
        scratch file;
        QbxFile q(file.fp());
        set_savres_file(&q);
        EXPECT_EQ(trapped([&] { write_string(text.c_str()); }), 0);
        // The same stream was just written to, and C asks for a repositioning call before it may
        // be read.
        rewind(file.fp());
        EXPECT_EQ(trapped([&] { EXPECT_EQ(read_long(), (long)length); }), 0);
        std::string rest(length, 0);
        // Reading the characters with plain fread shows that the stream stands exactly at the
        // first of them: a byte too many or too few taken by read_long would shift the text.
        EXPECT_EQ(fread(&rest[0], 1, length, file.fp()), length);
        EXPECT_EQ(rest, text);
        set_savres_file(nullptr);
    }
}

TEST_F(TaggedForm, NamePartsAndTheirLevels) {
    // A name is split at its hyphens, and the hyphens themselves are not stored. Each part has a
    // tag, a one-byte length and its characters. Tag 14 says that more parts follow and 13 marks
    // the last one, so "a-b" becomes 14 1 a 13 1 b. write_sub_id puts 14 on its last part as well.
    EXPECT_EQ(hex(bytes_written([] { write_id("a-b"); })), hex(bytes_of({14, 1, 'a', 13, 1, 'b'})));
    EXPECT_EQ(hex(bytes_written([] { write_sub_id("a-b"); })), hex(bytes_of({14, 1, 'a', 14, 1, 'b'})));
    std::string end = bytes_written([] { write_id("End-of-OBRI-data"); });
    EXPECT_EQ(hex(end), hex(bytes_of({14, 3}) + "End" + bytes_of({14, 2}) + "of" + bytes_of({14, 4}) + "OBRI" +
                            bytes_of({13, 4}) + "data"));
    EXPECT_EQ(error_reading(end, [] {
                  char buf[32];
                  // The answer counts the hyphens that reading puts back between the parts: 3 + 1
                  // + 2 + 1 + 4 + 1 + 4 = 16.
                  EXPECT_EQ(read_id(buf, sizeof buf), 16);
                  EXPECT_STREQ(buf, "End-of-OBRI-data");
              }),
              0);
    // A part longer than 255 characters is refused before anything is written.
    scratch file;
    QbxFile q(file.fp());
    set_savres_file(&q);
    // The first part, "ok", would fit by itself, yet the file stays empty. The lengths of all
    // parts therefore have to be checked before the first tag goes out, or a refused name would
    // leave half of itself in the stream.
    std::string too_long = "ok-" + std::string(256, 'p');
    EXPECT_EQ(trapped([&] { write_id(too_long.c_str()); }), fileio_error("ID_OVERFLOW"));
    set_savres_file(nullptr);
    EXPECT_EQ(file.bytes(), "");
}

// A name needs a buffer two larger than its length, one more than its terminator asks for. With
// 256 characters of room 254 fit and 255 don't, and "abc" needs 5. The hyphen put back between
// parts counts too: 200 + 1 + 53 = 254 fits, 200 + 1 + 54 = 255 is refused.
TEST_F(TaggedForm, NamesCountEachJoinAgainstTheBuffer) {
    int const overflow = fileio_error("ID_OVERFLOW");
    struct Case {
        std::string name;
        int size;
        int error;
    } const cases[] = {
        {std::string(254, 'n'), 256, 0},
        {std::string(255, 'n'), 256, overflow},
        {std::string(200, 'a') + "-" + std::string(53, 'b'), 256, 0},
        {std::string(200, 'a') + "-" + std::string(54, 'b'), 256, overflow},
        {"abc", 5, 0},
        {"abc", 4, overflow},
    };
    for (Case const &c : cases) {
        std::string bytes = bytes_written([&] {
            write_id(c.name.c_str());
            write_int(7);
        });
        // The buffer is allocated at exactly the size passed to read_id, so a write beyond that
        // size falls outside the allocation and a memory checker can see it.
        std::unique_ptr<char[]> buf(new char[c.size]);
        EXPECT_EQ(error_reading(bytes,
                                [&] {
                                    EXPECT_EQ(read_id(buf.get(), c.size), (int)c.name.size());
                                    EXPECT_EQ(std::string(buf.get()), c.name);
                                }),
                  c.error)
            << c.name.size();
    }
    // A size of 0 skips the name but still answers its length.
    std::string bytes = bytes_written([] {
        write_id("skip-me");
        write_int(7);
    });
    EXPECT_EQ(error_reading(bytes,
                            [] {
                                // The 7 is the length of "skip-me", 4 + 1 + 2, and no buffer is
                                // touched. The integer read next shows that all parts of the
                                // skipped name were consumed.
                                EXPECT_EQ(read_id(nullptr, 0), 7);
                                EXPECT_EQ(read_int(), 7);
                            }),
              0);
}

// Names of one and of three parts, wherever they fall against the stream's buffer: each reads
// back whole, and the value after it too; cut anywhere in the last name, the file ends early.
TEST_F(TaggedForm, NamesReadWhereverTheBufferEnds) {
    // Every third name has three parts, the first of them with 0 to 6 extra letters. The changing
    // lengths shift the names against the buffer from record to record, so its end falls at
    // different places inside them: in a tag, a length or the characters.
    auto name = [](int i) { return i % 3 ? std::string("coedge") : "a" + std::string((size_t)(i % 7), 'b') + "-c-edge"; };
    std::string bytes = bytes_written([&] {
        for (int i = 0; i < 1500; ++i) {
            write_id(name(i).c_str());
            write_int(i);
        }
    });
    // The test means something only if the data runs through the stream's buffer several times, so
    // it stops here if a change to the names makes the data too short.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    EXPECT_EQ(error_reading(bytes,
                            [&] {
                                char buf[64];
                                for (int i = 0; i < 1500; ++i) {
                                    // ASSERT leaves the lambda at the first mismatch. Once one
                                    // record is misread the stream is out of step, and the
                                    // remaining ones would all fail too.
                                    ASSERT_EQ(read_id(buf, sizeof buf), (int)name(i).size()) << i;
                                    ASSERT_EQ(std::string(buf), name(i)) << i;
                                    ASSERT_EQ(read_int(), i);
                                }
                            }),
              0);
    int const eof = fileio_error("RESTORE_EOF");
    std::string const last = bytes_written([&] { write_id(name(1499).c_str()); });
    for (size_t cut = 1; cut < last.size(); ++cut) {
        // The 5 is the integer behind the last name, a tag and four bytes. Name 1499 is "coedge",
        // 8 bytes with its tag and length, so the cuts run from the tag alone (1) to one character
        // short (7), and the earlier names stay whole.
        std::string const shorter = bytes.substr(0, bytes.size() - 5 - last.size() + cut);
        EXPECT_EQ(error_reading(shorter,
                                [&] {
                                    char buf[64];
                                    for (int i = 0; i < 1499; ++i) {
                                        read_id(buf, sizeof buf);
                                        read_int();
                                    }
                                    read_id(buf, sizeof buf);
                                }),
                  eof)
            << cut;
    }
}

TEST_F(TaggedForm, KeptTextIsReadWithTheTextRules) {
    // The blanks before, between and after the values are part of the test, as the literal is kept
    // exactly as given. Its 31 characters are the length checked below, stored in four bytes
    // behind tag 18.
    std::string bytes = bytes_written([] {
        ActiveFile->write_literal_string("  42 2.5 rotate 3 abc green -1 ", 0);
        ActiveFile->write_literal_string(" \n\t ", 0);
        write_int(7);
        ActiveFile->write_literal_string("1 2 3 4 5 6", 0);
        write_terminator();
    });
    EXPECT_EQ(hex(bytes.substr(0, 5)), hex(bytes_of({18, 31, 0, 0, 0})));
    EXPECT_EQ(error_reading(bytes,
                            [] {
                                EXPECT_EQ(read_int(), 42);
                                EXPECT_EQ(read_real(), 2.5);
                                // Inside a literal a logical is recognised by its word. "rotate"
                                // is the second of the two names given, the one for true, so the
                                // answer is 1.
                                EXPECT_EQ(read_logical("no_rotate", "rotate"), 1);
                                char buf[8];
                                // Text rules store a string as its length, a blank and the
                                // characters, so "3 abc" gives 3 and "abc".
                                EXPECT_EQ(read_string(buf), 3);
                                EXPECT_STREQ(buf, "abc");
                                // The enum is found by its name in colours, where green stands for
                                // 2.
                                EXPECT_EQ(read_enum(colours), 2);
                                EXPECT_EQ(read_int(), -1);
                                // The blank literal is skipped; the next tag is read.
                                EXPECT_EQ(read_int(), 7);
                                // One literal feeds two reads: the position takes 1 2 3 and the
                                // vector 4 5 6, with no tag between them. What is left of a
                                // literal has to stay pending from one read to the next.
                                position p = read_position();
                                EXPECT_EQ(p.z(), 3.0);
                                vector v = read_vector();
                                EXPECT_EQ(v.x(), 4.0);
                                EXPECT_EQ(v.z(), 6.0);
                                EXPECT_EQ(read_data(), nullptr);
                            }),
              0);
    // A reference never comes from a literal, nor does a name.
    EXPECT_EQ(error_reading(bytes, [] { read_pointer(); }), fileio_error("RESTORE_NO_INT"));
    char buf[8];
    EXPECT_EQ(error_reading(bytes, [&] { read_id(buf, sizeof buf); }), fileio_error("RESTORE_NO_INT"));
    // Running out of literal text where a value is due.
    EXPECT_EQ(error_reading(bytes_written([] { ActiveFile->write_literal_string("5 x", 0); }),
                            [] {
                                read_int();
                                // The first read takes the 5. The second finds x, which is no
                                // integer, and must refuse it instead of going on to the tag
                                // behind the literal.
                                read_int();
                            }),
              fileio_error("RESTORE_NO_INT"));
}

// The items written here and the rows of want below have to stay in step, one row for each item in
// the same order. The terminator and the 99 have no row and are read after the loop.
TEST_F(TaggedForm, KeptDataItemsOfEveryKind) {
    std::string bytes = bytes_written([] {
        write_data(TaggedData((unsigned char)200));
        write_data(TaggedData('c'));
        write_data(TaggedData((short)-300));
        write_data(TaggedData((long)-70000));
        write_data(TaggedData(1.5f));
        write_data(TaggedData(-2.25));
        // At 300 characters this string needs the two-byte length, and it comes back as
        // long_string_type.
        write_string(std::string(300, 'L').c_str());
        write_data(TaggedData(TaggedData::true_type, nullptr));
        write_data(TaggedData(TaggedData::false_type, nullptr));
        // A reference goes out as an index held in the pointer's own value, so 12 is no address
        // and must not be dereferenced.
        write_pointer((void *)(intptr_t)12);
        write_sub_id("sub");
        write_id("top");
        write_subtype_start();
        write_subtype_end();
        ActiveFile->write_literal_string("kept text", 0);
        write_position(position(1, 2, 3));
        write_vector(vector(4, 5, 6));
        write_enum(2, colours);
        write_terminator();
        write_int(99);
    });
    // A 0 or nullptr in a row means that this value isn't compared. For the position, the vector
    // and the long string only the kind is therefore checked.
    struct Want {
        TaggedData::DataType kind;
        long integer;
        double real;
        char const *text;
    } const want[] = {
        {TaggedData::char_type, (char)200, 0, nullptr},  // a byte item goes out as a char
        {TaggedData::char_type, 'c', 0, nullptr},
        {TaggedData::short_type, -300, 0, nullptr},
        {TaggedData::long_type, -70000, 0, nullptr},
        {TaggedData::float_type, 0, 1.5, nullptr},
        {TaggedData::double_type, 0, -2.25, nullptr},
        {TaggedData::long_string_type, 0, 0, nullptr},
        {TaggedData::true_type, 0, 0, nullptr},
        {TaggedData::false_type, 0, 0, nullptr},
        {TaggedData::pointer_type, 12, 0, nullptr},
        {TaggedData::level2_id_type, 0, 0, "sub"},
        {TaggedData::level1_id_type, 0, 0, "top"},
        {TaggedData::subtype_start_type, 0, 0, nullptr},
        {TaggedData::subtype_end_type, 0, 0, nullptr},
        {TaggedData::literal_type, 0, 0, "kept text"},
        {TaggedData::position_type, 0, 0, nullptr},
        {TaggedData::vector_type, 0, 0, nullptr},
        {TaggedData::enum_type, 2, 0, nullptr},
    };
    EXPECT_EQ(error_reading(bytes,
                            [&] {
                                int i = 0;
                                for (Want const &w : want) {
                                    // read_data hands over a new item that the caller owns, so the
                                    // unique_ptr frees it even when an ASSERT leaves the loop
                                    // early.
                                    std::unique_ptr<TaggedData> item(read_data());
                                    ASSERT_NE(item, nullptr) << i;
                                    EXPECT_EQ(item->type(), w.kind) << i;
                                    if (w.kind == TaggedData::pointer_type) {
                                        EXPECT_EQ((intptr_t)item->pointer_value(), w.integer);
                                    } else if (w.integer) {
                                        EXPECT_EQ(item->long_value(), w.integer) << i;
                                    }
                                    if (w.real != 0) {
                                        EXPECT_EQ(item->double_value(), w.real) << i;
                                    }
                                    if (w.text) {
                                        EXPECT_STREQ(item->string_value(), w.text) << i;
                                    }
                                    ++i;
                                }
                                EXPECT_EQ(read_data(), nullptr);  // the terminator
                                // The terminator was consumed by the read_data that answered
                                // nullptr, so the next read finds the value behind it.
                                EXPECT_EQ(read_int(), 99);
                            }),
              0);
}

// Typed reads and read_data can be mixed on one literal. read_int takes the 5 and the blank after
// it, and read_data then gives all that remains as one literal item, its last blank included.
TEST_F(TaggedForm, WhatTypedReadsLeaveOfALiteralIsKeptData) {
    std::string bytes = bytes_written([] {
        ActiveFile->write_literal_string("5 extra words ", 0);
        write_terminator();
    });
    EXPECT_EQ(error_reading(bytes,
                            [] {
                                EXPECT_EQ(read_int(), 5);
                                std::unique_ptr<TaggedData> rest(read_data());
                                ASSERT_NE(rest, nullptr);
                                EXPECT_EQ(rest->type(), TaggedData::literal_type);
                                EXPECT_STREQ(rest->string_value(), "extra words ");
                                EXPECT_EQ(read_data(), nullptr);
                            }),
              0);
}

// The bytes are an integer, 9, followed by a single tag byte. read_subtype_start takes just the
// integer's tag and still answers 1, so a caller who isn't sure of a bracket can't use these reads
// to test for one.
TEST_F(TaggedForm, SubtypeBracketReadsConsumeOneTagWhateverItIs) {
    scratch file(bytes_of({4, 9, 0, 0, 0, 16}));
    QbxFile q(file.fp());
    set_savres_file(&q);
    EXPECT_EQ(trapped([&] {
                  EXPECT_EQ(read_subtype_start(), 1);
                  EXPECT_EQ(file.position(), 1);
              }),
              0);
    // The stream now stands between the integer's tag and its value, where no typed read makes
    // sense, so the second half begins again from the front.
    rewind(file.fp());
    EXPECT_EQ(trapped([] {
                  EXPECT_EQ(read_int(), 9);
                  EXPECT_EQ(read_subtype_end(), 1);
              }),
              0);
    set_savres_file(nullptr);
}

// Each case pairs damaged bytes with a read and the error it must raise. A wrong tag gives the
// error of the kind that was asked for, and bytes that run out give RESTORE_EOF. A length of FF FF
// FF 7F is the largest positive one, 2147483647, and ends in RESTORE_EOF for lack of data, whereas
// FF FF FF FF is -1 and is refused as no integer. The two-byte 00 80 is -32768 and is refused
// likewise.
TEST_F(TaggedForm, WrongTagsAndDamagedLengths) {
    int const eof = fileio_error("RESTORE_EOF");
    int const no_int = fileio_error("RESTORE_NO_INT");
    int const no_real = fileio_error("RESTORE_NO_REAL");
    int const no_logical = fileio_error("RESTORE_NO_LOGICAL");
    int const no_enum = fileio_error("RESTORE_NO_ENUM");
    int const overflow = fileio_error("ID_OVERFLOW");
    std::string const a_double = bytes_of({6, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    std::string const a_long = bytes_of({4, 1, 0, 0, 0});
    // The readers in the table capture buf and n by reference. The 16 characters are also a limit
    // under test: a string of 16 has no room left for its terminator and gives ID_OVERFLOW.
    char buf[16];
    int n = 0;
    struct Case {
        std::string bytes;
        std::function<void()> read;
        int error;
    } const cases[] = {
        {a_long, [] { read_real(); }, no_real},
        {a_double, [] { read_int(); }, no_int},
        {a_double, [] { read_logical("f", "t"); }, no_logical},
        {a_double, [] { read_enum(colours); }, no_enum},
        {a_long, [] { read_char(); }, no_int},
        {a_long, [] { ActiveFile->read_short(); }, no_int},
        {a_long, [] { ActiveFile->read_float(); }, no_real},
        {a_long, [] { read_position(); }, no_real},
        {a_long, [] { read_vector(); }, no_real},
        {a_long, [] { read_pointer(); }, no_int},
        {a_long, [&] { read_string(buf); }, no_int},
        {a_long, [&] { read_id(buf, sizeof buf); }, no_int},
        {"", [] { read_int(); }, eof},
        {"", [] { read_logical("f", "t"); }, eof},
        {a_double.substr(0, 5), [] { read_real(); }, eof},
        {bytes_of({19, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), [] { read_position(); }, eof},
        {bytes_of({7, 5, 'a', 'b'}), [&] { read_string(buf); }, eof},
        {bytes_of({7, 16}) + std::string(16, 'x'), [&] { ActiveFile->read_string(buf, sizeof buf); }, overflow},
        {bytes_of({9, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), [&] { delete[] read_string(n); }, eof},
        {bytes_of({9, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), [&] { delete[] read_string(n); }, no_int},
        {bytes_of({8, 0x00, 0x80, 'a'}), [&] { delete[] read_string(n); }, no_int},
        {bytes_of({18, 0xFF, 0xFF, 0xFF, 0x7F, '1'}), [] { read_int(); }, eof},
        {bytes_of({18, 0xFF, 0xFF, 0xFF, 0xFF, '1'}), [] { read_int(); }, no_int},
        {bytes_of({13, 9, 'a'}), [&] { read_id(buf, sizeof buf); }, eof},
        {bytes_of({14, 1, 'a'}), [&] { read_id(buf, sizeof buf); }, eof},
        {bytes_of({12, 1, 0}), [] { read_pointer(); }, eof},
        {bytes_of({21, 1}), [] { delete read_data(); }, eof},
        {bytes_of({9, 0xFF, 0xFF, 0xFF, 0x7F}), [] { delete read_data(); }, eof},
        {"", [] { delete read_data(); }, eof},
    };
    int i = 0;
    for (Case const &c : cases)
        EXPECT_EQ(error_reading(c.bytes, c.read), c.error) << "case " << i++;
}

// Values are taken from the stream's buffer at once when their bytes are all there, and read
// piece by piece when the buffer ends inside them: the same values either way, the stream left
// just past the last.
TEST_F(TaggedForm, ValuesReadTheSameWhereverTheStreamBufferEnds) {
    // The expected values are computed again from i while reading, so the formulas in the writing
    // and reading loops must be changed together. The reals are multiples of 1/8 and survive
    // exactly, which lets them be compared with ==.
    constexpr int groups = 40;
    std::string const bytes = bytes_written([] {
        for (int i = 0; i < groups; ++i) {
            write_long(7 * i - 100);
            write_real(-2.5 * i + 0.125);
            write_position(position(i, -i, 0.5 * i));
            write_vector(vector(1e300, -1e-300, i));
            // At i = 0 the reference is -1. It is stored in four bytes and has to be widened with
            // its sign, or it would come back as 0xFFFFFFFF on a 64-bit host.
            write_pointer((void *)(intptr_t)(3 * i - 1));
            write_logical(i % 3 == 0, "f", "t");
        }
    });
    // A long or a reference takes 5 bytes, a real 9, and a position or a vector 1 + 3 * 8 = 25.
    // The small sizes can't hold the larger values whole, and the others hold them at some offsets
    // but not at all. Size 0 leaves the stream with its default buffer.
    for (size_t size : {(size_t)0, (size_t)1, (size_t)5, (size_t)9, (size_t)16, (size_t)25, (size_t)31}) {
        SCOPED_TRACE(size);
        // The stream uses this memory until it is closed, so the vector is declared before the
        // stream and lives past the fclose. setvbuf in turn has to come before any other operation
        // on the stream.
        std::vector<char> buffer(size ? size : 1);
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        if (size)
            setvbuf(fp, buffer.data(), _IOFBF, size);
        fwrite(bytes.data(), 1, bytes.size(), fp);
        rewind(fp);
        {
            QbxFile q(fp);
            set_savres_file(&q);
            EXPECT_EQ(trapped([] {
                          for (int i = 0; i < groups; ++i) {
                              EXPECT_EQ(read_long(), 7 * i - 100);
                              EXPECT_EQ(read_real(), -2.5 * i + 0.125);
                              position const p = read_position();
                              EXPECT_EQ(p.x(), i);
                              EXPECT_EQ(p.y(), -i);
                              EXPECT_EQ(p.z(), 0.5 * i);
                              vector const v = read_vector();
                              EXPECT_EQ(v.x(), 1e300);
                              EXPECT_EQ(v.y(), -1e-300);
                              EXPECT_EQ(v.z(), i);
                              EXPECT_EQ(read_pointer(), (void *)(intptr_t)(3 * i - 1));
                              EXPECT_EQ(read_logical("f", "t"), i % 3 == 0 ? 1 : 0);
                          }
                      }),
                      0);
            set_savres_file(nullptr);
        }
        // ftell counts what has been consumed, not what lies unread in the buffer. A value taken
        // straight from the buffer must therefore move the stream's own position too, or this
        // would fall short of the end.
        EXPECT_EQ(ftell(fp), (long)bytes.size());
        fclose(fp);
    }
}

// A coordinate or real that is no finite number is refused however its bytes lie, and one of
// another kind's tag is refused before anything of it is taken.
TEST_F(TaggedForm, NonFiniteRealsAreRefusedInTheBufferToo) {
    int const no_real = fileio_error("RESTORE_NO_REAL");
    int const no_int = fileio_error("RESTORE_NO_INT");
    // The top two bytes come last: 3F F0 is 1.0, while 7F F0 and FF F8 have every exponent bit set
    // and so are an infinity and a NaN.
    std::string const one = bytes_of({0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    std::string const inf = bytes_of({0, 0, 0, 0, 0, 0, 0xF0, 0x7F});
    std::string const nan = bytes_of({1, 0, 0, 0, 0, 0, 0xF8, 0xFF});
    // The bad number sits in a different coordinate from case to case, so each has to be checked
    // and not just the first. A position's tag refuses a read_vector although the 24 bytes behind
    // it would do for either, and the last case shows that finite coordinates still pass.
    struct Case {
        std::string bytes;
        std::function<void()> read;
        int error;
    } const cases[] = {
        {bytes_of({6}) + inf, [] { read_real(); }, no_real},
        {bytes_of({6}) + nan, [] { read_real(); }, no_real},
        {bytes_of({19}) + one + inf + one, [] { read_position(); }, no_real},
        {bytes_of({19}) + one + one + nan, [] { read_position(); }, no_real},
        {bytes_of({20}) + inf + one + one, [] { read_vector(); }, no_real},
        {bytes_of({19}) + one + one + one, [] { read_vector(); }, no_real},
        {bytes_of({12, 1, 0, 0, 0}), [] { read_int(); }, no_int},
        {bytes_of({4, 1, 0, 0, 0}), [] { read_pointer(); }, no_int},
        {bytes_of({19}) + one + one + one, [] {
             position const p = read_position();
             EXPECT_TRUE(p.x() == 1.0 && p.y() == 1.0 && p.z() == 1.0);
         },
         0},
    };
    int i = 0;
    for (Case const &c : cases)
        EXPECT_EQ(error_reading(c.bytes, c.read), c.error) << "case " << i++;
}

// The readers take values straight from the stream's buffer only while the active file is this
// form, in the host's byte order, with no literal pending; otherwise they ask the file.
TEST_F(TaggedForm, ReadersTakeValuesStraightOnlyFromAPlainStream) {
    // Each value is there for one stage of the test: 5 and 6 come from the literal, 7 is the first
    // tagged value after it, and 8 is read through a file that isn't active. Adding or dropping a
    // read shifts all the later ones.
    std::string const bytes = bytes_written([] {
        ActiveFile->write_literal_string("5 6", 0);
        write_int(7);
        write_int(8);
    });
    scratch file(bytes);
    {
        QbxFile q(file.fp());
        set_savres_file(&q);
        EXPECT_EQ(savres_reader.file, &q);
        EXPECT_EQ(savres_reader.plain, file.fp());
        EXPECT_EQ(trapped([&] {
                      EXPECT_EQ(read_int(), 5);
                      EXPECT_EQ(savres_reader.plain, nullptr);  // the literal is pending
                      EXPECT_EQ(read_int(), 6);
                      EXPECT_EQ(read_int(), 7);
                      EXPECT_EQ(savres_reader.plain, file.fp());  // and dropped once spent
                  }),
                  0);
        // A file that is not the active one leaves the readers' view alone.
        QbxFile other(file.fp());
        // other shares the stream of q, so plain points to the same FILE for both. The direct read
        // through q then consumes the 8 from that stream without changing plain.
        set_savres_file(&other);
        EXPECT_EQ(trapped([&] { EXPECT_EQ(q.read_long(), 8); }), 0);
        EXPECT_EQ(savres_reader.plain, file.fp());
        // q is made active again so that it is destroyed at the end of this block while still the
        // active file. Its destruction must clear plain, since set_savres_file(nullptr) is called
        // only after that check.
        set_savres_file(&q);
    }
    // The active file gone, nothing is taken from its stream.
    EXPECT_EQ(savres_reader.plain, nullptr);
    set_savres_file(nullptr);
    EXPECT_EQ(savres_reader.file, nullptr);
    // With no active file a read answers 0 and raises no error.
    EXPECT_EQ(trapped([] { EXPECT_EQ(read_int(), 0); }), 0);
    for (form f : {form::text, form::old_binary}) {
        std::unique_ptr<FileInterface> in = make_stream(f, file.fp());
        set_savres_file(in.get());
        EXPECT_EQ(savres_reader.plain, nullptr) << form_name(f);
        set_savres_file(nullptr);
    }
    // A file of reversed byte order, once its header is read.
    find_option("bin#ary_format")->push(1);
    std::string const swapped = bytes_written([] {
        write_header(300, 1, 1, 0);
        write_int(9);
    });
    find_option("bin#ary_format")->pop();
    EXPECT_EQ(error_reading(swapped,
                            [] {
                                int v, r, e, h;
                                // Until the header is read the file counts as being in host order,
                                // so its stream is still open to direct reading. Reading the
                                // header finds the reversed order and must withdraw it, or the 9
                                // would be taken with its bytes the wrong way round.
                                EXPECT_NE(savres_reader.plain, nullptr);
                                EXPECT_TRUE(read_header(v, r, e, h));
                                EXPECT_EQ(savres_reader.plain, nullptr);
                                EXPECT_EQ(read_int(), 9);
                            }),
              0);
    // A form derived from this one reads its values its own way.
    struct counting : QbxFile {
        using QbxFile::QbxFile;
        // The stream is rewound to the literal, whose first value is 5. Getting 99 from read_int
        // therefore proves that the call reached this override and didn't take the value from the
        // stream.
        long read_long() override { return 99; }
    };
    rewind(file.fp());
    counting c(file.fp());
    set_savres_file(&c);
    EXPECT_EQ(savres_reader.plain, nullptr);
    EXPECT_EQ(trapped([] { EXPECT_EQ(read_int(), 99); }), 0);
    set_savres_file(nullptr);
}

// A name read where it stands answers, writes, refuses and leaves the stream exactly as the
// tagged way does, wherever the stream's buffer ends: parts empty, of 16 characters and
// longer, names that fit and names one character too long.
TEST_F(TaggedForm, NamesReadTheSameAsTheTaggedWay) {
    // The hyphens at the front, at the end and in a row give empty parts, stored with length 0.
    // They must come back as the same hyphens, as must the name that is empty altogether.
    std::string const names[] = {"", "a", "coedge", "straight-curve", std::string(16, 'x'), std::string(17, 'y'),
                                 std::string(40, 'z') + "-" + std::string(3, 'w'), "a--b", "-lead", "trail-"};
    // The name and its terminator below size - 1: the least size that holds it, and one less.
    for (std::string const &name : names)
        for (int short_by : {0, 1}) {
            // "coedge" has 6 characters, so size 8 holds it and size 7 must be refused.
            int const size = (int)name.size() + 2 - short_by;
            std::string const bytes = bytes_written([&] {
                write_long(1);
                write_id(name.c_str());
                write_long(2);
            });
            for (size_t buffer : {(size_t)0, (size_t)1, (size_t)7, (size_t)16, (size_t)23}) {
                SCOPED_TRACE(name + " size " + std::to_string(size) + " buffer " + std::to_string(buffer));
                struct answer {
                    // The length stays -1 when read_id raises an error, so after a refusal both
                    // ways have to agree on having answered nothing.
                    int length = -1;
                    int error = 0;
                    long at = 0;
                    std::string written;
                };
                auto read = [&](bool tagged_way) {
                    answer a;
                    std::vector<char> stream_buffer(buffer ? buffer : 1);
                    scratch file;
                    if (buffer)
                        setvbuf(file.fp(), stream_buffer.data(), _IOFBF, buffer);
                    fwrite(bytes.data(), 1, bytes.size(), file.fp());
                    rewind(file.fp());
                    QbxFile q(file.fp());
                    set_savres_file(&q);
                    // The 64 characters exceed the longest name, 40 + 1 + 3 = 44, and are all
                    // compared afterwards. The # signs reveal any character written past the
                    // terminator, or written before a refusal by one way and not by the other.
                    std::string out(64, '#');
                    a.error = trapped([&] {
                        // Reading the long first fills the stream's buffer and moves the name 5
                        // bytes into it, so the name doesn't start at the front of a fresh buffer.
                        read_long();
                        // The qualified call goes round the virtual dispatch and runs the base
                        // class's read_id on the same object, while the plain call runs the one
                        // that QbxFile provides.
                        a.length = tagged_way ? q.BinaryFile::read_id(&out[0], size) : q.read_id(&out[0], size);
                    });
                    set_savres_file(nullptr);
                    a.at = ftell(file.fp());
                    a.written = out;
                    return a;
                };
                answer const fast = read(false), tagged = read(true);
                EXPECT_EQ(fast.error, tagged.error);
                EXPECT_EQ(fast.length, tagged.length);
                EXPECT_EQ(fast.at, tagged.at);
                EXPECT_EQ(fast.written, tagged.written);
                // The comparisons above would also hold if both ways were wrong alike, so the
                // error itself is checked against the expected one.
                EXPECT_EQ(fast.error, short_by ? fileio_error("ID_OVERFLOW") : 0);
            }
        }
}

TEST_F(TaggedForm, ACopyHasItsOwnPendingLiteral) {
    scratch file(bytes_of({18, 6, 0, 0, 0}) + "1 2 3 ");
    std::unique_ptr<QbxFile> first(new QbxFile(file.fp()));
    set_savres_file(first.get());
    EXPECT_EQ(trapped([] { EXPECT_EQ(read_int(), 1); }), 0);
    std::unique_ptr<QbxFile> second(new QbxFile(*first));
    // Both files answer 2: the copy took over the literal at the place the original had reached,
    // and each moves on by itself from there. Sharing one place would give the copy 3.
    EXPECT_EQ(trapped([&] {
                  EXPECT_EQ(first->read_long(), 2);
                  EXPECT_EQ(second->read_long(), 2);
                  EXPECT_EQ(second->read_long(), 3);
              }),
              0);
    set_savres_file(nullptr);
    first.reset();  // the copy's literal outlives the original's
    // Only blank text can remain after the 3, so the read goes on to the stream, which is at its
    // end.
    EXPECT_EQ(trapped([&] { EXPECT_EQ(second->read_data(), nullptr); }), fileio_error("RESTORE_EOF"));
    second.reset();
    QbxFile a(file.fp()), b(file.fp());
    rewind(file.fp());
    EXPECT_EQ(trapped([&] { a.read_long(); }), 0);
    // Reading 1 through a has consumed the whole literal from the stream. The 2 that b gives next
    // can only come from the pending text that the assignment copied.
    b = a;
    EXPECT_EQ(trapped([&] { EXPECT_EQ(b.read_long(), 2); }), 0);
}

TEST_F(TaggedForm, WriteErrorsAndValuesTooWideForTheFile) {
    int const fwrite_error = fileio_error("ERROR_IN_FWRITE");
    scratch file;
    QbxFile q(file.fp());
    set_savres_file(&q);
    // The file has four bytes for an integer or a reference, and 2 to the power 40 doesn't fit.
    // The value is refused instead of being cut short, and before its tag is written, as the empty
    // file shows afterwards.
    EXPECT_EQ(trapped([] { write_long(-(1L << 40)); }), fwrite_error);
    EXPECT_EQ(trapped([] { write_pointer((void *)((intptr_t)1 << 40)); }), fwrite_error);
    set_savres_file(nullptr);
    EXPECT_EQ(file.bytes(), "");
    // A stream opened for reading refuses every write, so the error has to show at the write
    // itself and not at a later flush.
    FILE *read_only = fopen("/dev/null", "r");
    ASSERT_NE(read_only, nullptr);
    QbxFile r(read_only);
    set_savres_file(&r);
    EXPECT_EQ(trapped([] { write_real(1.0); }), fwrite_error);
    set_savres_file(nullptr);
    fclose(read_only);
}

// An output callback that an application installs while a stream is open takes that stream's
// values from then on, the same bytes the stream would have had; the stream itself gets none.
TEST_F(TaggedForm, ValuesReachAnOutputCallbackInstalledMidStream) {
    struct taking : output_callback {
        std::string &got;
        taking(FILE *fp, std::string &to) : output_callback(fp), got(to) {}
        // The return value is the number of items taken, as with fwrite, so returning count
        // reports a complete write.
        int write_data(void const *data, int size, int count) override {
            got.append((char const *)data, (size_t)size * (size_t)count);
            return count;
        }
    };
    auto values = [] {
        write_long(-7);
        write_real(0.1);
        write_logical(1, "forward", "reversed");
        write_pointer((void *)(intptr_t)12);
        ActiveFile->write_terminator();
    };
    // The same lambda writes once to an ordinary stream and once past the callback. The bytes from
    // this first run are the measure for the second.
    std::string const plain = bytes_written(values);
    ASSERT_FALSE(plain.empty());
    scratch file;
    std::string got;
    taking *cb = nullptr;
    {
        QbxFile q(file.fp());
        set_savres_file(&q);
        EXPECT_EQ(trapped([&] {
                      // This value is written before the callback exists and belongs to the file.
                      // Its five bytes are all that the file may hold at the end.
                      write_long(5);
                      cb = new taking(file.fp(), got);
                      add_obri_output_cb(cb);
                      values();
                  }),
                  0);
        set_savres_file(nullptr);
    }
    // The callback refers to got, a local of this test, so it is removed before got goes out of
    // scope.
    remove_obri_output_cb(cb);
    EXPECT_EQ(hex(got), hex(plain));
    EXPECT_EQ(hex(file.bytes()), hex(bytes_of({4, 5, 0, 0, 0})));
}

}  // namespace
