#pragma once
// Counted start and stop of the blending library. It needs no set-up of its own and starts no
// other library; its calls work before any start. A start counts and succeeds (1); a stop
// counts down and succeeds, and answers 0 (changing nothing) when it was not started.

int initialize_blending();
int terminate_blending();

// Test hook: the current start count.
int blending_use_count();
