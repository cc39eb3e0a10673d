#pragma once
// Counted start and stop of the Boolean library. It needs no set-up of its own and starts no
// other library; its calls work before any start. A start counts and succeeds (1); a stop
// counts down and succeeds, and answers 0 (changing nothing) when it was not started.

int initialize_booleans();
int terminate_booleans();

// Test hook: the current start count.
int booleans_use_count();
