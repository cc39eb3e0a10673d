#pragma once
// Wall-clock stamps and differences for timing traces. Ticks (sixtieths of a second) and seconds
// are 64-bit: a 32-bit count of seconds x 60 has overflowed long ago.
// The logical option "timing" (default off), registered here, is the switch that timing-aware
// code consults (find_option("timing")) before taking stamps; nothing here reads it.

#include <stdint.h>
#include <stdio.h>

class time_val {
    friend struct time_test_access;  // lets tests make values of given fields
protected:
    int64_t ticks_;   // sixtieths of a second
    int32_t millis_;  // the part of a second, 0 to 999 after normalisation
    int64_t secs_;    // whole seconds
    time_val(int64_t ticks, int64_t seconds);
    // One normalisation step: negative milliseconds borrow a second, 1000 or more carry one.
    time_val(int64_t ticks, int32_t millis, int64_t seconds);
public:
    time_val();  // now
    double milli_secs() const { return (double)millis_; }
    double cpu_secs() const { return (double)ticks_ / 60.0; }
    double elapsed_secs() const { return (double)secs_; }
    time_val operator-(time_val const &other) const;
    // "elapsed %d:%02d.%02d": minutes, seconds and hundredths.
    void debug(FILE *fp) const;
};

class delta_time;

class abs_time : public time_val {
    friend class delta_time;
    friend struct time_test_access;
    abs_time(int64_t ticks, int64_t seconds);
    abs_time(int64_t ticks, int32_t millis, int64_t seconds);
public:
    abs_time();  // now
    abs_time(abs_time const &other);
    abs_time &operator=(abs_time const &other) = default;
    delta_time operator-(abs_time const &other) const;
    abs_time operator+(delta_time const &d) const;
    abs_time operator-(delta_time const &d) const;
    abs_time &operator+=(delta_time const &d);
    abs_time &operator-=(delta_time const &d);
};

class delta_time : public time_val {
    friend class abs_time;
    friend struct time_test_access;
    delta_time(int64_t ticks, int64_t seconds);
    delta_time(int64_t ticks, int32_t millis, int64_t seconds);
public:
    delta_time();  // zero
    delta_time(delta_time const &other);
    delta_time &operator=(delta_time const &other) = default;
    delta_time operator+(delta_time const &d) const;
    delta_time operator-(delta_time const &d) const;
    abs_time operator+(abs_time const &a) const;
    delta_time &operator+=(delta_time const &d);
    delta_time &operator-=(delta_time const &d);
};
