/*
 * Makes, copies, saves and restores identifiers, and keeps the single current one that new
 * identifiers are copied from. The current identifier is a static inside current_pid, built by the
 * first call, which the object at the end makes during static initialization. Its tagged
 * constructor sets first_made, so a default-constructed identifier that comes later stays empty.
 * Names given as text pass through create_pid_base_name, which leaves the 8-character field padded
 * with nulls.
 */
#include "persistid/pid_base.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"

namespace {

// Set by the first identifier made; every later default one is empty.
constinit bool first_made = false;

// The most characters an old record's name may claim: writers give at most 7, so a larger
// count is a damaged file, not a name.
constexpr int longest_saved_name = 255;

void set_empty(char *name) { memset(name, 0, 8); }

}  // namespace

// "abcdefghij" first copies a to h, then the h gives way to the null, leaving "abcdefg"; for "abc"
// the clearing has already supplied the null. source must not be target itself, because the
// clearing comes before the copy.
void create_pid_base_name(char const *source, char *target) {
    set_empty(target);
    if (source == nullptr)
        return;
    int n = 0;
    while (n < 8 && source[n] != '\0') {
        target[n] = source[n];
        ++n;
    }
    if (n == 8)
        target[7] = '\0';
}

void pid_base_init(pid_base *pid) {
    if (pid == nullptr)
        return;
    pid->time_value_ = (int32_t)time(nullptr);
    // Only the name is taken from the environment, never more than 7 characters of it.
    char const *user = getenv("USER");
    create_pid_base_name(user ? user : "unknown", pid->base_name_);
    pid->index_ = 0;
    pid->copy_num_ = 1;
}

pid_base::pid_base(current_tag) : base_name_{}, time_value_(0), index_(0), copy_num_(1) {
    first_made = true;
    pid_base_init(this);
}

pid_base::pid_base() : base_name_{}, time_value_(0), index_(0), copy_num_(1) {
    if (!first_made) {
        first_made = true;
        pid_base_init(this);
    }
}

pid_base::pid_base(char const *name, long time, int index, int copy) : base_name_{} {
    set_pid_base(name, time, index, copy);
}

// The members start with the empty values because set_pid_base returns without writing when other
// is null.
pid_base::pid_base(pid_base const *other) : base_name_{}, time_value_(0), index_(0), copy_num_(1) {
    set_pid_base(other);
}

void pid_base::set_pid_base(char const *name, long time, int index, int copy) {
    create_pid_base_name(name, base_name_);
    time_value_ = (int32_t)time;
    index_ = index;
    copy_num_ = copy;
}

void pid_base::set_pid_base(pid_base const *other) {
    if (other == nullptr || other == this)
        return;
    memcpy(base_name_, other->base_name_, sizeof base_name_);
    time_value_ = other->time_value_;
    index_ = other->index_;
    copy_num_ = other->copy_num_;
}

void pid_base::save() const {
    if (save_version_number >= 200) {
        write_string(base_name_);
    } else {
        int const n = (int)strlen(base_name_);
        write_int(n);
        for (int i = 0; i < n; ++i)
            write_int((unsigned char)base_name_[i]);
    }
    write_long(time_value_);
    write_int(index_);
    write_int(copy_num_);
}

void pid_base::restore() {
    char name[8] = {};
    if (restore_version_number >= 200) {
        int length = 0;
        char *text = read_string(length);
        create_pid_base_name(text, name);
        delete[] text;
    } else {
        int const n = read_int();
        if (n < 0 || n > longest_saved_name)
            sys_error(RESTORE_NO_INT);
        for (int i = 0; i < n; ++i) {
            // Characters past the seventh are still read, so that the time is read from its own
            // place: a count of 10 keeps characters 0 to 6 and drops three. name[7] stays null.
            int const c = read_int();
            if (i < 7)
                name[i] = (char)c;
        }
    }
    memcpy(base_name_, name, sizeof base_name_);
    time_value_ = (int32_t)read_long();
    index_ = read_int();
    copy_num_ = read_int();
}

pid_base &current_pid() {
    static pid_base current{pid_base::current_tag{}};
    return current;
}

pid_base const *get_next_current_pid() {
    pid_base &current = current_pid();
    // The first call gives index 1. The pointer returned is to the one shared object, whose index
    // the next call changes, so a caller that needs a lasting value must copy it.
    ++current.index_;
    return &current;
}

namespace {
// The current identifier is made at load, before anything else makes one.
struct current_pid_at_load {
    current_pid_at_load() { current_pid(); }
} current_pid_made;
}  // namespace
