// Where the commands that write a file put it: into what OUT leads to, whatever it is (a new
// file, a symlink, a private file, a file of two links, a FIFO, an open descriptor, a device),
// keeping what OUT is, and nothing left behind, also when a signal stops the command.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/obri/obri_command.h"
#include "tests/support/save_files.h"

namespace {

using obri_test::files_in;
using obri_test::read_file;
using obri_test::without_date;

void write_text(std::string const &path, char const *text) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
}

// What a FIFO gives while work runs: the test holds it open both ways, so that the writer never
// waits for a reader and the reader never sees an end before the work is done.
std::string read_fifo_while(std::string const &fifo, std::function<void()> const &work) {
    int const fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "(no fifo)";
    std::string got;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            int const r = poll(&p, 1, 20);
            if (r > 0) {
                char buf[65536];
                ssize_t const n = read(fd, buf, sizeof buf);
                if (n > 0) {
                    got.append(buf, (size_t)n);
                    continue;
                }
            }
            if (r == 0 && done)
                return;
        }
    });
    work();
    done = true;
    reader.join();
    close(fd);
    return got;
}

// The program started with its arguments, standard output and error to files, the stop
// signals at their default actions (in a process group of its own when asked); its process id.
pid_t start_obri(std::vector<std::string> const &args, std::string const &out, std::string const &err,
                 bool own_group = false) {
    pid_t const pid = fork();
    if (pid != 0)
        return pid;
    if (own_group)
        setpgid(0, 0);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        signal(sig, SIG_DFL);
    int const o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int const e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0)
        _exit(127);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(OBRI_EXE));
    for (std::string const &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(OBRI_EXE, argv.data());
    _exit(127);
}

struct writer {
    char const *command;
    char const *model;
    char const *extra;    // after OUT
    char const *printed;  // what the command prints
};
writer const writers[] = {
    {"convert", "block.txt", "", ""},
    {"draw", "block.txt", " 40 30", ""},
    {"rwscript", "block.txt", "", "1 entities written\n"},
    {"skin", "circles.txt", "", "faces 1\n"},
};

class ObriOutput : public obri_test::command_test<> {
protected:
    std::string temp_folder;
    void SetUp() override {
        obri_test::command_test<>::SetUp();
        // Part files made away from OUT go here, where the test sees them.
        temp_folder = path("tmp");
        ASSERT_EQ(mkdir(temp_folder.c_str(), 0700), 0);
        setenv("TMPDIR", temp_folder.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TMPDIR");
        obri_test::command_test<>::TearDown();
    }
    std::string args_for(writer const &w, std::string const &out) const {
        return std::string(w.command) + " " + example(w.model) + " " + out + w.extra;
    }
    // No part file beside the outputs or in the temporary folder.
    void expect_no_part_files(std::string const &out_folder) {
        for (std::string const &f : files_in(out_folder))
            EXPECT_EQ(f.find(".part"), std::string::npos) << f;
        EXPECT_TRUE(files_in(temp_folder).empty());
    }
};

// Each kind of OUT for each command that writes one: the output goes where OUT leads, and OUT
// stays what it was.
TEST_F(ObriOutput, EachKindOfOutputIsWrittenIntoAndKept) {
    bool const root = geteuid() == 0;
    for (writer const &w : writers) {
        SCOPED_TRACE(w.command);
        std::string const sub = path(w.command);
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
        auto const at = [&](char const *name) { return sub + "/" + name; };
        // What the command writes to a new file.
        obri_test::obri_run r = run(args_for(w, at("new")));
        ASSERT_EQ(r.status, 0) << err;
        EXPECT_EQ(r.out, w.printed);
        std::string const want = without_date(read_file(at("new")));
        ASSERT_FALSE(want.empty());
        auto const made = [&](char const *name) { return without_date(read_file(at(name))); };
        struct stat st, before;

        // A symlink to a file: the file takes the output, the link stays.
        write_text(at("target"), "old text\n");
        ASSERT_EQ(symlink("target", at("link").c_str()), 0);
        r = run(args_for(w, at("link")));
        EXPECT_EQ(r.status, 0) << err;
        EXPECT_EQ(r.out, w.printed);
        ASSERT_EQ(lstat(at("link").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(made("target"), want);

        // A symlink to no file yet: the file it names is made.
        ASSERT_EQ(symlink("later", at("dangling").c_str()), 0);
        r = run(args_for(w, at("dangling")));
        EXPECT_EQ(r.status, 0) << err;
        ASSERT_EQ(lstat(at("dangling").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(made("later"), want);

        // A private file stays private, and its owner's (another user's, where the test may
        // give it one).
        write_text(at("private"), "old text\n");
        ASSERT_EQ(chmod(at("private").c_str(), 0600), 0);
        if (root) {
            ASSERT_EQ(chown(at("private").c_str(), 12345, 12346), 0);
        }
        ASSERT_EQ(stat(at("private").c_str(), &before), 0);
        r = run(args_for(w, at("private")));
        EXPECT_EQ(r.status, 0) << err;
        ASSERT_EQ(stat(at("private").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, before.st_uid);
        EXPECT_EQ(st.st_gid, before.st_gid);
        EXPECT_EQ(made("private"), want);

        // A file of two links: both names read the output, one file still.
        write_text(at("first"), "old text\n");
        ASSERT_EQ(link(at("first").c_str(), at("second").c_str()), 0);
        ASSERT_EQ(stat(at("first").c_str(), &before), 0);
        r = run(args_for(w, at("first")));
        EXPECT_EQ(r.status, 0) << err;
        ASSERT_EQ(stat(at("second").c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, before.st_ino);
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(made("first"), want);
        EXPECT_EQ(made("second"), want);

        // A FIFO: its reader gets the output; it stays a FIFO.
        ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
        std::string const piped =
            read_fifo_while(at("fifo"), [&] { r = run(args_for(w, at("fifo"))); });
        EXPECT_EQ(r.status, 0) << err;
        EXPECT_EQ(without_date(piped), want);
        ASSERT_EQ(lstat(at("fifo").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));

        // A link to the program's standard output, as /dev/stdout is: the output comes out
        // there, before what the command prints; the link stays.
        ASSERT_EQ(symlink("/proc/self/fd/1", at("stdout").c_str()), 0);
        r = run(args_for(w, at("stdout")));
        EXPECT_EQ(r.status, 0) << err;
        EXPECT_EQ(without_date(r.out), want + w.printed);
        ASSERT_EQ(lstat(at("stdout").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));

        // A device: the null device, written into and still a device. Run as root, the test
        // makes its own node rather than go near the machine's (and goes without where it may
        // make none).
        std::string device = "/dev/null";
        if (root && mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            device.clear();
        else if (root)
            device = at("null");
        if (!device.empty()) {
            r = run(args_for(w, device));
            EXPECT_EQ(r.status, 0) << err;
            EXPECT_EQ(r.out, w.printed);
            ASSERT_EQ(lstat(device.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            EXPECT_EQ(st.st_rdev, makedev(1, 3));
        }

        expect_no_part_files(sub);
    }
}

// What cannot be written into is refused before anything is printed, and left as it was: a
// folder, and a name that is a loop of links.
TEST_F(ObriOutput, WhatCannotBeWrittenIntoIsRefused) {
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("loop", path("loop").c_str()), 0);
    for (writer const &w : writers)
        for (char const *name : {"folder", "loop"}) {
            SCOPED_TRACE(std::string(w.command) + " " + name);
            obri_test::obri_run const r = run(args_for(w, path(name)));
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(err, "error: CANNOT_OPEN: cannot open " + path(name) + "\n");
        }
    struct stat st;
    ASSERT_EQ(lstat(path("folder").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(files_in(path("folder")).empty());
    ASSERT_EQ(lstat(path("loop").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    expect_no_part_files(dir);
}

// A command stopped by SIGINT or SIGTERM while its output is unfinished leaves no part file
// and no output: each command held at a FIFO that nobody reads yet, and a large drawing to a
// plain file caught while it is made.
TEST_F(ObriOutput, AStoppedCommandLeavesNoPartFile) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    for (int sig : {SIGINT, SIGTERM})
        for (writer const &w : writers) {
            SCOPED_TRACE(std::string(w.command) + " " + strsignal(sig));
            std::vector<std::string> args = {w.command, example(w.model), path("fifo")};
            if (*w.extra)
                args.insert(args.end(), {"40", "30"});
            // What a row finds there is its own.
            ASSERT_TRUE(files_in(temp_folder).empty());
            pid_t const pid = start_obri(args, path("out"), path("err"));
            ASSERT_GT(pid, 0);
            // The whole output waits in its part file for a reader of the FIFO.
            bool waiting = false;
            for (int i = 0; i < 20000 && !waiting; ++i) {
                waiting = !files_in(temp_folder).empty();
                if (!waiting) {
                    int status = 0;
                    if (waitpid(pid, &status, WNOHANG) == pid)
                        break;
                    usleep(1000);
                }
            }
            ASSERT_TRUE(waiting) << read_file(path("err"));
            kill(pid, sig);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            expect_no_part_files(dir);
            struct stat st;
            ASSERT_EQ(lstat(path("fifo").c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
    // A drawing of 36 MB, stopped once its part file is there; should the drawing win the race
    // and finish first, it is tried again.
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        bool stopped = false;
        for (int attempt = 0; attempt < 20 && !stopped; ++attempt) {
            remove(path("big.ppm").c_str());
            for (std::string const &f : files_in(dir))
                ASSERT_NE(f.rfind("big.ppm.part", 0), 0u) << f;
            pid_t const pid = start_obri({"draw", example("torus.txt"), path("big.ppm"), "4000", "3000"}, path("out"),
                                         path("err"));
            ASSERT_GT(pid, 0);
            int status = 0;
            bool exited = false;
            for (;;) {
                bool part = false;
                for (std::string const &f : files_in(dir))
                    part = part || f.rfind("big.ppm.part", 0) == 0;
                if (part)
                    break;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    exited = true;
                    break;
                }
                usleep(200);
            }
            if (!exited) {
                kill(pid, sig);
                ASSERT_EQ(waitpid(pid, &status, 0), pid);
            }
            stopped = WIFSIGNALED(status);
            if (stopped) {
                EXPECT_EQ(WTERMSIG(status), sig);
                EXPECT_EQ(fopen(path("big.ppm").c_str(), "rb"), nullptr);
            }
            expect_no_part_files(dir);
        }
        EXPECT_TRUE(stopped);
    }
}

// Stopped as `timeout` stops a command (TERM to it, TERM to its group, then CONT to both), the
// second signal close behind the first: the part file still goes, every time.
TEST_F(ObriOutput, SignalsCloseBehindEachOtherLeaveNoPartFile) {
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        remove(path("big.ppm").c_str());
        pid_t const pid = start_obri({"draw", example("torus.txt"), path("big.ppm"), "4000", "3000"}, path("out"),
                                     path("err"), true);
        ASSERT_GT(pid, 0);
        int status = 0;
        bool exited = false;
        for (bool part = false; !part && !exited;) {
            for (std::string const &f : files_in(dir))
                part = part || f.rfind("big.ppm.part", 0) == 0;
            if (!part) {
                exited = waitpid(pid, &status, WNOHANG) == pid;
                usleep(200);
            }
        }
        ASSERT_FALSE(exited) << "the drawing finished before it was stopped";
        kill(pid, SIGTERM);
        kill(-pid, SIGTERM);
        kill(pid, SIGCONT);
        kill(-pid, SIGCONT);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        expect_no_part_files(dir);
        EXPECT_EQ(fopen(path("big.ppm").c_str(), "rb"), nullptr);
    }
}

// Another user (uid and gid 65534, "nobody"), in a child of its own: each time a part file
// appears in folder, it swaps a name for a symlink to bait, the part file's own or (swap_out)
// OUT's. It reports on a pipe "s" for each swap made and "u" for a part file it found given to
// another owner than root before it held the whole output (whole_size bytes): once written, the
// part file takes OUT's owner just before it is put in place, which the other user may see.
struct swapper {
    pid_t pid = -1;
    int report = -1;
    // What it reported, once stopped.
    std::string stop() {
        std::string got;
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            char buf[256];
            ssize_t n;
            while ((n = read(report, buf, sizeof buf)) > 0)
                got.append(buf, (size_t)n);
            close(report);
        }
        pid = -1;
        return got;
    }
};

swapper start_swapper(std::string const &folder, std::string const &out, std::string const &bait, bool swap_out,
                      off_t whole_size, useconds_t delay) {
    int p[2];
    if (pipe(p) != 0)
        return {};
    pid_t const pid = fork();
    if (pid == 0) {
        close(p[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(1);
        int const in = inotify_init1(0);
        if (in < 0 || inotify_add_watch(in, folder.c_str(), IN_CREATE) < 0)
            _exit(2);
        if (write(p[1], "r", 1) != 1)
            _exit(3);
        alignas(inotify_event) char buf[8192];
        for (;;) {
            ssize_t const n = read(in, buf, sizeof buf);
            if (n <= 0)
                _exit(4);
            for (char *at = buf; at < buf + n;) {
                inotify_event const *ev = reinterpret_cast<inotify_event const *>(at);
                at += sizeof *ev + ev->len;
                if (ev->len == 0 || strstr(ev->name, ".part") == nullptr)
                    continue;
                std::string const part = folder + "/" + ev->name;
                // Late by delay, to meet the command at each step of putting its output in place.
                if (delay > 0)
                    usleep(delay);
                // Its own symlinks are passed over.
                struct stat st;
                if (lstat(part.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
                    continue;
                if (st.st_uid != 0 && st.st_size < whole_size && write(p[1], "u", 1) != 1)
                    _exit(5);
                std::string const &swapped = swap_out ? out : part;
                if (unlink(swapped.c_str()) == 0 && symlink(bait.c_str(), swapped.c_str()) == 0 &&
                    write(p[1], "s", 1) != 1)
                    _exit(5);
            }
        }
    }
    close(p[1]);
    char ready = 0;
    if (pid < 0 || read(p[0], &ready, 1) != 1 || ready != 'r') {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(p[0]);
        return {};
    }
    return {pid, p[0]};
}

// Why this process cannot be the other user of a race (become it, watch a folder as it, give it
// a file in folder), or null when it can.
char const *cannot_act_as(uid_t user, std::string const &folder) {
    pid_t const pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)
            _exit(1);
        int const in = inotify_init1(0);
        _exit(in < 0 ? 2 : 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return "no child process";
    if (WEXITSTATUS(status) == 1)
        return "setgroups, setgid or setuid refused";
    if (WEXITSTATUS(status) != 0)
        return "inotify refused to that user";
    std::string const probe = folder + "/probe";
    int const fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool const given = fd >= 0 && fchown(fd, user, user) == 0;
    if (fd >= 0)
        close(fd);
    unlink(probe.c_str());
    return given ? nullptr : "chown refused";
}

// Run as root, with another user swapping names while the command writes, the output never goes
// where the swapped name leads (a root-only file here): OUT new in a folder that user owns; OUT
// that user's in a sticky world-writable folder of theirs (the part file stays root's until it
// is written); OUT of two links, written over in place, swapped itself for a symlink once the
// command has found it.
TEST_F(ObriOutput, ANameSwappedByAnotherUserLeadsNowhere) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the race is between root and another user, made by setuid to 65534";
    uid_t const nobody = 65534;
    // Root in a container may not become another user, or give a file to one.
    if (char const *why = cannot_act_as(nobody, dir))
        GTEST_SKIP() << "root here cannot act as user 65534: " << why;
    // The other user reaches the folders below the scratch folder.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    std::string const bait = path("bait");
    char const secret[] = "root only\n";
    write_text(bait, secret);
    ASSERT_EQ(chmod(bait.c_str(), 0600), 0);
    struct setup {
        char const *name;
        mode_t folder_mode;
        bool old_out;   // OUT is there before, the other user's
        bool two_links;  // and has a second link
    };
    setup const setups[] = {
        {"own folder", 0755, false, false},
        {"sticky folder", 01777, true, false},
        {"second link", 0755, true, true},
    };
    for (writer const &w : writers) {
        // What the command writes to a new file of root's own.
        obri_test::obri_run r = run(args_for(w, path("plain")));
        ASSERT_EQ(r.status, 0) << err;
        std::string const want = without_date(read_file(path("plain")));
        ASSERT_FALSE(want.empty());
        for (setup const &s : setups) {
            SCOPED_TRACE(std::string(w.command) + ", " + s.name);
            // The first attempts come later and later after the part file appears; then as soon as
            // they can, until one swap is made.
            bool swapped = false;
            for (int attempt = 0; attempt < 8 || (!swapped && attempt < 28); ++attempt) {
                useconds_t const delay = attempt < 8 ? (useconds_t)attempt * 60 : 0;
                std::string const race = path("race");
                obri_test::remove_scratch_folder(race);
                ASSERT_EQ(mkdir(race.c_str(), 0700), 0);
                ASSERT_EQ(chown(race.c_str(), nobody, nobody), 0);
                ASSERT_EQ(chmod(race.c_str(), s.folder_mode), 0);
                std::string const out = race + "/out", second = race + "/second";
                if (s.old_out) {
                    write_text(out, "old text\n");
                    ASSERT_EQ(chown(out.c_str(), nobody, nobody), 0);
                    ASSERT_EQ(chmod(out.c_str(), 0644), 0);
                    if (s.two_links) {
                        ASSERT_EQ(link(out.c_str(), second.c_str()), 0);
                    }
                }
                swapper sw = start_swapper(race, out, bait, s.two_links, (off_t)want.size(), delay);
                ASSERT_GT(sw.pid, 0);
                r = run(args_for(w, out));
                std::string const report = sw.stop();
                bool const swapped_now = report.find('s') != std::string::npos;
                swapped = swapped || swapped_now;
                // The root-only file is untouched, whoever won.
                struct stat st;
                ASSERT_EQ(stat(bait.c_str(), &st), 0);
                EXPECT_EQ(st.st_uid, 0u);
                EXPECT_EQ(st.st_mode & 07777, 0600u);
                EXPECT_EQ(read_file(bait), secret);
                // No part file is handed over before it is written.
                EXPECT_EQ(report.find('u'), std::string::npos);
                if (!swapped_now)
                    continue;
                if (s.two_links) {
                    // The file found at the start takes the output.
                    EXPECT_EQ(r.status, 0) << err;
                    EXPECT_EQ(without_date(read_file(second)), want);
                } else {
                    // The part file's name leads elsewhere now: nothing is put in place.
                    EXPECT_EQ(r.status, 1);
                    EXPECT_NE(err.find("error: CANNOT_WRITE: cannot write " + out), std::string::npos) << err;
                }
            }
            EXPECT_TRUE(swapped) << "the other user never swapped a name in time";
        }
    }
    obri_test::remove_scratch_folder(path("race"));
}

}  // namespace
