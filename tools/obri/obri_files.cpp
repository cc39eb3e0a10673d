// The program's files: save files read the same way by every command, and outputs written
// beside their final name and renamed into place only once they are whole.

#include <errno.h>
#include <fcntl.h>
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

// A text file begins with the digits of its header; binary files (tagged or old) with bytes.
int obri_is_text_file(FILE *fp) {
    char head[15];
    size_t const n = fread(head, 1, sizeof head, fp);
    rewind(fp);
    if (n == sizeof head && memcmp(head, "OBRI BinaryFile", sizeof head) == 0)
        return 0;
    size_t i = 0;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < n && ((head[i] >= '0' && head[i] <= '9') || head[i] == '-');
}

FILE *obri_open_input(char const *path, char const *mode) {
    FILE *fp = fopen(path, mode);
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
        fprintf(stderr, "error: cannot open %s\n", path);
    return fp;
}

int obri_fail_restore(int error_number, char const *path) {
    // A restore answers no more than that it failed when the file has no header to read.
    if (error_number == API_FAILED) {
        fprintf(stderr, "error: %s: %s: no save-file header in %s\n", find_err_ident(error_number),
                find_err_mess(error_number), path);
        return 1;
    }
    return obri_fail(error_number);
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
        fprintf(stderr, "error: cannot open %s\n", path);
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
    if (rename(temp_.c_str(), path_) != 0) {
        fprintf(stderr, "error: cannot write %s\n", path_);
        return 1;
    }
    temp_.clear();
    return 0;
}
