#include "part/pmhusk/part_state_list.h"

#include <stdio.h>
#include <string.h>

#include <cstdint>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "part/pmhusk/part_history.h"

module_debug roll_utl_module_header("roll_utl");

namespace {

struct nd_state {
    DELTA_STATE *delta_state = nullptr;
    char *name = nullptr;
    int level = 0;
    int sequence = 0;
    nd_state *older = nullptr;
    nd_state *newer = nullptr;
};

nd_state *nd_current = nullptr;
nd_state *nd_oldest = nullptr;
int nd_depth = 0;
int nd_keep = -1;
int nd_sequence = 0;
int nd_open_count = 0;

bool is_real(nd_state const *n) { return n != nullptr && n->delta_state != nullptr && n->level >= 0; }

void make_root() { nd_current = new nd_state; }

// Returns whether the node was real.
bool delete_node(nd_state *n) {
    bool const real = is_real(n);
    delete[] n->name;
    api_delete_ds(n->delta_state);
    if (n->older)
        n->older->newer = n->newer;
    if (n->newer)
        n->newer->older = n->older;
    if (nd_current != nullptr && n != nd_current && n->sequence < nd_current->sequence && real)
        --nd_depth;
    if (n == nd_current)
        nd_current = n->older;
    if (n == nd_oldest) {
        nd_oldest = n->newer;
        while (nd_oldest != nullptr && !is_real(nd_oldest))
            nd_oldest = nd_oldest->newer;
    }
    delete n;
    return real;
}

int prune(nd_state *node) {
    int deleted = 0;
    while (node->older != nullptr) {
        nd_state *oldest = node->older;
        while (oldest->older != nullptr)
            oldest = oldest->older;
        deleted += delete_node(oldest);
    }
    if (node->delta_state != nullptr)
        deleted += delete_node(node);
    return deleted;
}

int delete_following() {
    int deleted = 0;
    if (nd_current == nullptr)
        return 0;
    while (nd_current->newer != nullptr) {
        nd_state *newest = nd_current->newer;
        while (newest->newer != nullptr)
            newest = newest->newer;
        deleted += delete_node(newest);
    }
    return deleted;
}

void keep_limit() {
    if (nd_keep >= 0 && nd_keep < nd_depth && nd_oldest != nullptr)
        prune(nd_oldest);
}

// The node becomes current before the keep limit is applied, so that pruning the oldest counts
// against the depth behind it.
void add_node(DELTA_STATE *ds, int level) {
    auto *node = new nd_state;
    node->delta_state = ds;
    node->level = level;
    node->sequence = ++nd_sequence;
    if (nd_current != nullptr && nd_current->newer != nullptr)
        delete_following();
    node->older = nd_current;
    if (nd_current != nullptr)
        nd_current->newer = node;
    nd_current = node;
    if (is_real(node)) {
        ++nd_depth;
        if (nd_oldest == nullptr)
            nd_oldest = node;
        keep_limit();
    }
}

void roll_node(nd_state *n, char const *failure) {
    if (n->delta_state == nullptr)
        return;
    if (!api_change_state(n->delta_state).ok())
        fprintf(stderr, "%s", failure);
}

}  // namespace

int start_delta_state_nd() {
    if (nd_current == nullptr)
        make_root();
    return ++nd_open_count;
}

int note_delta_state_nd(outcome const &result) {
    if (nd_open_count == 1 || nd_open_count < 0) {
        int *warnings = nullptr;
        int const n = get_warnings(warnings);
        for (int i = 0; i < n; ++i)
            print_warning_mess(warnings[i], stdout);
        init_warnings();
        if (result.ok()) {
            DELTA_STATE *ds = nullptr;
            if (api_note_state(ds).ok() && ds != nullptr) {
                if (nd_keep != 0)
                    add_node(ds, nd_open_count);
                else
                    api_delete_ds(ds);
            }
        }
        if (roll_utl_module_header.level >= 30) {
            obri_fprintf(debug_file_ptr, "roll_utl::note_state\n");
            get_default_stream()->dump(2);
        }
    }
    if (--nd_open_count < 0)
        nd_open_count = 0;
    return nd_open_count;
}

void close_open_states_nd() {
    if (nd_open_count > 0) {
        nd_open_count = 1;
        note_delta_state_nd(outcome(0));
    } else {
        DELTA_STATE *ds = nullptr;
        api_note_state(ds);
        if (ds != nullptr) {
            if ((nd_current == nullptr || nd_current->newer == nullptr) && !HISTORY_MANAGER::isStateEmpty(ds) &&
                nd_keep != 0) {
                add_node(ds, -1);
            } else {
                api_change_state(ds);
                api_delete_ds(ds);
            }
        }
    }
    nd_open_count = 0;
}

void name_current_state_nd(char const *name) {
    if (nd_current == nullptr)
        make_root();
    delete[] nd_current->name;
    nd_current->name = nullptr;
    if (name != nullptr) {
        size_t const length = strlen(name);
        nd_current->name = new char[length + 1];
        memcpy(nd_current->name, name, length + 1);
    }
}

int roll_n_states_nd(int n) {
    close_open_states_nd();
    if (nd_current == nullptr)
        return 0;
    send_roll_event(pm_before_roll);
    bool const forward = n >= 0;
    int64_t const target = forward ? (int64_t)n : -(int64_t)n;
    int64_t count = 0;
    while (count < target) {
        if (forward) {
            if (nd_current->newer == nullptr)
                break;
            nd_current = nd_current->newer;
            if (nd_current->delta_state != nullptr && !api_change_state(nd_current->delta_state).ok()) {
                fprintf(stderr, "cannot roll to following state state\n");
            } else if (is_real(nd_current)) {
                ++count;
                ++nd_depth;
                keep_limit();
            }
        } else {
            if (nd_current->delta_state != nullptr) {
                if (!api_change_state(nd_current->delta_state).ok()) {
                    fprintf(stderr, "cannot roll to previous state\n");
                } else if (is_real(nd_current)) {
                    ++count;
                    --nd_depth;
                }
                // The oldest node's state is undone: an empty root stands for the state before
                // it, or a later roll back would redo it.
                if (nd_current->older == nullptr) {
                    auto *root = new nd_state;
                    root->newer = nd_current;
                    nd_current->older = root;
                }
            }
            if (nd_current->older == nullptr)
                break;
            nd_current = nd_current->older;
        }
    }
    if (forward) {
        while (nd_current->newer != nullptr && !is_real(nd_current->newer)) {
            nd_current = nd_current->newer;
            roll_node(nd_current, "cannot roll to following state state\n");
        }
    }
    int const rolled = (int)(forward ? count : -count);
    if (roll_utl_module_header.level >= 30) {
        obri_fprintf(debug_file_ptr, "roll_utl::roll_n_states(After Roll %d)\n", rolled);
        get_default_stream()->dump(2);
    }
    send_roll_event(pm_after_roll);
    return rolled;
}

int roll_to_named_state_nd(char const *name) {
    close_open_states_nd();
    int number = 0;
    bool found = false;
    auto named = [name](nd_state const *s) { return name != nullptr && s->name != nullptr && strcmp(s->name, name) == 0; };
    if (nd_current != nullptr) {
        int count = is_real(nd_current) ? 0 : 1;
        for (nd_state *s = nd_current->older; s != nullptr && !found; s = s->older) {
            if (is_real(s))
                --count;
            if (named(s)) {
                found = true;
                number = count;
            }
        }
        count = 0;
        for (nd_state *s = nd_current->newer; s != nullptr && !found; s = s->newer) {
            if (is_real(s))
                ++count;
            if (named(s)) {
                found = true;
                number = count;
            }
        }
        if (!found && name != nullptr && strcmp(name, "start") == 0) {
            for (nd_state *s = nd_current; s != nullptr; s = s->older)
                --number;
        } else if (!found && name != nullptr && strcmp(name, "end") == 0) {
            for (nd_state *s = nd_current->newer; s != nullptr; s = s->newer)
                ++number;
        }
    }
    return number != 0 ? roll_n_states_nd(number) : 0;
}

int delete_following_states_nd() {
    close_open_states_nd();
    return delete_following();
}

// The states ahead of a deleted current state could never be rolled to again: they go too.
int delete_previous_states_nd() {
    close_open_states_nd();
    int deleted = 0;
    if (nd_current != nullptr) {
        if (nd_current->delta_state != nullptr)
            deleted += delete_following();
        deleted += prune(nd_current);
    }
    nd_depth = 0;
    return deleted;
}

int delete_all_states_nd() {
    int const deleted = delete_following_states_nd() + delete_previous_states_nd();
    while (nd_current != nullptr)
        delete_node(nd_current);
    nd_current = nullptr;
    nd_oldest = nullptr;
    nd_sequence = 0;
    nd_depth = 0;
    return deleted;
}

int set_number_of_states_to_keep_nd(int n) {
    int deleted = 0;
    if (n == 0) {
        deleted = delete_all_states_nd();
    } else if (n > 0 && n < nd_depth && nd_current != nullptr) {
        nd_state *node = nd_current;
        for (int passed = 0; node != nullptr && passed < n; node = node->older)
            if (is_real(node))
                ++passed;
        if (node != nullptr)
            deleted = prune(node);
        nd_depth = n;
    }
    nd_keep = n;
    return deleted;
}

int can_roll_back_nd() { return nd_current != nullptr && nd_current->delta_state != nullptr; }

int can_roll_forward_nd() {
    return nd_current != nullptr && nd_current->newer != nullptr && nd_current->newer->delta_state != nullptr;
}

void roll_cleanup_nd() {
    api_bb_begin(1);
    outcome done(0);
    api_bb_end(done, 1);
    nd_open_count = 0;
}

int nd_depth_for_test() { return nd_depth; }

int nd_node_count_for_test() {
    int n = 0;
    if (nd_current == nullptr)
        return 0;
    nd_state *s = nd_current;
    while (s->older != nullptr)
        s = s->older;
    for (; s != nullptr; s = s->newer)
        ++n;
    return n;
}
