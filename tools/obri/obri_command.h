#pragma once
// The obri program's commands: each library's command file registers its own at load.

struct obri_command {
    char const *name;
    char const *usage;  // arguments, for the help text
    int (*run)(int argc, char **argv);  // argv[0] is the command name; answers the exit status
    // Lines that `obri COMMAND --help` prints after the usage: what each argument means, its
    // default and what the command prints.
    char const *help;
    obri_command *next;
    obri_command(char const *name, char const *usage, int (*run)(int, char **), char const *help = "");
};

obri_command *obri_commands();
// Prints "error: IDENT: TEXT\n" (the error's identifier and its module's message text) to
// standard error, followed by ": WHAT" when what says where it failed (the text's own full stop
// left out before it), and answers 1, the status of a failed command.
int obri_fail(int error_number, char const *what = nullptr);
// As obri_fail for a failure the program finds itself: "error: IDENT: " and the formatted text.
int obri_fail_own(char const *ident, char const *format, ...) __attribute__((format(printf, 2, 3)));
// Prints the command's usage to standard error and answers 2, the status of wrong arguments.
int obri_usage(obri_command const &cmd);

#include <stdio.h>
#include <sys/stat.h>

#include <string>

class BODY;
class ENTITY_LIST;
// Prints "body N: ..." with the body's kind and its counts of lumps, shells, faces, edges,
// vertices and wires, as `obri info` does.
void print_body(int number, BODY *b);

// The form of a save file, told from its first bytes: the magic text of the tagged binary
// form, the digits of the text header, or else the raw integers of the old binary form. The
// file is left at its start.
enum obri_file_form { obri_text_form, obri_binary_form, obri_old_binary_form };
obri_file_form obri_form_of(FILE *fp);
// Whether a save file is in text form.
int obri_is_text_file(FILE *fp);
// The file opened for reading, or null after "error: CANNOT_OPEN: cannot open PATH" on standard
// error (also for a file that opens but cannot be read, such as a folder). What is not a plain
// file (a pipe, a terminal) is read whole first, so that the readers may go back in it: up to
// 256 MiB, beyond which it is refused ("error: INPUT_TOO_LARGE"); the input of a save file
// (save_file) is refused as soon as its first bytes show it is none ("error: NOT_SAVE_FILE").
FILE *obri_open_input(char const *path, char const *mode, bool save_file = true);
// As obri_fail for the error of restoring the file at path.
int obri_fail_restore(int error_number, char const *path);
// Restores every entity of a save file of any form into tops; text (when given) says whether it
// was text. 0, or 1 once the error is printed.
int obri_restore_file(char const *path, ENTITY_LIST &tops, int *text = nullptr);

// An output file. What is written goes first into a part file, through the descriptor that made
// it (never by its name again), which commit() puts in place; destroyed uncommitted, or stopped
// by SIGHUP, SIGINT, SIGTERM or SIGPIPE, the part file goes, so that a command that fails leaves
// nothing of its output. A symlink is followed to its target. A new file, or a plain file of one
// link, is replaced by its part file (made beside it, given the old file's owner and mode once
// it is written); a plain file of several links, or one whose owner cannot be given, is written
// over in place, through OUT as opened at the start (not following a link in its last step);
// what is not a plain file (a device, a FIFO, an open descriptor named as /dev/stdout or
// /proc/self/fd/N) is written into, never replaced. A name that cannot be written is reported as
// "error: CANNOT_OPEN: cannot open PATH".
class obri_output {
    char const *path_;
    std::string target_;  // where the links lead
    std::string temp_;    // the part file's name, to rename or remove it
    int part_fd_ = -1;    // the part file, written through this descriptor only
    int out_fd_ = -1;     // OUT as opened at the start, or the open descriptor it names
    bool own_out_ = false;  // out_fd_ was opened here
    enum class way { rename, copy_in, fifo, stream } way_ = way::rename;
    struct stat seen_ = {};  // the FIFO found at the start

    void discard();
    bool put_in_place();
    bool write_in();

public:
    explicit obri_output(char const *path);
    ~obri_output();
    obri_output(obri_output const &) = delete;
    obri_output &operator=(obri_output const &) = delete;
    bool ok() const { return part_fd_ >= 0; }
    // A stream writing into the part file, on a descriptor of its own that the caller closes;
    // null when none could be made.
    FILE *stream(char const *mode);
    // 0 once the output is in place, else 1 after the error is printed.
    int commit();
};

// The shortest text that reads back as the same double ("24", "1000000000002", "0.1").
std::string obri_number(double v);
// A plain decimal number at the start of text ("-1.5", "2e-3", "+7"; no spaces, hexadecimal,
// infinities or NaNs) that is finite as a double: its end, else null.
char const *obri_scan_number(char const *text, double &v);
// A plain decimal number filling the whole of text.
bool obri_read_number(char const *text, double &v);
// Decimal digits (after a sign) filling the whole of text, from low to high.
bool obri_read_integer(char const *text, long low, long high, long &v);
// The direction of (x, y, z) in d, scaled where its length is far from 1 so that normalising it
// neither overflows nor vanishes, else as given: false for (0, 0, 0) or a component that is not
// finite.
bool obri_direction(double x, double y, double z, double d[3]);

// A library above the core: its command file registers its initialise and terminate calls at
// load, and the program calls every one around each command (the core library's first).
struct obri_library {
    char const *name;
    int (*initialise)();
    int (*terminate)();
    obri_library *next;
    obri_library(char const *name, int (*initialise)(), int (*terminate)());
};
