#include "part/pmhusk/part_history.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "part/pmhusk/part.h"
#include "part/pmhusk/part_lookup.h"
#include "part/pmhusk/part_registry.h"
#include "part/pmhusk/part_state_list.h"
#include "part/pmhusk/pm_errmod.h"

option_header distributed_history_option("distributed_history", 1);
option_header part_history_option("part_h#istory", 1);
option_header fast_distribute_option("fast_distribute", 0);
option_header check_open_states_option("check_open_states", 0);
module_debug roll_hm_module_header("roll_hm");

namespace {

int history_mode = -1;
int open_state_count = 0;

HISTORY_STREAM *resolve_stream(HISTORY_STREAM *stream) {
    if (stream != nullptr)
        return stream;
    PART *active = ActivePart.GetActivePart();
    if (active != nullptr && active->history_stream() != nullptr)
        return active->history_stream();
    return get_default_stream();
}

void discard_state(DELTA_STATE *ds) {
    api_change_state(ds);
    api_delete_ds(ds);
}

}  // namespace

HISTORY_STREAM *PartStreamFinder::findStream(ENTITY *e) {
    HISTORY_STREAM *stream = findStreamFromAttribute(e);
    if (stream == nullptr) {
        PART *part = get_part(e);
        if (part != nullptr && part != backgroundPart)
            stream = part->history_stream();
        if (stream != nullptr)
            addToStreamMap(e, stream);
    }
    return stream;
}

roll_callback::~roll_callback() = default;

void roll_callback::execute(roll_event_type event) {
    obri_printf("%s", event == pm_before_roll ? "Before roll\n" : "After roll\n");
}

void roll_function_callback::execute(roll_event_type event) {
    if (fn_ != nullptr)
        fn_(event);
}

void roll_callback_list::execute(roll_event_type event) {
    for (toolkit_callback *cb = first_; cb != nullptr; cb = cb->next())
        static_cast<roll_callback *>(cb)->execute(event);
}

roll_callback_list &get_roll_callback_list() {
    static roll_callback_list list;
    return list;
}

void register_Roll_Callback(void (*fn)(roll_event_type)) { get_roll_callback_list().add(new roll_function_callback(fn)); }

void send_roll_event(roll_event_type event) {
    API_TRIAL_BEGIN
        get_roll_callback_list().execute(event);
    API_TRIAL_END
}

int distributed_history() {
    int const option = distributed_history_option.on() ? 1 : 0;
    if (history_mode >= 0 && option != history_mode) {
        sys_warning(PM_HM_CANT_CHANGE_DISTRIBUTE_MODE);
        distributed_history_option.set(history_mode);
    }
    if (history_mode < 0)
        history_mode = option;
    return history_mode;
}

int start_delta_state() {
    if (!distributed_history())
        return start_delta_state_nd();
    return open_state_count++;
}

int note_delta_state(outcome const &result) {
    if (!distributed_history())
        return note_delta_state_nd(result);
    --open_state_count;
    if (open_state_count <= 0 && result.ok()) {
        DELTA_STATE *ds = nullptr;
        if (api_note_state(ds).ok() && ds != nullptr) {
            if (HISTORY_MANAGER::isStateEmpty(ds)) {
                discard_state(ds);
            } else if (fast_distribute_option.on()) {
                PART *active = ActivePart.GetActivePart();
                // An active part without a stream of its own leaves the state where it is.
                if (active == nullptr) {
                    api_delete_ds(ds);
                } else if (active->history_stream() != nullptr) {
                    api_remove_state(ds);
                    api_add_state(ds, active->history_stream());
                }
            } else {
                auto *finder = new PartStreamFinder;
                outcome const distributed = api_distribute_state_to_streams(ds, finder, 0, open_state_count < 0);
                delete finder;
                if (!distributed.ok())
                    sys_error(distributed.error_number());
                if (HISTORY_MANAGER::isStateEmpty(ds))
                    discard_state(ds);
            }
        }
    }
    if (roll_hm_module_header.level >= 30) {
        obri_fprintf(debug_file_ptr, "note_delta_state: open states %d\n", open_state_count);
        get_default_stream()->dump(0);
    }
    return open_state_count;
}

void name_current_state(char const *name, HISTORY_STREAM *stream) {
    if (!distributed_history()) {
        name_current_state_nd(name);
        return;
    }
    DELTA_STATE *ds = resolve_stream(stream)->get_active_ds();
    if (ds == nullptr)
        sys_error(PM_NO_STATE_TO_NAME);
    outcome const named = api_name_state(name, ds);
    if (!named.ok())
        sys_error(named.error_number());
}

int roll_n_states(int n, HISTORY_STREAM *stream) {
    if (!distributed_history())
        return roll_n_states_nd(n);
    stream = resolve_stream(stream);
    close_open_states();
    send_roll_event(pm_before_roll);
    int done = 0;  // a roll that fails before counting rolled nothing
    api_roll_n_states(stream, n, done);
    send_roll_event(pm_after_roll);
    if (roll_hm_module_header.level >= 30) {
        obri_fprintf(debug_file_ptr, "After Roll: %d\n", done);
        stream->dump(0);
    }
    return done;
}

int roll_to_named_state(char const *name, HISTORY_STREAM *stream, int &done) {
    if (!distributed_history()) {
        done = roll_to_named_state_nd(name);
        return 1;
    }
    outcome rolled(0);
    EXCEPTION_BEGIN
        DELTA_STATE_LIST found;
    EXCEPTION_TRY
        stream = resolve_stream(stream);
        close_open_states();
        api_find_named_state(name, stream, found);
        DELTA_STATE *target = found.count() > 0 ? found[0] : nullptr;
        int n = 0;
        if (target == nullptr && name != nullptr && strcmp(name, "start") == 0)
            n = INT_MIN;
        else if (target == nullptr && name != nullptr && strcmp(name, "end") == 0)
            n = INT_MAX;
        send_roll_event(pm_before_roll);
        if (target != nullptr)
            rolled = api_change_to_state(stream, target, done);
        else if (n != 0)
            done = abs(HISTORY_MANAGER::rollNStates(stream, n));
        send_roll_event(pm_after_roll);
    EXCEPTION_CATCH(false)
        rolled = outcome(error_no);
    EXCEPTION_END_NO_RESIGNAL
    }
    return rolled.ok();
}

void list_named_states(char const *name, HISTORY_STREAM *stream, DELTA_STATE_LIST &list) {
    api_find_named_state(name, resolve_stream(stream), list);
}

int delete_previous_states(HISTORY_STREAM *stream) {
    if (!distributed_history())
        return delete_previous_states_nd();
    stream = resolve_stream(stream);
    close_open_states();
    stream->prune_previous(0);
    return 0;
}

int delete_following_states(HISTORY_STREAM *stream) {
    if (!distributed_history())
        return delete_following_states_nd();
    stream = resolve_stream(stream);
    close_open_states();
    stream->prune_following();
    return 0;
}

int delete_inactive_states(HISTORY_STREAM *stream) {
    if (!distributed_history())
        return 0;
    stream = resolve_stream(stream);
    close_open_states();
    stream->prune_inactive();
    return 0;
}

int delete_all_states(HISTORY_STREAM *stream) {
    if (!distributed_history())
        return delete_all_states_nd();
    stream = resolve_stream(stream);
    close_open_states();
    stream->delete_delta_states();
    new DELTA_STATE(stream);
    note_state(stream);
    return 0;
}

int make_root_ds(DELTA_STATE *ds) { return HISTORY_MANAGER::makeRootDS(ds); }

int set_number_of_states_to_keep(int n, HISTORY_STREAM *stream) {
    if (!distributed_history())
        return set_number_of_states_to_keep_nd(n);
    resolve_stream(stream)->set_max_states_to_keep(n);
    return 0;
}

int can_roll_back(HISTORY_STREAM *stream) {
    if (!distributed_history())
        return can_roll_back_nd();
    return resolve_stream(stream)->can_roll_back();
}

int can_roll_forward(HISTORY_STREAM *stream) {
    if (!distributed_history())
        return can_roll_forward_nd();
    return resolve_stream(stream)->can_roll_forward();
}

void close_open_states() {
    if (!distributed_history()) {
        close_open_states_nd();
        return;
    }
    if (check_open_states_option.on()) {
        if (open_state_count != 0)
            sys_error(PM_UNBALANCED_STATES);
        return;
    }
    open_state_count = 0;
    note_delta_state(outcome(0));
    open_state_count = 0;
}

void roll_cleanup() {
    if (!distributed_history()) {
        roll_cleanup_nd();
        return;
    }
    api_bb_begin(1);
    outcome done(0);
    api_bb_end(done, 1);
    open_state_count = 0;
}

void reset_history_mode_for_test() {
    history_mode = -1;
    open_state_count = 0;
}
