/*
 * Gives a law class its run-time type through two macros, one for the class body and one for a
 * single source file. The id is drawn from new_law_id() when id() is first called, so its number
 * follows the order of first calls and means nothing outside the running process.
 */
#pragma once
// The type protocol every law class repeats: a static id taken on first use, isa through the
// base, type and class name.

#include "kernel/kernutil/law/law.h"

// Leaves the access level at public for whatever the class declares after it.
#define LAW_TYPE_DECLS                                                                           \
public:                                                                                          \
    static int id();                                                                             \
    int isa(int t) override;                                                                     \
    int type() override;                                                                         \
    char const *class_name() override;

// The base must be the direct parent: naming a more distant ancestor would make isa() deny the
// classes skipped. The qualified base::isa call is not virtual, so the test climbs one class at a
// time.
#define LAW_TYPE_DEFS(cls, base)                                                                 \
    int cls::id() {                                                                              \
        static int const the_id = new_law_id();                                                  \
        return the_id;                                                                           \
    }                                                                                            \
    int cls::isa(int t) { return t == cls::id() || base::isa(t); }                               \
    int cls::type() { return cls::id(); }                                                        \
    char const *cls::class_name() { return #cls; }
