#pragma once
// Save files for tests: the save and restore versions set together, the bytes written to a
// scratch file or held in a named one, a file with its date blanked out, and a scratch save file in the text or the
// tagged binary form.

#include <stdio.h>

#include <memory>
#include <string>

#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"

namespace obri_test {

// The save and the restore version numbers, with their major and minor parts, all v.
inline void set_save_versions(int v) {
    save_version_number = v;
    save_major_version = v / 100;
    save_minor_version = v % 100;
    restore_version_number = v;
    restore_major_version = v / 100;
    restore_minor_version = v % 100;
}

// Everything written to the file so far; the file is left at its start.
inline std::string file_bytes(FILE *fp) {
    fflush(fp);
    rewind(fp);
    std::string s;
    int c;
    while ((c = fgetc(fp)) != EOF)
        s += (char)c;
    rewind(fp);
    return s;
}

// The whole file at path; empty when it cannot be read.
inline std::string path_bytes(std::string const &path) {
    std::string s;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        fclose(f);
    }
    return s;
}

// The file with the 24 date characters of its file information blanked out: after "NT 24 " in
// text, after the string item of 24 bytes that follows the product in binary.
inline std::string without_date(std::string s) {
    size_t at = s.find(" NT 24 ");
    if (at != std::string::npos && at + 7 + 24 <= s.size())
        s.replace(at + 7, 24, 24, '*');
    static char const binary[] = {'N', 'T', 7, 24};
    at = s.find(std::string(binary, 4));
    if (at != std::string::npos && at + 4 + 24 <= s.size())
        s.replace(at + 4, 24, 24, '*');
    return s;
}

// A save file in a scratch file, in the text or the tagged binary form, the stream layer's file
// while it lives: write, then read back from the start.
class scratch_save_file {
    FILE *fp_;
    std::unique_ptr<FileInterface> file_;

public:
    explicit scratch_save_file(bool binary = false) : fp_(tmpfile()) {
        if (binary)
            file_ = std::make_unique<QbxFile>(fp_);
        else
            file_ = std::make_unique<QtxFile>(fp_);
        set_savres_file(file_.get());
    }
    ~scratch_save_file() {
        set_savres_file(nullptr);
        file_.reset();
        fclose(fp_);
    }
    scratch_save_file(scratch_save_file const &) = delete;
    scratch_save_file &operator=(scratch_save_file const &) = delete;
    // Everything written so far; reading then starts at the beginning.
    std::string bytes() { return file_bytes(fp_); }
};

}  // namespace obri_test
