/*
 * Gives callers an outcome for history operations on delta states and streams, for deleting
 * entities and sampling coedges, and for saving and restoring entity lists with history. Control
 * runs from a frame macro, through argument checks where a function has them, to a stream,
 * HISTORY_MANAGER or kernel routine, and back out through the closing macro. The bodies set result
 * inside the frame and return it after the frame closes. Argument checks can be switched off, so
 * several functions test their pointers again before using them.
 */
#include "kernel/zk_husk/api/api_history.h"

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/geomhusk/del_entity.h"
#include "kernel/geomhusk/zk_extract_coed_info.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/savres/history_section.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/zk_husk/api/zkapi_errmod.h"
#include "kernel/zk_husk/history/history_manager.h"

namespace {

// Checks of history arguments run only while history is recorded.
bool history_checks() { return api_check_on() && logging_opt_on() && logging_option.on(); }

// index and entry carry the position from one next_from call to the next, so they live outside the
// loop and its body must leave them alone. The first null entity ends the walk.
void check_members(ENTITY_LIST const &list) {
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = list.next_from(index, entry))
        check_entity(e);
}

// count() also covers slots whose entry was deleted. Those hold the marker LIST_ENTRY_DELETED and
// not a stream, so they are passed over before check_stream sees them.
void check_streams(HISTORY_STREAM_LIST const &streams) {
    for (int i = 0; i < streams.count(); ++i)
        if (HISTORY_STREAM *s = streams[i]; s != LIST_ENTRY_DELETED)
            check_stream(s);
}

}  // namespace

outcome api_add_state(DELTA_STATE *ds, HISTORY_STREAM *s) {
    API_NOP_BEGIN
        if (history_checks()) {
            check_delta(ds);
            check_stream(s);
        }
        // Repeats the null test because the checks above are skipped when history is not being
        // recorded; a null argument then ends here as API_FAILED.
        if (ds && s)
            s->add(ds);
        else
            result = outcome(API_FAILED);
    API_NOP_END
    return result;
}

outcome api_remove_state(DELTA_STATE *ds) {
    API_NOP_BEGIN
        if (history_checks()) {
            check_delta(ds);
            // The stream comes from ds itself, so a null ds is turned into a null stream here and
            // is not dereferenced.
            check_stream(ds ? ds->history_stream() : nullptr);
        }
        if (ds && ds->history_stream())
            ds->history_stream()->remove(ds);
        else
            result = outcome(API_FAILED);
    API_NOP_END
    return result;
}

outcome api_name_state(char const *name, DELTA_STATE *ds) {
    API_NOP_BEGIN
        if (history_checks()) {
            check_delta(ds);
            check_string(name, "state name");
        }
        // Only a null ds gives API_FAILED; name is passed on as it came.
        if (ds)
            ds->set_name(name);
        else
            result = outcome(API_FAILED);
    API_NOP_END
    return result;
}

outcome api_find_named_state(char const *name, HISTORY_STREAM *s, DELTA_STATE_LIST &found) {
    API_NOP_BEGIN
        if (api_check_on()) {
            check_stream(s);
            check_string(name, "state name");
        }
        // A null s or name adds nothing and leaves result alone, as does a search without matches,
        // so callers must look at found. Matches are appended to whatever found already holds.
        if (s && name) {
            DELTA_STATE_LIST all;
            s->list_delta_states(all);
            for (int i = 0; i < all.count(); ++i) {
                DELTA_STATE *ds = all[i];
                if (ds && ds != LIST_ENTRY_DELETED && ds->is_named(name))
                    found.add(ds);
            }
        }
    API_NOP_END
    return result;
}

outcome api_prune_history(HISTORY_STREAM *s, DELTA_STATE *ds) {
    API_NOP_BEGIN
        if (history_checks()) {
            check_delta(ds);
            check_stream(s);
        }
        // Pruning at a state of another tree would tear that tree apart: refused whether the
        // checks run or not.
        if (ds && s && ds->history_stream() != s)
            sys_error(ZKAPI_STATE_NOT_IN_STREAM);
        // The membership test above lets null pointers through, so they end as API_FAILED, while a
        // state that belongs to no stream at all is refused there.
        if (ds && s)
            s->prune(ds);
        else
            result = outcome(API_FAILED);
    API_NOP_END
    return result;
}

outcome api_change_to_state(HISTORY_STREAM *s, DELTA_STATE *ds, int &n) {
    // Cleared before the frame opens, so the caller reads 0 even when a check fails before
    // anything is rolled.
    n = 0;
    API_NOP_BEGIN
        if (history_checks()) {
            check_delta(ds);
            check_stream(s);
        }
        HISTORY_MANAGER::changeToState(s, ds, n);
    API_NOP_END
    return result;
}

outcome api_roll_n_states(HISTORY_STREAM *s, int n, int &done) {
    done = 0;
    API_NOP_BEGIN
        if (api_check_on())
            check_stream(s);
        // Rolling fewer states than asked does not change result: with n = 5 and done = 3 the
        // caller learns of the shortfall only by comparing the two.
        done = HISTORY_MANAGER::rollNStates(s, n);
    API_NOP_END
    return result;
}

outcome api_distribute_state_to_streams(DELTA_STATE *ds, StreamFinder *finder, int delete_empty, int hide) {
    API_NOP_BEGIN
        if (api_check_on())
            check_delta(ds);
        // The manager's own outcome replaces the frame's, so its failure reaches the caller
        // unchanged.
        result = HISTORY_MANAGER::distributeDeltaState(ds, finder, delete_empty, hide);
    API_NOP_END
    return result;
}

outcome api_del_entity(ENTITY *e) {
    API_BEGIN
        if (api_check_on())
            check_entity(e);
        if (e)
            del_entity(e);
        else
            result = outcome(API_FAILED);
    API_END
    return result;
}

outcome api_extract_coed_info(COEDGE *coedge, int forward, int outward, int n, position *points,
                              unit_vector *directions) {
    API_BEGIN
        // The pointer may name any entity: only a coedge is sampled.
        ENTITY *e = static_cast<ENTITY *>(coedge);
        // The null test must come first, since identity is called through the pointer. On failure
        // nothing is sampled, and points and directions keep their contents.
        if (e && e->identity(0) == COEDGE_TYPE)
            zk_extract_coed_info(coedge, forward, outward, n, points, directions);
        else
            result = outcome(API_FAILED);
    API_END
    return result;
}

outcome api_save_entity_list_with_history(FILE *fp, int text, ENTITY_LIST const &list, HISTORY_STREAM_LIST &streams,
                                          DELTA_STATE_LIST &states) {
    API_BEGIN
        if (api_check_on()) {
            // Members, file and streams are checked before the save starts, so a bad argument is
            // caught before anything is written.
            check_members(list);
            check_file(fp, "save file");
            check_streams(streams);
        }
        result = api_result(save_entity_list_on_file_with_history(fp, text, list, streams, states, 0));
    API_END
    return result;
}

outcome api_save_entity_list_with_history_file(FileInterface *file, ENTITY_LIST const &list,
                                               HISTORY_STREAM_LIST &streams, DELTA_STATE_LIST &states) {
    API_BEGIN
        if (api_check_on()) {
            check_members(list);
            check_streams(streams);
        }
        // A null file short-circuits to false, so the save routine is not called and api_result
        // receives a failure.
        result = api_result(file && save_entity_list_on_file_with_history(file, list, streams, states, 0));
    API_END
    return result;
}

outcome api_restore_entity_list_with_history(FILE *fp, int text, ENTITY_LIST &list, HISTORY_STREAM_LIST &streams,
                                             DELTA_STATE_LIST &states) {
    API_BEGIN
        if (api_check_on())
            check_file(fp, "restore file");
        // Only the file is checked, because the lists are there to receive what is read.
        result = api_result(restore_entity_list_from_file_with_history(fp, text, list, streams, states));
    API_END
    return result;
}

outcome api_restore_entity_list_with_history_file(FileInterface *file, ENTITY_LIST &list,
                                                  HISTORY_STREAM_LIST &streams, DELTA_STATE_LIST &states) {
    API_BEGIN
        result = api_result(file && restore_entity_list_from_file_with_history(file, list, streams, states));
    API_END
    return result;
}
