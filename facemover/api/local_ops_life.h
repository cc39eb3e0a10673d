#pragma once
// Counted start and stop of the local-operation library. The first start starts facedrop,
// roundkit, boolkit, crossings, solidcore and nurbkit in that order and ANDs their answers into
// a flag that is never reset; later starts call nothing and answer the flag. A stop at count 0
// answers 0; the last stop stops the same six in the same order, every one even after another
// fails, and answers 1 ANDed with theirs.

#include "kernel/kernapi/api/outcome.h"

int initialize_local_ops();
int terminate_local_ops();
outcome api_initialize_local_ops();
outcome api_terminate_local_ops();

// Test hooks: the current start count, and the six libraries' start and stop calls, in order.
// Setting a table (null: the real calls) answers the table in force before.
int local_ops_use_count();
struct local_ops_dependency {
    int (*start)();
    int (*stop)();
};
local_ops_dependency const *set_local_ops_dependencies(local_ops_dependency const *table);
