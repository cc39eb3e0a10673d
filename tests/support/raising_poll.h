#pragma once
// Raises MATH_DOMAIN from inside an operation: while a `poll_injection` lives, the interrupt
// check numbered `checks_left` (counting down from when it is set) raises. Walking that number
// up reaches every place an operation polls.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"

namespace obri_test {

inline int checks_left = -1;

// Where each of the three polls starts in its count of about a thousand calls: which code point
// a given check lands on hangs on these, so a sweep walks them too.
struct poll_phase {
    int curve = 0;
    int surface = 0;
    int free_list = 0;
};

inline void raising_checker(char const *) {
    if (checks_left > 0 && --checks_left == 0)
        sys_error(MATH_DOMAIN);
}

struct poll_injection {
    // The evaluators' and the allocations' polls count afresh, so that where they next check does
    // not hang on what earlier work left.
    poll_injection() {
        surface_evaluator_poll_count = 0;
        curve_evaluator_count = 0;
        restart_free_list_poll();
        set_obri_interrupt_checker(raising_checker);
    }
    explicit poll_injection(poll_phase const &p) : poll_injection() {
        curve_evaluator_count = p.curve;
        surface_evaluator_poll_count = p.surface;
        // A discard of nothing counts one call and never polls.
        for (int i = 0; i < p.free_list; ++i)
            curve_surf_int::operator delete(nullptr);
    }
    ~poll_injection() {
        set_obri_interrupt_checker(nullptr);
        checks_left = -1;
        surface_evaluator_poll_count = 0;
        curve_evaluator_count = 0;
    }
};

}  // namespace obri_test
