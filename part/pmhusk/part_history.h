#pragma once
// The part manager's history: states opened and noted across operations, each noted state of
// the default stream split by part into the parts' own streams (or kept in the part manager's
// own list when history is not distributed), naming, rolling, pruning and the roll callbacks.
// A null stream is the active part's stream, or the default stream when there is none.

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/zk_husk/history/stream_finder.h"

class DELTA_STATE;
class DELTA_STATE_LIST;
class HISTORY_STREAM;
class outcome;

extern option_header distributed_history_option;
extern option_header part_history_option;
extern option_header fast_distribute_option;
extern option_header check_open_states_option;
extern module_debug roll_hm_module_header;

// Answers the stream of the entity's history attribute, else its part's stream; none for the
// background part or no part.
class PartStreamFinder : public StreamFinder {
public:
    HISTORY_STREAM *findStream(ENTITY *e) override;
};

enum roll_event_type : int { pm_before_roll = 0, pm_after_roll = 1 };

class roll_callback : public toolkit_callback {
public:
    ~roll_callback() override;
    // By default prints the event's line.
    virtual void execute(roll_event_type event);
};

class roll_function_callback : public roll_callback {
    void (*fn_)(roll_event_type);

public:
    explicit roll_function_callback(void (*fn)(roll_event_type)) : fn_(fn) {}
    void execute(roll_event_type event) override;
};

// Owns its callbacks.
class roll_callback_list : public toolkit_callback_list {
public:
    void add(roll_callback *cb) { toolkit_callback_list::add(cb); }
    void append(roll_callback *cb) { toolkit_callback_list::append(cb); }
    void execute(roll_event_type event);
};

roll_callback_list &get_roll_callback_list();
void register_Roll_Callback(void (*fn)(roll_event_type));
// The callbacks hear the event in a board that is rolled back; their errors are dropped.
void send_roll_event(roll_event_type event);

// The history mode, latched at the first call: 1 distributed, 0 the part manager's own list.
int distributed_history();
// The count of open states before it rose.
int start_delta_state();
// The count of open states left.
int note_delta_state(outcome const &result);
void name_current_state(char const *name, HISTORY_STREAM *stream);
int roll_n_states(int n, HISTORY_STREAM *stream);
// TRUE on success; done is the number of states rolled.
int roll_to_named_state(char const *name, HISTORY_STREAM *stream, int &done);
void list_named_states(char const *name, HISTORY_STREAM *stream, DELTA_STATE_LIST &list);
int delete_previous_states(HISTORY_STREAM *stream);
int delete_following_states(HISTORY_STREAM *stream);
int delete_inactive_states(HISTORY_STREAM *stream);
int delete_all_states(HISTORY_STREAM *stream);
int make_root_ds(DELTA_STATE *ds);
int set_number_of_states_to_keep(int n, HISTORY_STREAM *stream);
int can_roll_back(HISTORY_STREAM *stream);
int can_roll_forward(HISTORY_STREAM *stream);
void close_open_states();
void roll_cleanup();

// For tests: forgets the latched mode and the open states.
void reset_history_mode_for_test();
