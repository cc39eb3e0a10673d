// The last initialiser of the core library. The linker runs a library's default-priority
// initialisers in link order, after every prioritised one, and the library's sources are linked
// in path order, where this file's name sorts last: every registration of the library has been
// made when this runs.

#include "kernel/kernapi/api/modeller.h"

namespace {
struct static_init_at_load {
    static_init_at_load() { set_static_init_done(); }
} static_init_marked;
}  // namespace
