/*
 * Reads the wall clock and does arithmetic on stamps and spans, each held as ticks, milliseconds
 * and whole seconds. The binary operators combine the fields one by one and leave the carry or
 * borrow to the three-argument constructor, while the compound operators do that step in place.
 * Ticks run beside the seconds and take no part in the carry.
 */
#include "kernel/kernutil/time/time_val.h"

#include <inttypes.h>
#include <time.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/option/option.h"

namespace {
option_header timing_option("timing", 0);

// One step is enough for two normalised operands: a sum is at most 1998 and a difference at least
// -999.
int32_t normal_millis(int32_t m) { return m < 0 ? m + 1000 : m >= 1000 ? m - 1000 : m; }
// Needs the raw milliseconds, since the carry no longer shows once they are normalised. For 2 s
// 100 ms less 1 s 300 ms it gets -200 and 1, and answers 0 s beside 800 ms.
int64_t normal_secs(int32_t m, int64_t s) { return m < 0 ? s - 1 : m >= 1000 ? s + 1 : s; }
}  // namespace

// ---------------------------------------------------------------- time_val

time_val::time_val(int64_t ticks, int64_t seconds) : ticks_(ticks), millis_(0), secs_(seconds) {}

time_val::time_val(int64_t ticks, int32_t millis, int64_t seconds)
    : ticks_(ticks), millis_(normal_millis(millis)), secs_(normal_secs(millis, seconds)) {}

time_val::time_val() {
    // Set first, so that a failing clock_gettime still leaves a stamp in whole seconds.
    secs_ = (int64_t)time(nullptr);
    millis_ = 0;
    struct timespec ts;
    if (clock_gettime(CLOCK_REALTIME, &ts) == 0) {
        secs_ = (int64_t)ts.tv_sec;
        millis_ = (int32_t)(ts.tv_nsec / 1000000);
    }
    // Taken from whole seconds, so the ticks of a clock reading are a multiple of 60 and the
    // milliseconds do not show in them.
    ticks_ = secs_ * 60;
}

// A negative result keeps its milliseconds positive: 1 s 0 ms less 1 s 250 ms is held as -1 s and
// 750 ms.
time_val time_val::operator-(time_val const &o) const {
    return time_val(ticks_ - o.ticks_, millis_ - o.millis_, secs_ - o.secs_);
}

void time_val::debug(FILE *fp) const {
    if (!fp)
        return;
    // Division cuts and does not round: 75 s and 129 ms print as 1:15.12.
    obri_fprintf(fp, "elapsed %" PRId64 ":%02" PRId64 ".%02d", secs_ / 60, secs_ % 60, (int)(millis_ / 10));
}

// ---------------------------------------------------------------- abs_time

abs_time::abs_time() : time_val() {}
abs_time::abs_time(abs_time const &o) : time_val(o.ticks_, o.millis_, o.secs_) {}
abs_time::abs_time(int64_t ticks, int64_t seconds) : time_val(ticks, seconds) {}
abs_time::abs_time(int64_t ticks, int32_t millis, int64_t seconds) : time_val(ticks, millis, seconds) {}

delta_time abs_time::operator-(abs_time const &o) const {
    return delta_time(ticks_ - o.ticks_, millis_ - o.millis_, secs_ - o.secs_);
}

abs_time abs_time::operator+(delta_time const &d) const {
    return abs_time(ticks_ + d.ticks_, millis_ + d.millis_, secs_ + d.secs_);
}

abs_time abs_time::operator-(delta_time const &d) const {
    return abs_time(ticks_ - d.ticks_, millis_ - d.millis_, secs_ - d.secs_);
}

abs_time &abs_time::operator+=(delta_time const &d) {
    ticks_ += d.ticks_;
    secs_ += d.secs_;
    millis_ += d.millis_;
    if (millis_ >= 1000) {
        millis_ -= 1000;
        ++secs_;
    }
    return *this;
}

abs_time &abs_time::operator-=(delta_time const &d) {
    ticks_ -= d.ticks_;
    secs_ -= d.secs_;
    millis_ -= d.millis_;
    if (millis_ < 0) {
        millis_ += 1000;
        --secs_;
    }
    return *this;
}

// ---------------------------------------------------------------- delta_time

delta_time::delta_time() : time_val(0, 0) {}
delta_time::delta_time(delta_time const &o) : time_val(o.ticks_, o.millis_, o.secs_) {}
delta_time::delta_time(int64_t ticks, int64_t seconds) : time_val(ticks, seconds) {}
delta_time::delta_time(int64_t ticks, int32_t millis, int64_t seconds) : time_val(ticks, millis, seconds) {}

delta_time delta_time::operator+(delta_time const &d) const {
    return delta_time(ticks_ + d.ticks_, millis_ + d.millis_, secs_ + d.secs_);
}

delta_time delta_time::operator-(delta_time const &d) const {
    return delta_time(ticks_ - d.ticks_, millis_ - d.millis_, secs_ - d.secs_);
}

abs_time delta_time::operator+(abs_time const &a) const {
    return abs_time(ticks_ + a.ticks_, millis_ + a.millis_, secs_ + a.secs_);
}

// Each field of d is read only in the statement that changes the same field here, so d may be this
// object: 700 ms added to itself gives 1400, then 400 and a carried second.
delta_time &delta_time::operator+=(delta_time const &d) {
    ticks_ += d.ticks_;
    secs_ += d.secs_;
    millis_ += d.millis_;
    if (millis_ >= 1000) {
        millis_ -= 1000;
        ++secs_;
    }
    return *this;
}

delta_time &delta_time::operator-=(delta_time const &d) {
    ticks_ -= d.ticks_;
    secs_ -= d.secs_;
    millis_ -= d.millis_;
    if (millis_ < 0) {
        millis_ += 1000;
        --secs_;
    }
    return *this;
}
