#pragma once
// The part manager's own list of the whole model's states, used when history is not
// distributed: each node holds the default stream's delta state that led to it.

#include "kernel/kernutil/debug/debug.h"

class outcome;

extern module_debug roll_utl_module_header;

// The count of open states after it rose.
int start_delta_state_nd();
// The count of open states left.
int note_delta_state_nd(outcome const &result);
void name_current_state_nd(char const *name);
// The signed number of states rolled (negative back).
int roll_n_states_nd(int n);
// The signed number of states rolled; 0 when no state carries the name.
int roll_to_named_state_nd(char const *name);
// Each: the number of states deleted.
int delete_previous_states_nd();
int delete_following_states_nd();
int delete_all_states_nd();
// Negative: no limit; 0 deletes every state and keeps none from now on.
int set_number_of_states_to_keep_nd(int n);
int can_roll_back_nd();
int can_roll_forward_nd();
void close_open_states_nd();
void roll_cleanup_nd();

// For tests: the states behind the current one (hidden ones not counted), and the whole
// list's length, the empty root included.
int nd_depth_for_test();
int nd_node_count_for_test();
