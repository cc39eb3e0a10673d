/*
 * Gives named parts of the program their own debug level and declares the common routines that
 * traces are written with. A module_debug registers itself in its constructor and find_module
 * looks it up by name, so code that sets a level and code that tests it share one object.
 */
#pragma once
// Debug modules, the debug file and the small printers of all debug output.

#include <stdint.h>
#include <stdio.h>

class module_debug {
    module_debug *next_;
    char *name_;
public:
    uint32_t level;
    explicit module_debug(char const *name);
    ~module_debug();
    // A copy would share name_, and both destructors would free it.
    module_debug(module_debug const &) = delete;
    module_debug &operator=(module_debug const &) = delete;
    char const *name() const { return name_; }
    module_debug *next() const { return next_; }
};

#define DEBUG_OFF 0
#define DEBUG_CALLS 10
#define DEBUG_FLOW 20
#define DEBUG_DETAILS 30
#define DEBUG_ALL 40

extern FILE *debug_file_ptr;
FILE *set_debug_file_ptr(FILE *fp);
FILE *get_debug_file_ptr();

module_debug *find_module(char const *name);
module_debug *get_module_list();
int get_debug_level(char const *level_name);
char const *get_debug_level_name(unsigned level);
char const *const *get_all_debug_level_names();

void debug_real(double d, FILE *fp);
void debug_dist(double d, FILE *fp);
void debug_norm(double d, FILE *fp);
void debug_pointer(void const *p, FILE *fp);
void debug_pointer_str(void const *p, char *buf);
void debug_time_init();
void debug_time(FILE *fp);
void debug_newline(FILE *fp);

// Modules of the foundation.
extern module_debug error_module_header;
