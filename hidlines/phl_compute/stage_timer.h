#pragma once
// The times of a computation's stages, written to the debug file while the option "timing" is
// on: each line is its label and the time since the line before (or since the start).

#include "kernel/kernutil/time/time_val.h"

class stage_timer {
public:
    // Reads "timing"; when it is on, the clock starts.
    void start();
    void line(char const *label);

private:
    bool on_ = false;
    abs_time mark_;
};
