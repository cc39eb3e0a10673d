/*
 * Keeps a sorted, case-insensitive list of named debug modules with their levels, and prints
 * numbers, pointers and elapsed times for traces. A module_debug object links itself in when built
 * and out when destroyed, so the list does not own its modules. The number, pointer and newline
 * printers write through the obri_io functions, which lets the application's output callbacks take
 * the text, and print nothing on a null file.
 */
#include "kernel/kernutil/debug/debug.h"

#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/time/time_val.h"
#include "kernel/kernutil/vector/tolerance.h"

FILE *debug_file_ptr = stdout;

namespace {
// constinit sets this before any constructor runs, so modules that are static objects in different
// units can link in in any order.
constinit module_debug *module_list_head = nullptr;

option_header debug_absolute_addresses("debug_abs#olute_addresses", 0);

// Pointers print as their distance from this block, so traces of two runs compare.
struct pointer_reference {
    char *block;
    pointer_reference() : block((char *)malloc(1)) {}
    ~pointer_reference() { free(block); }
} pointer_ref;

int compare_module_names(char const *a, char const *b) {
    for (;; ++a, ++b) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the casts.
        unsigned char c = (unsigned char)tolower((unsigned char)*a);
        unsigned char d = (unsigned char)tolower((unsigned char)*b);
        if (c != d)
            return c < d ? -1 : 1;
        if (c == 0)
            return 0;
    }
}

// A name's index times 10 is its level, so the order must match the DEBUG_ constants. The null
// ends the search in get_debug_level.
char const *const level_names[] = {"off", "calls", "flow", "details", "all", nullptr};

bool clock_running = false;
abs_time *clock_last = nullptr;

struct clock_release {
    ~clock_release() { delete clock_last; }
} release_clock;

char level_name_buffer[64];
}  // namespace

module_debug error_module_header("error");

FILE *set_debug_file_ptr(FILE *fp) { return debug_file_ptr = fp; }
FILE *get_debug_file_ptr() { return debug_file_ptr; }

module_debug::module_debug(char const *name) : next_(nullptr), name_(nullptr), level(0) {
    module_debug **at = &module_list_head;
    // The <= steps past equal names, so modules of one name stay in order of construction and
    // find_module answers the oldest.
    while (*at && compare_module_names((*at)->name_, name) <= 0) {
        if (*at == this)
            return;
        at = &(*at)->next_;
    }
    for (module_debug *m = *at; m; m = m->next_)
        if (m == this)
            return;
    size_t n = strlen(name) + 1;
    name_ = (char *)malloc(n);
    memcpy(name_, name, n);
    next_ = *at;
    *at = this;
}

module_debug::~module_debug() {
    for (module_debug **at = &module_list_head; *at; at = &(*at)->next_)
        if (*at == this) {
            *at = next_;
            break;
        }
    free(name_);
    name_ = nullptr;
}

module_debug *find_module(char const *name) {
    if (name == nullptr)
        return nullptr;
    for (module_debug *m = module_list_head; m; m = m->next()) {
        int cmp = compare_module_names(m->name(), name);
        // The list is sorted, so the first name not below the wanted one settles the search.
        if (cmp >= 0)
            return cmp == 0 ? m : nullptr;
    }
    return nullptr;
}

module_debug *get_module_list() { return module_list_head; }

int get_debug_level(char const *level_name) {
    if (level_name == nullptr)
        return -1;
    for (int i = 0; level_names[i]; ++i)
        if (compare_module_names(level_names[i], level_name) == 0)
            return i * 10;
    return -1;
}

// Level 25 gives "flow + 5"; level 57 is capped at the last name and gives "all + 17". A composed
// name sits in a shared buffer and lasts until the next one is composed.
char const *get_debug_level_name(unsigned level) {
    unsigned named = level / 10;
    if (named > 4)
        named = 4;
    unsigned rest = level - named * 10;
    if (rest == 0)
        return level_names[named];
    snprintf(level_name_buffer, sizeof level_name_buffer, "%s + %u", level_names[named], rest);
    return level_name_buffer;
}

char const *const *get_all_debug_level_names() { return level_names; }

void debug_real(double d, FILE *fp) {
    if (fp)
        obri_fprintf(fp, "%.*lg", 14, d);
}

void debug_dist(double d, FILE *fp) { debug_real(fabs(d) < resabs ? 0.0 : d, fp); }

void debug_norm(double d, FILE *fp) { debug_real(fabs(d) < resnor ? 0.0 : d, fp); }

// buf needs room for sign, digits and final zero: 21 bytes when long has 64 bits.
void debug_pointer_str(void const *p, char *buf) {
    if (p == nullptr) {
        strcpy(buf, "NULL");
        return;
    }
    intptr_t v = (intptr_t)p;
    if (!debug_absolute_addresses.on())
        v -= (intptr_t)pointer_ref.block;
    sprintf(buf, "%ld", (long)v);
}

void debug_pointer(void const *p, FILE *fp) {
    if (fp == nullptr)
        return;
    char buf[32];
    debug_pointer_str(p, buf);
    obri_fprintf(fp, "%s", buf);
}

void debug_time_init() {
    delete clock_last;
    clock_last = new abs_time();
    clock_running = false;
}

// Prints the time since the previous call; the first call after debug_time_init only starts the
// clock. A null file still restarts it.
void debug_time(FILE *fp) {
    abs_time now;
    if (clock_running && clock_last && fp)
        (now - *clock_last).debug(fp);
    delete clock_last;
    clock_last = new abs_time(now);
    clock_running = true;
}

void debug_newline(FILE *fp) {
    if (fp)
        obri_putc('\n', fp);
}
