#pragma once
// Counted start and stop of the topology library. It needs no set-up of its own and starts no
// other library; its calls work before any start. A start counts and succeeds (1); a stop
// counts down and succeeds, and answers 0 (changing nothing) when it was not started.

int initialize_euler_ops();
int terminate_euler_ops();

// Test hook: the current start count.
int euler_ops_use_count();
