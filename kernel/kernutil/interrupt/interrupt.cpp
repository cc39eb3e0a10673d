/*
 * Decides whether a long operation should stop, from process-wide state that the setters change
 * and check_interrupt reads. The sources are asked in a fixed order: signalled flag, deadline,
 * checker, event callback.
 */
#include "kernel/kernutil/interrupt/interrupt.h"

#include <time.h>

#include "kernel/kernutil/callback/obri_io.h"

namespace {
// Process-wide interrupt state, constant-initialised.
int interrupt_enabled = 1;
int interrupt_signalled = 0;
long interrupt_deadline = 0;
interrupt_checker_function interrupt_checker = nullptr;
process_event_function process_event_cb = nullptr;

// Reading the flag also clears it, so one signal stops one operation.
int take_signal() {
    int s = interrupt_signalled;
    interrupt_signalled = 0;
    return s ? 1 : 0;
}
}  // namespace

interrupt_checker_function set_interrupt_checker(interrupt_checker_function checker) {
    interrupt_checker_function old = interrupt_checker;
    interrupt_checker = checker;
    return old;
}

interrupt_checker_function get_interrupt_checker() { return interrupt_checker; }

int enable_interrupt() {
    interrupt_enabled = 1;
    return 1;
}

// A signal raised while disabled stays pending and is answered by the first check after enabling.
int disable_interrupt() {
    interrupt_enabled = 0;
    return 0;
}

int signal_interrupt() {
    interrupt_signalled = 1;
    return 1;
}

void clear_interrupt() { interrupt_signalled = 0; }

long get_timer() { return interrupt_deadline; }
void set_timer(long deadline) { interrupt_deadline = deadline; }

process_event_function set_process_event_cb(process_event_function cb) {
    process_event_function old = process_event_cb;
    process_event_cb = cb;
    return old;
}

process_event_function get_process_event_cb() { return process_event_cb; }

int check_interrupt() {
    if (!interrupt_enabled)
        return 0;
    if (interrupt_signalled)
        return take_signal();
    // The comparison is strict: a deadline of 100 fires from 101 on. It is reset to 0 first, so it
    // fires once.
    if (interrupt_deadline > 0 && (long)time(nullptr) > interrupt_deadline) {
        interrupt_deadline = 0;
        obri_printf("Time Expired\n");
        return 1;
    }
    // An installed checker has the last word: its answer is returned unchanged and the event
    // callback is not run.
    if (interrupt_checker)
        return interrupt_checker();
    if (!process_event_cb)
        return 0;
    // The application processes its pending events; a handler stops the operation by calling
    // signal_interrupt. The callback is fetched anew each round: a handler may remove it.
    while (interrupt_enabled && !interrupt_signalled && process_event_cb && process_event_cb(0) != 0) {
    }
    // The loop may also end without a signal, which gives 0.
    return take_signal();
}
