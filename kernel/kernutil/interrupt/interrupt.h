#pragma once
// The interrupt poll of long operations and viewkit: a signalled flag, a wall-clock deadline,
// the application's interrupt checker or its event loop. (The error system's own poll,
// OBRIExceptionCheck, is in errorsys.h.)

typedef int (*interrupt_checker_function)();
typedef int (*process_event_function)(int);

// Installs the application's checker (null removes it); answers the one installed before.
interrupt_checker_function set_interrupt_checker(interrupt_checker_function checker);
interrupt_checker_function get_interrupt_checker();

int enable_interrupt();   // answers 1
int disable_interrupt();  // answers 0
int signal_interrupt();   // sets the signalled flag; answers 1
void clear_interrupt();

// The deadline in seconds of the runtime's time(); 0 = none.
long get_timer();
void set_timer(long deadline);

// The application's event pump, called with 0 by check_interrupt; answers the previous one.
process_event_function set_process_event_cb(process_event_function cb);
process_event_function get_process_event_cb();

// 1 when the current operation should stop, else 0.
int check_interrupt();
