#pragma once
// The modeller's life cycle and the settings the application controls at run time.

#include "kernel/kernapi/api/outcome.h"

class FileInfo;

// STAT_NOT_INIT before the core library's static initialisation has finished. A second and
// later call restarts: free lists kept, history re-initialised, restart callbacks run.
outcome api_start_modeller(int);
outcome api_start_modeller(int, char const *, int n);
// Stop callbacks (options back to their defaults), all history deleted, nurbkit's storage
// released, free lists cleared; FREELIST_IN_USE when items are still in use.
outcome api_stop_modeller();
outcome api_initialize_kernel();
outcome api_terminate_kernel();
outcome api_logging(int on);
outcome api_checking(int on);
outcome api_get_file_info(FileInfo &info);
outcome api_set_file_info(unsigned long mask, FileInfo const &info);

// Set at load once the core library's registrations are all made.
void set_static_init_done();
int static_init_done();
// Whether api_start_modeller has been called (never cleared).
int modeller_started();
