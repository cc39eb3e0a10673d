#pragma once
// HISTORY_STREAM: delta states in a tree whose root is the oldest state kept and whose
// branches are the futures left behind by rolling back; the default stream, noting and
// changing states, pruning and deleting history.

#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/data/entity_fwd.h"

class BULLETIN;
class BULLETIN_BOARD;
class ENTITY_ARRAY;
class ENTITY_LIST;

class HISTORY_STREAM {
    friend class DELTA_STATE;
    friend DELTA_STATE *note_state(HISTORY_STREAM *);
    friend int change_state(DELTA_STATE *, HISTORY_STREAM *);
    friend void clear_current_ds(HISTORY_STREAM *);
    friend void initialize_delta_states();
    friend class HISTORY_MANAGER;

    ENTITY_LIST *check_list_;
    int max_states_;
    DELTA_STATE_LIST *merged_list_;
    ENTITY *attribute_;
    int current_state_;
    int next_state_;
    DELTA_STATE *current_ds_;
    DELTA_STATE *root_ds_;
    DELTA_STATE *active_ds_;
    int link_states_;
    int nesting_level_;

    int new_state();
    void reset_state(int s) { current_state_ = s; }
    // The constructor's work: fresh fields, a root numbered by note_state.
    void start();
    // remove without the ROOT_DS_LOST check, for the delta state's destructor.
    void unlink(DELTA_STATE *ds);

public:
    HISTORY_STREAM();
    ~HISTORY_STREAM();
    HISTORY_STREAM(HISTORY_STREAM const &) = delete;
    HISTORY_STREAM &operator=(HISTORY_STREAM const &) = delete;

    void initialize_delta_states();
    BULLETIN_BOARD *current_bb() const;

    // Tree links (nothing while state linking is off).
    void add(DELTA_STATE *ds);
    void remove(DELTA_STATE *ds);
    void roll_links(DELTA_STATE *ds);
    void attach(DELTA_STATE *ds, DELTA_STATE *last);
    HISTORY_STREAM *detach(DELTA_STATE *ds);
    void merge(HISTORY_STREAM *other);
    void set_owners();
    bool in_stream(DELTA_STATE *ds) const;
    void list_delta_states(DELTA_STATE_LIST &list) const;
    void delete_delta_states();

    void find_entities(int (*test)(ENTITY const *), ENTITY_LIST &list) const;
    // type as for DELTA_STATE::find_entities; 4 over the whole stream.
    void find_entities(int type, ENTITY_LIST &list) const;

    void prune(DELTA_STATE *ds);
    void prune_previous(int n);
    void prune_following();
    void prune_inactive();
    void set_max_states_to_keep(int n);
    int max_states_to_keep() const { return max_states_; }

    bool can_roll_back() const;
    bool can_roll_forward() const;

    void get_delta_state(int &current, int &next, DELTA_STATE *&ds) const;
    int set_delta_state(int current, int next, DELTA_STATE *ds);
    int get_current_state() const { return current_state_; }
    int get_next_state() const { return next_state_; }
    int set_current_state(int current, DELTA_STATE *ds);
    int set_state_linking(int flag) {
        link_states_ = flag;
        return 1;
    }
    int state_linking() const { return link_states_; }

    DELTA_STATE *get_current_ds() const { return current_ds_; }
    DELTA_STATE *current_delta_state() const { return current_ds_; }
    void set_current_ds(DELTA_STATE *ds) { current_ds_ = ds; }
    DELTA_STATE *get_root_ds() const { return root_ds_; }
    DELTA_STATE *get_active_ds() const { return active_ds_; }
    ENTITY *get_attribute() const { return attribute_; }
    void set_attribute(ENTITY *a) { attribute_ = a; }
    DELTA_STATE_LIST *merged_list() const { return merged_list_; }
    ENTITY_LIST *check_list() const { return check_list_; }

    int nesting_level() const { return nesting_level_; }
    void set_nesting_level(int n) { nesting_level_ = n; }

    void dump(int level);

    // The saved history section: the record, the reader and the fixing of its indices.
    int save(ENTITY_LIST &list, HISTORY_STREAM_LIST &streams, DELTA_STATE_LIST &states);
    int restore();
    int fix_pointers(ENTITY_ARRAY const &array, HISTORY_STREAM_LIST &streams, DELTA_STATE_LIST &states);

    void *operator new(size_t size);
    void operator delete(void *p, size_t size);
};

HISTORY_STREAM *get_default_stream();
// The default stream as it stands: null until get_default_stream makes it.
extern HISTORY_STREAM *default_history_stream;
// Null when no default stream exists.
HISTORY_STREAM *find_default_stream();
void initialize_delta_states();
DELTA_STATE *note_state(HISTORY_STREAM *hs = nullptr);
int change_state(DELTA_STATE *ds, HISTORY_STREAM *hs = nullptr);
void delete_ds_branch(DELTA_STATE *ds);
void delete_all_delta_states();
void clear_current_ds(HISTORY_STREAM *hs = nullptr);
int set_state_linking(int flag);

// While delete_all_delta_states runs: the entities that only history holds (bulletin
// destructors fill it).
extern bool deleting_all_states_flag;
inline bool deleting_all_states() { return deleting_all_states_flag; }
ENTITY_LIST *surviving_entities();

// Rebuilding history outside the bracket of boards: appends b to the last board of ds's chain
// (its oldest), making a board when ds has none. Pruning gives a fresh root its survivors'
// creations this way (BULLETIN::set_new_bulletin makes each record).
void add_bulletin_to_state(BULLETIN *b, DELTA_STATE *ds);
