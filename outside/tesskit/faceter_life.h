#pragma once
// Counted start and stop of the faceter. It needs no set-up of its own and starts no other
// library: a start counts and succeeds (1); a stop counts down and succeeds, and answers 0
// (changing nothing) when the faceter was not started.

int initialize_faceter();
int terminate_faceter();

// Test hook: the current start count.
int faceter_use_count();
