#pragma once
// The counters of the bytes the hidden-line library holds in its own block allocations during
// one computation: current and peak.

#include <stdint.h>

void more_memory(unsigned bytes);
void less_memory(int bytes);
// Prints " Actual size of memory %d \n" with the current count.
void status_of_memory();
uint32_t current_memory();
uint32_t peak_memory();
// Both to 0, as a computation does at its start.
void reset_memory_counters();
