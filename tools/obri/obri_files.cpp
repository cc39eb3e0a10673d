// The program's files: save files read the same way by every command, and outputs written
// beside their final name and renamed into place only once they are whole.

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tools/obri/obri_command.h"

obri_file_form obri_form_of(FILE *fp) {
    char head[15];
    size_t const n = fread(head, 1, sizeof head, fp);
    rewind(fp);
    if (n == sizeof head && memcmp(head, "OBRI BinaryFile", sizeof head) == 0)
        return obri_binary_form;
    size_t i = 0;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    if (i < n && ((head[i] >= '0' && head[i] <= '9') || head[i] == '-'))
        return obri_text_form;
    return obri_old_binary_form;
}

int obri_is_text_file(FILE *fp) { return obri_form_of(fp) == obri_text_form; }

namespace {
// A copy of what a pipe or terminal gives, in a temporary file that can be read again from the
// start; null when nothing could be read.
FILE *whole_copy(FILE *fp) {
    FILE *copy = tmpfile();
    if (copy == nullptr)
        return nullptr;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        if (fwrite(buf, 1, n, copy) != n) {
            fclose(copy);
            return nullptr;
        }
    if (ferror(fp) || fflush(copy) != 0) {
        fclose(copy);
        return nullptr;
    }
    rewind(copy);
    return copy;
}

// The first bytes of the file, which is left at its start.
size_t peek(FILE *fp, unsigned char *buf, size_t size) {
    size_t const n = fread(buf, 1, size, fp);
    rewind(fp);
    return n;
}

// Why a restore found no header: a text header whose counts do not fit, a file of another kind
// (a picture, a script: neither text nor either binary form), or no header at all.
int fail_no_header(int error_number, char const *path) {
    // Read again only when it is a plain file (a pipe's bytes are gone).
    FILE *fp = fopen(path, "rb");
    struct stat st;
    if (fp && (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode))) {
        fclose(fp);
        fp = nullptr;
    }
    unsigned char head[256] = {};
    size_t const n = fp ? peek(fp, head, sizeof head - 1) : 0;
    obri_file_form const form = fp ? obri_form_of(fp) : obri_old_binary_form;
    if (fp)
        fclose(fp);
    if (form == obri_text_form) {
        char const *at = reinterpret_cast<char const *>(head);
        for (int i = 0; i < 4; ++i) {
            char *end = nullptr;
            errno = 0;
            long long const v = strtoll(at, &end, 10);
            if (end == at)
                break;
            if (errno == ERANGE || v > INT32_MAX || v < INT32_MIN || (i > 0 && v < 0))
                return obri_fail(error_number, ("a count of the save-file header is out of range in " +
                                                std::string(path)).c_str());
            at = end;
        }
    } else if (n > 0 && form == obri_old_binary_form) {
        return obri_fail_own("NOT_SAVE_FILE", "%s is not a save file", path);
    }
    return obri_fail(error_number, ("no save-file header in " + std::string(path)).c_str());
}

// Whether the file is read as the old binary form (neither text nor tagged) with a header no
// save writes: a version of no release, or negative counts. A picture or a script reads so.
bool implausible_old_binary(FILE *fp) {
    unsigned char head[16];
    if (peek(fp, head, sizeof head) != sizeof head || obri_form_of(fp) != obri_old_binary_form)
        return false;
    auto const word = [&](int i) {
        return (int32_t)((uint32_t)head[4 * i] | (uint32_t)head[4 * i + 1] << 8 | (uint32_t)head[4 * i + 2] << 16 |
                         (uint32_t)head[4 * i + 3] << 24);
    };
    return word(0) <= 0 || word(0) > 9999 || word(1) < 0 || word(2) < 0;
}
}  // namespace

FILE *obri_open_input(char const *path, char const *mode) {
    FILE *fp = fopen(path, mode);
    if (fp != nullptr) {
        struct stat st;
        if (fstat(fileno(fp), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            FILE *copy = whole_copy(fp);
            fclose(fp);
            fp = copy;
        }
    }
    if (fp != nullptr) {
        // A folder opens but cannot be read: one byte read tells.
        int const c = fgetc(fp);
        if (c == EOF && ferror(fp)) {
            fclose(fp);
            fp = nullptr;
        } else {
            rewind(fp);
        }
    }
    if (fp == nullptr)
        obri_fail_own("CANNOT_OPEN", "cannot open %s", path);
    return fp;
}

int obri_fail_restore(int error_number, char const *path) {
    // A restore answers no more than that it failed when the file has no header to read.
    if (error_number == API_FAILED)
        return fail_no_header(error_number, path);
    // Any other failure of a file that is no save file at all says so.
    if (FILE *fp = fopen(path, "rb")) {
        struct stat st;
        bool const plain = fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode);
        bool const other = plain && implausible_old_binary(fp);
        fclose(fp);
        if (other)
            return obri_fail_own("NOT_SAVE_FILE", "%s is not a save file", path);
    }
    return obri_fail(error_number, path);
}

int obri_restore_file(char const *path, ENTITY_LIST &tops, int *text) {
    FILE *fp = obri_open_input(path, "rb");
    if (fp == nullptr)
        return 1;
    int const is_text = obri_is_text_file(fp);
    if (text)
        *text = is_text;
    outcome const r = api_restore_entity_list(fp, is_text, tops);
    fclose(fp);
    return r.ok() ? 0 : obri_fail_restore(r.error_number(), path);
}

obri_output::obri_output(char const *path) : path_(path) {
    // Beside the final file, so that the rename stays on one file system.
    std::string name = std::string(path) + ".partXXXXXX";
    int const fd = mkstemp(&name[0]);
    if (fd < 0) {
        obri_fail_own("CANNOT_OPEN", "cannot open %s", path);
        return;
    }
    // The permissions a plain fopen would give, not mkstemp's private ones.
    mode_t const mask = umask(0);
    umask(mask);
    (void)fchmod(fd, 0666 & ~mask);
    close(fd);
    temp_ = name;
}

obri_output::~obri_output() {
    if (!temp_.empty())
        remove(temp_.c_str());
}

int obri_output::commit() {
    if (temp_.empty())
        return 1;
    if (rename(temp_.c_str(), path_) != 0)
        return obri_fail_own("CANNOT_WRITE", "cannot write %s", path_);
    temp_.clear();
    return 0;
}
