#pragma once
// The api functions of history: adding, removing, naming, finding and pruning delta states,
// moving a stream to a state or by a number of states, distributing a delta state to streams,
// and saving and restoring entity lists with their history. The state functions run in the
// plain frame: their effect is not itself recorded.

#include <stdio.h>

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class DELTA_STATE;
class DELTA_STATE_LIST;
class ENTITY;
class ENTITY_LIST;
class FileInterface;
class HISTORY_STREAM;
class HISTORY_STREAM_LIST;
class StreamFinder;

outcome api_add_state(DELTA_STATE *ds, HISTORY_STREAM *s);
outcome api_remove_state(DELTA_STATE *ds);
outcome api_name_state(char const *name, DELTA_STATE *ds);
// Adds every delta state of s whose name matches the pattern, in the stream's order.
outcome api_find_named_state(char const *name, HISTORY_STREAM *s, DELTA_STATE_LIST &found);
// STATE_NOT_IN_STREAM of this directory when ds is not in s.
outcome api_prune_history(HISTORY_STREAM *s, DELTA_STATE *ds);
// n: the delta states rolled.
outcome api_change_to_state(HISTORY_STREAM *s, DELTA_STATE *ds, int &n);
outcome api_roll_n_states(HISTORY_STREAM *s, int n, int &done);
outcome api_distribute_state_to_streams(DELTA_STATE *ds, StreamFinder *finder, int delete_empty, int hide);
// Loses e and every deletable entity it reaches.
outcome api_del_entity(ENTITY *e);
// Samples a coedge of a face (zk_extract_coed_info); API_FAILED for anything but a coedge.
outcome api_extract_coed_info(COEDGE *coedge, int forward, int outward, int n, position *points,
                              unit_vector *directions);

outcome api_save_entity_list_with_history(FILE *fp, int text, ENTITY_LIST const &list, HISTORY_STREAM_LIST &streams,
                                          DELTA_STATE_LIST &states);
outcome api_save_entity_list_with_history_file(FileInterface *file, ENTITY_LIST const &list,
                                               HISTORY_STREAM_LIST &streams, DELTA_STATE_LIST &states);
outcome api_restore_entity_list_with_history(FILE *fp, int text, ENTITY_LIST &list, HISTORY_STREAM_LIST &streams,
                                             DELTA_STATE_LIST &states);
outcome api_restore_entity_list_with_history_file(FileInterface *file, ENTITY_LIST &list,
                                                  HISTORY_STREAM_LIST &streams, DELTA_STATE_LIST &states);
