#pragma once
// pid_base: a persistent identifier, made of a user's name, a load time, a running index and a
// copy number. The current identifier is made when the library loads; each new identifier is a
// copy of it taken after its index has risen, so identifiers of one run differ in their index
// and those of different runs or users in their time or name.

#include <stdint.h>

class pid_base {
    char base_name_[8];  // at most 7 characters and the terminating null
    // The runtime's time cut to 32 bits, as saved: it runs out in 2038.
    int32_t time_value_;
    int32_t index_;
    int32_t copy_num_;

    struct current_tag {};
    // The current identifier's own constructor: always the values of now.
    explicit pid_base(current_tag);
    friend pid_base &current_pid();

public:
    // The first one made in the process takes the values of now; every later one is empty:
    // empty name, time 0, index 0, copy number 1.
    pid_base();
    // The name is cut to 7 characters; the time to 32 bits.
    pid_base(char const *name, long time, int index, int copy);
    explicit pid_base(pid_base const *other);

    void set_pid_base(char const *name, long time, int index, int copy);
    void set_pid_base(pid_base const *other);

    char const *get_base_name() const { return base_name_; }
    long get_time_val() const { return time_value_; }
    int get_index() const { return index_; }
    int get_copy_num() const { return copy_num_; }

    // Through the active save file: from version 200 on the name as a string, before as its
    // length and one integer per character; then the time, the index and the copy number.
    void save() const;
    void restore();

    friend void pid_base_init(pid_base *pid);
    friend pid_base const *get_next_current_pid();
};

// The time of now, the name from "USER" (or "unknown"), index 0, copy number 1.
void pid_base_init(pid_base *pid);
// Copies at most 8 characters of source into target and ends them with a null, so that at most
// 7 remain; a null source gives an empty name. target holds 8 characters.
void create_pid_base_name(char const *source, char *target);
// Raises the current identifier's index by one and returns the current identifier.
pid_base const *get_next_current_pid();
