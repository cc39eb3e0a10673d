/*
 * Keeps one on/off flag and two clock() readings for the whole process; the flag is only stored
 * and reported, and does not gate the readings.
 */
#include "kernel/kernutil/law/law_timing.h"

#include <time.h>

namespace {
int timing_on = 0;
clock_t started = 0;
clock_t ended = 0;
}  // namespace

void law_time_on() { timing_on = 1; }
void law_time_off() { timing_on = 0; }
int is_law_time_on() { return timing_on; }
void law_start_time() { started = clock(); }
void law_end_time() { ended = clock(); }
double law_get_time() { return (double)(ended - started) / CLOCKS_PER_SEC; }
