#pragma once
// Timing switches offered to the application for measuring law work.

void law_time_on();
void law_time_off();
int is_law_time_on();
void law_start_time();
void law_end_time();
// Seconds of processor time between the two recordings.
double law_get_time();
