/*
 * Writes labelled lap times to the debug file; start must run before line, as it alone decides
 * whether anything is written.
 */
#include "hidlines/phl_compute/stage_timer.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"

void stage_timer::start() {
    option_header const *t = find_option("timing");
    on_ = t && t->on();
    if (on_)
        mark_ = abs_time();
}

void stage_timer::line(char const *label) {
    if (!on_)
        return;
    abs_time const now;
    obri_fprintf(debug_file_ptr, "%s", label);
    (now - mark_).debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
    // The mark is the time read before printing, so the printing counts towards the next line.
    mark_ = now;
}
