#pragma once
// Shared helpers of the stream tests: a fixture that leaves the stream layer as it found it,
// scratch files, error numbers looked up by module and identifier, a trap runner, and reads and
// writes through a stream.

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/binary_file.h"
#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/fileio/old_qbx_file.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"
#include "tests/support/test_helpers.h"

namespace stream_test {

using obri_test::error_number;
using obri_test::trapped;
using obri_test::warnings_of;

inline int fileio_error(char const *ident) { return error_number("kernel/kernutil/fileio", ident); }
inline int subtype_error(char const *ident) { return error_number("kernel/kernutil/subtype", ident); }

// The enumeration the stream tests write and read: red 1, green 2.
inline constexpr enum_entry colour_entries[] = {{1, "red"}, {2, "green"}, {-9999, nullptr}};
inline constexpr enum_table colours(colour_entries);

// A scratch file, written, then read from its start.
class scratch {
    FILE *fp_;

public:
    scratch() : fp_(tmpfile()) {}
    explicit scratch(std::string const &bytes) : fp_(tmpfile()) {
        fwrite(bytes.data(), 1, bytes.size(), fp_);
        rewind(fp_);
    }
    ~scratch() { fclose(fp_); }
    scratch(scratch const &) = delete;
    scratch &operator=(scratch const &) = delete;
    FILE *fp() const { return fp_; }
    // Everything written so far; the stream is left at its start.
    std::string bytes() { return obri_test::file_bytes(fp_); }
    long position() const { return ftell(fp_); }
};

enum class form { text, binary, binary_swapped, old_binary };

inline char const *form_name(form f) {
    switch (f) {
    case form::text:
        return "text";
    case form::binary:
        return "binary";
    case form::binary_swapped:
        return "binary swapped";
    default:
        return "old binary";
    }
}

inline std::unique_ptr<FileInterface> make_stream(form f, FILE *fp) {
    switch (f) {
    case form::text:
        return std::make_unique<QtxFile>(fp);
    case form::binary:
    case form::binary_swapped:
        return std::make_unique<QbxFile>(fp);
    default:
        return std::make_unique<OldQbxFile>(fp);
    }
}

inline std::string hex(std::string const &s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// The bytes of a list of byte values.
inline std::string bytes_of(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s += (char)c;
    return s;
}

// What write, run in a trap, writes through a stream of the form: the trap's error goes into
// error, or without it must be none.
template <class W>
std::string written_through(form f, W write, int *error = nullptr) {
    scratch file;
    std::unique_ptr<FileInterface> out = make_stream(f, file.fp());
    set_savres_file(out.get());
    int const got = trapped(write);
    set_savres_file(nullptr);
    if (error)
        *error = got;
    else
        EXPECT_EQ(got, 0) << form_name(f);
    return file.bytes();
}

// Runs read in a trap with a stream of the form over the bytes as the save file: the trap's
// error (0 for none).
template <class R>
int read_through(form f, std::string const &bytes, R read) {
    scratch file(bytes);
    std::unique_ptr<FileInterface> in = make_stream(f, file.fp());
    set_savres_file(in.get());
    int const error = trapped(read);
    set_savres_file(nullptr);
    return error;
}

// What write saves through a stream of the form, read back by read; each runs in a trap that
// must raise nothing.
template <class W, class R>
void write_then_read(form f, W write, R read) {
    EXPECT_EQ(read_through(f, written_through(f, write), read), 0) << form_name(f);
}

// The stream layer back as a test found it: no stream, versions 0, default precision, an empty
// subtype table.
class StreamTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        set_versions(300);
        init_warnings();
    }
    void TearDown() override {
        set_savres_file(nullptr);
        empty_subtype_io_table();
        set_versions(0);
        set_text_precision(19);
        init_warnings();
        ModellerTest::TearDown();
    }
    static void set_versions(int v) { obri_test::set_save_versions(v); }
};

// A stream test of one form, writing and reading through streams of it.
template <form F>
class FormTest : public StreamTest {
protected:
    template <class W>
    std::string bytes_written(W write) {
        return written_through(F, write);
    }
    // The error number (0 for none) that read raises reading the bytes.
    template <class R>
    int error_reading(std::string const &bytes, R read) {
        return read_through(F, bytes, read);
    }
};

}  // namespace stream_test
