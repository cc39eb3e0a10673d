// The program's files: save files read the same way by every command, and outputs put in place
// only once they are whole, into what the name leads to.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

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
// The most read from a pipe or terminal, far above any model's save file, so that endless input
// is refused rather than copied until the disk is full.
constexpr long long pipe_bound = 256ll << 20;
// No save file holds so long a run of zero bytes (a text one holds none at all).
constexpr long long zero_run_bound = 1 << 20;

bool implausible_old_binary(FILE *fp);

// A copy of what a pipe or terminal gives, in a temporary file that can be read again from the
// start; null once the error is printed. A save file's copy stops as soon as its first bytes
// show that it is none.
FILE *whole_copy(FILE *fp, char const *path, bool save_file) {
    FILE *copy = tmpfile();
    if (copy == nullptr) {
        obri_fail_own("CANNOT_OPEN", "cannot open %s", path);
        return nullptr;
    }
    char buf[65536];
    size_t n;
    long long total = 0, zeros = 0;
    bool checked = !save_file, text = false;
    enum class refusal { none, unreadable, not_save_file, too_large } refused = refusal::none;
    while (refused == refusal::none && (n = fread(buf, 1, sizeof buf, fp)) > 0) {
        if (fwrite(buf, 1, n, copy) != n) {
            refused = refusal::unreadable;
            break;
        }
        total += (long long)n;
        if (!checked && total >= 16) {
            checked = true;
            fflush(copy);
            rewind(copy);
            text = obri_form_of(copy) == obri_text_form;
            if (implausible_old_binary(copy))
                refused = refusal::not_save_file;
            fseek(copy, 0, SEEK_END);
        }
        if (save_file)
            for (size_t k = 0; k < n && refused == refusal::none; ++k) {
                zeros = buf[k] == 0 ? zeros + 1 : 0;
                if ((text && zeros > 0) || zeros > zero_run_bound)
                    refused = refusal::not_save_file;
            }
        if (refused == refusal::none && total > pipe_bound)
            refused = refusal::too_large;
    }
    if (refused == refusal::none && (ferror(fp) || fflush(copy) != 0))
        refused = refusal::unreadable;
    if (refused != refusal::none) {
        fclose(copy);
        if (refused == refusal::not_save_file)
            obri_fail_own("NOT_SAVE_FILE", "%s is not a save file", path);
        else if (refused == refusal::too_large)
            obri_fail_own("INPUT_TOO_LARGE", "%s gives more than %lld MiB, the most read from a pipe", path,
                          pipe_bound >> 20);
        else
            obri_fail_own("CANNOT_OPEN", "cannot open %s", path);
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

FILE *obri_open_input(char const *path, char const *mode, bool save_file) {
    FILE *fp = fopen(path, mode);
    if (fp != nullptr) {
        struct stat st;
        if (fstat(fileno(fp), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            FILE *copy = whole_copy(fp, path, save_file);
            fclose(fp);
            if (copy == nullptr)
                return nullptr;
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

namespace {
// The part file a signal is to remove, kept where a handler can reach it.
char signal_temp[4096];
int const stop_signals[] = {SIGHUP, SIGINT, SIGTERM, SIGPIPE};
constexpr size_t stop_count = sizeof stop_signals / sizeof stop_signals[0];
struct sigaction kept_actions[stop_count];
bool actions_kept = false;

void remove_temp_and_stop(int sig) {
    // Every stop signal is held while this runs, and the handlers stay in force until the part
    // file is gone: a second signal, of any kind and on any thread, ends the program only after
    // that (one taken at once at its default action would end it before). Raised again at its
    // default action, the signal then ends the program as it would have, once this returns.
    int const kept_errno = errno;
    unlink(signal_temp);
    struct sigaction act = {};
    act.sa_handler = SIG_DFL;
    sigemptyset(&act.sa_mask);
    sigaction(sig, &act, nullptr);
    raise(sig);
    errno = kept_errno;
}

// The handlers are in before a part file is made, so that none is ever left unwatched.
void watch_signals() {
    if (actions_kept)
        return;
    signal_temp[0] = '\0';
    struct sigaction act = {};
    act.sa_handler = remove_temp_and_stop;
    sigemptyset(&act.sa_mask);
    for (int sig : stop_signals)
        sigaddset(&act.sa_mask, sig);
    for (size_t i = 0; i < stop_count; ++i) {
        sigaction(stop_signals[i], nullptr, &kept_actions[i]);
        // A signal the caller ignores stays ignored.
        if (kept_actions[i].sa_handler != SIG_IGN)
            sigaction(stop_signals[i], &act, nullptr);
    }
    actions_kept = true;
}

void unwatch_signals() {
    if (!actions_kept)
        return;
    for (size_t i = 0; i < stop_count; ++i)
        sigaction(stop_signals[i], &kept_actions[i], nullptr);
    actions_kept = false;
    signal_temp[0] = '\0';
}

std::string folder_of(std::string const &path) {
    size_t const slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The descriptor that a name of an open descriptor of this process stands for (/proc/self/fd/N,
// /dev/fd/N, /dev/stdout by its link), else -1.
int own_descriptor(std::string const &path) {
    size_t const slash = path.rfind('/');
    if (slash == std::string::npos)
        return -1;
    std::string const number = path.substr(slash + 1);
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    char *folder = realpath(folder_of(path).c_str(), nullptr);
    if (folder == nullptr)
        return -1;
    bool const own = std::string(folder) == "/proc/" + std::to_string(getpid()) + "/fd";
    free(folder);
    return own ? atoi(number.c_str()) : -1;
}

// Follows the symlinks of path to the name they lead to, which need not exist; fd is set when
// they lead to an open descriptor of this process. False for a loop.
bool follow_links(std::string path, std::string &target, int &fd) {
    fd = -1;
    for (int hops = 0; hops < 40; ++hops) {
        fd = own_descriptor(path);
        if (fd >= 0) {
            target = path;
            return true;
        }
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::string link(4096, '\0');
        ssize_t const n = readlink(path.c_str(), &link[0], link.size());
        if (n < 0 || (size_t)n >= link.size())
            return false;
        link.resize((size_t)n);
        path = link[0] == '/' ? link : folder_of(path) + "/" + link;
    }
    return false;
}

// A part file made from the template: its descriptor, through which alone it is written, and
// its name in name; else -1. Its name is made where the signal handlers find it, so that a
// signal at any moment removes what has been made.
int make_temp(std::string const &pattern, std::string &name) {
    if (pattern.size() >= sizeof signal_temp)
        return -1;
    memcpy(signal_temp, pattern.c_str(), pattern.size() + 1);
    int const fd = mkostemp(signal_temp, O_CLOEXEC);
    if (fd < 0) {
        signal_temp[0] = '\0';
        return -1;
    }
    name = signal_temp;
    return fd;
}

// A part file away from the output, in the temporary folder.
int temp_elsewhere(std::string &name) {
    char const *folder = getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/tmp";
    return make_temp(std::string(folder) + "/obri-outXXXXXX", name);
}

// OUT opened for writing without following a link in its last step, and without waiting for a
// reader should it have become a FIFO; it must still be the file seen as at (by device and
// inode). -1 otherwise.
int open_seen(std::string const &path, struct stat const &at) {
    int const fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    int const flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || st.st_dev != at.st_dev || st.st_ino != at.st_ino ||
        (st.st_mode & S_IFMT) != (at.st_mode & S_IFMT) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether this process may give a file it makes the owner and group of st.
bool may_give_owner(struct stat const &st) {
    if (geteuid() == 0)
        return true;
    if (st.st_uid != geteuid())
        return false;
    if (st.st_gid == getegid())
        return true;
    int const n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups((size_t)n);
    int const got = getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[(size_t)i] == st.st_gid)
            return true;
    return false;
}

// The whole of the file open at from, read from its start, written to to at its offset; false
// when a read or write failed.
bool copy_into(int from, int to) {
    char buf[65536];
    off_t at_from = 0;
    for (;;) {
        ssize_t n = pread(from, buf, sizeof buf, at_from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        at_from += n;
        for (char const *at = buf; n > 0;) {
            ssize_t const w = write(to, at, (size_t)n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            at += w;
            n -= w;
        }
    }
}
}  // namespace

obri_output::obri_output(char const *path) : path_(path) {
    watch_signals();
    int fd = -1;
    if (!follow_links(path, target_, fd)) {
        unwatch_signals();
        obri_fail_own("CANNOT_OPEN", "cannot open %s", path);
        return;
    }
    struct stat st;
    if (fd >= 0) {
        // Standard output and its kin: an open descriptor, written to where it stands.
        int const flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
            way_ = way::stream;
            out_fd_ = fd;
            part_fd_ = temp_elsewhere(temp_);
        }
    } else if (lstat(target_.c_str(), &st) != 0) {
        // A new file, beside which its part file is made so that the rename stays on one file
        // system.
        if (errno == ENOENT)
            part_fd_ = make_temp(target_ + ".partXXXXXX", temp_);
    } else if (S_ISREG(st.st_mode)) {
        // OUT itself, opened now: what cannot be written is refused now, not replaced, and a
        // file written into in place is the one found here, whatever its name leads to later.
        out_fd_ = open_seen(target_, st);
        own_out_ = true;
        if (out_fd_ >= 0) {
            // Other links, or an owner this process cannot give: the file is written over in place.
            if (st.st_nlink == 1 && may_give_owner(st))
                part_fd_ = make_temp(target_ + ".partXXXXXX", temp_);
            if (part_fd_ < 0) {
                way_ = way::copy_in;
                part_fd_ = make_temp(target_ + ".partXXXXXX", temp_);
                if (part_fd_ < 0)
                    part_fd_ = temp_elsewhere(temp_);
            }
        }
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        // A device: written into once the output is whole.
        out_fd_ = open_seen(target_, st);
        own_out_ = true;
        way_ = way::copy_in;
        if (out_fd_ >= 0)
            part_fd_ = temp_elsewhere(temp_);
    } else if (S_ISFIFO(st.st_mode)) {
        // A FIFO is opened once the output is whole, as opening it waits for its reader.
        seen_ = st;
        way_ = way::fifo;
        part_fd_ = temp_elsewhere(temp_);
    }
    // Anything else (a folder, a socket, a link met while it was followed) has nothing to write into.
    if (part_fd_ < 0) {
        discard();
        obri_fail_own("CANNOT_OPEN", "cannot open %s", path);
    }
}

void obri_output::discard() {
    if (part_fd_ >= 0)
        close(part_fd_);
    part_fd_ = -1;
    if (!temp_.empty())
        unlink(temp_.c_str());
    temp_.clear();
    if (own_out_ && out_fd_ >= 0)
        close(out_fd_);
    out_fd_ = -1;
    unwatch_signals();
}

obri_output::~obri_output() { discard(); }

FILE *obri_output::stream(char const *mode) {
    if (part_fd_ < 0)
        return nullptr;
    // A descriptor of its own, so that closing the stream leaves the part file open here.
    int const fd = fcntl(part_fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    FILE *fp = fdopen(fd, mode);
    if (fp == nullptr)
        close(fd);
    return fp;
}

bool obri_output::put_in_place() {
    struct stat part, old;
    if (fstat(part_fd_, &part) != 0)
        return false;
    // Owner and mode are given once the content is written, so that the part file is no one
    // else's while it is written.
    if (out_fd_ < 0) {
        // A new file, with the permissions a plain fopen would give, not mkstemp's private ones.
        mode_t const mask = umask(0);
        umask(mask);
        if (fchmod(part_fd_, 0666 & ~mask) != 0)
            return false;
    } else {
        // The old file's owner (which clears set-id bits), then its mode.
        if (fstat(out_fd_, &old) != 0)
            return false;
        bool given = true;
        if (part.st_uid != old.st_uid || part.st_gid != old.st_gid)
            given = fchown(part_fd_, old.st_uid, old.st_gid) == 0;
        if (given)
            given = fchmod(part_fd_, old.st_mode & 07777) == 0;
        if (!given) {
            // Written over in place instead, through OUT as opened at the start.
            way_ = way::copy_in;
            return false;
        }
    }
    // In a folder others may write to, the part file's name may no longer lead to what was
    // written: then nothing is put in place.
    struct stat named;
    if (lstat(temp_.c_str(), &named) != 0 || named.st_dev != part.st_dev || named.st_ino != part.st_ino)
        return false;
    if (rename(temp_.c_str(), target_.c_str()) != 0)
        return false;
    signal_temp[0] = '\0';
    temp_.clear();
    // The name may have been swapped between the look and the rename: then what was put in
    // place is not what was written, and the output is lost.
    return lstat(target_.c_str(), &named) == 0 && named.st_dev == part.st_dev && named.st_ino == part.st_ino;
}

bool obri_output::write_in() {
    int fd = out_fd_;
    if (way_ == way::fifo) {
        // Waits for the FIFO's reader; the FIFO must be the one found at the start.
        fd = open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_dev != seen_.st_dev ||
                        st.st_ino != seen_.st_ino)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    if (way_ == way::stream) {
        // What the program printed first goes first.
        fflush(stdout);
        fflush(stderr);
    }
    bool done = true;
    struct stat st;
    if (way_ == way::copy_in && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        done = ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
    done = done && copy_into(part_fd_, fd);
    if (way_ == way::fifo || (own_out_ && fd == out_fd_)) {
        done = close(fd) == 0 && done;
        if (fd == out_fd_)
            out_fd_ = -1;
    }
    return done;
}

int obri_output::commit() {
    if (part_fd_ < 0)
        return 1;
    bool done = false;
    if (way_ == way::rename)
        done = put_in_place();
    if (way_ != way::rename)
        done = write_in();
    discard();
    return done ? 0 : obri_fail_own("CANNOT_WRITE", "cannot write %s", path_);
}
