// Damaged files: a file cut anywhere, or with any byte changed, ends in an error of the stream
// layer (or, for a change that keeps the file well formed, in values), never in a read past a
// buffer or a crash. The sanitizer build runs these too.

#include <stdint.h>
#include <string.h>

#include <string>

#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

using namespace stream_test;

namespace {

void write_record() {
    write_header(300, 0, 1, 0);
    write_sub_id("thing");
    write_id("attrib");
    write_pointer((void *)(intptr_t)3);
    write_logical(1, "forward", "reversed");
    write_enum(1, colours);
    write_int(-123456);
    write_real(0.1);
    write_string("some text # $ {");
    write_position(position(1, 2, 3));
    write_interval(interval(finite_below_interval, 2.0, 2.0));
    write_transf(rotate_transf(1.0, vector(0, 1, 0)));
    write_subtype_start();
    write_id("ref");
    write_int(0);
    write_subtype_end();
    write_string("end");
    write_terminator();
}

// Reads the record back; answers 0 when every value read, else the error number.
int read_record(bool *header_ok) {
    return trapped([&] {
        int v, r, e, h;
        *header_ok = read_header(v, r, e, h);
        if (!*header_ok)
            return;
        char name[64];
        read_id(name, sizeof name);
        read_pointer();
        read_logical("forward", "reversed");
        read_enum(colours);
        read_int();
        read_real();
        int n = 0;
        delete[] read_string(n);
        read_position();
        read_interval();
        read_transf();
        read_subtype_start();
        read_id(name, sizeof name);
        read_int();
        read_subtype_end();
        char buf[64];
        ActiveFile->read_string(buf, sizeof buf);
        delete read_data();
    });
}

bool stream_error(int n) { return n != 0 && strcmp(find_err_module(n), "kernel/kernutil/fileio") == 0; }

// read_record over the bytes through a stream of the form: its error, and whether the header
// read in header_ok.
int record_read(form f, std::string const &bytes, bool &header_ok) {
    scratch file(bytes);
    std::unique_ptr<FileInterface> in = make_stream(f, file.fp());
    set_savres_file(in.get());
    header_ok = false;
    int const error = read_record(&header_ok);
    set_savres_file(nullptr);
    return error;
}

class DamagedFile : public StreamTest {};

TEST_F(DamagedFile, ACutFileEndsInAnErrorWhereverItIsCut) {
    for (form f : {form::text, form::binary, form::binary_swapped, form::old_binary}) {
        find_option("binary_format")->push(f == form::binary_swapped ? 1 : 0);
        int written = 0;
        std::string const bytes = written_through(f, write_record, &written);
        find_option("binary_format")->pop();
        ASSERT_EQ(written, 0);
        {
            bool header_ok = false;
            // The old form has no terminator: its read_data answers null at once.
            EXPECT_EQ(record_read(f, bytes, header_ok), 0) << form_name(f);
            EXPECT_TRUE(header_ok);
        }
        size_t header_size = f == form::text ? 21 : f == form::old_binary ? 16 : 31;
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            bool header_ok = false;
            int error = record_read(f, bytes.substr(0, cut), header_ok);
            if (cut < header_size) {
                EXPECT_FALSE(header_ok) << form_name(f) << " cut at " << cut;
                EXPECT_EQ(error, 0);
                continue;
            }
            EXPECT_TRUE(stream_error(error)) << form_name(f) << " cut at " << cut << " of " << bytes.size()
                                             << ": " << find_err_ident(error);
        }
    }
}

TEST_F(DamagedFile, ChangedBytesNeverReadPastTheFile) {
    for (form f : {form::text, form::binary, form::old_binary}) {
        int written = 0;
        std::string const bytes = written_through(f, write_record, &written);
        ASSERT_EQ(written, 0);
        int errors = 0;
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (int value : {0x00, 0x7F, 0x80, 0xFF, (int)' ', (int)'#'}) {
                std::string damaged = bytes;
                damaged[at] = (char)value;
                bool header_ok = false;
                int error = record_read(f, damaged, header_ok);
                empty_subtype_io_table();
                if (error) {
                    ++errors;
                    EXPECT_TRUE(stream_error(error))
                        << form_name(f) << " byte " << at << " = " << (int)value << ": " << find_err_ident(error);
                }
            }
        }
        EXPECT_GT(errors, 0) << form_name(f);
    }
}

}  // namespace
