#pragma once
// The part manager's api: thin frames around its operations (none checks its arguments), and
// its use-counted start and stop, which make and delete the background part.

#include <stdio.h>

#include "kernel/kernapi/api/outcome.h"

class ENTITY;
class ENTITY_LIST;
class HISTORY_STREAM;
class PART;
class entity_filter;

// The first start starts the kernel and makes the background part on the default stream;
// the stored result only ever falls.
int initialize_part_manager();
// The last stop deletes the states, the background part and every part, then stops the
// kernel. FALSE without a matching start.
int terminate_part_manager();

outcome api_initialize_part_manager();
outcome api_terminate_part_manager();
outcome api_pm_load_part(FILE *file, int text, PART *part, int with_history, ENTITY_LIST &list);
outcome api_pm_save_part(FILE *file, int text, PART *part, int with_history);
outcome api_pm_entity_id(ENTITY *entity, unsigned long &id, PART *&part);
outcome api_pm_lookup_entity(unsigned long id, PART *part, ENTITY *&entity);
outcome api_pm_part_entities(PART *part, entity_filter *filter, ENTITY_LIST &list);
outcome api_pm_start_state(int &count);
// Without a board: a state is noted and distributed only while none is open.
outcome api_pm_note_state(outcome result, int &count);
outcome api_pm_name_state(char const *name, HISTORY_STREAM *stream);
outcome api_pm_roll_n_states(int n, HISTORY_STREAM *stream, int &done);
outcome api_pm_roll_to_state(char const *name, HISTORY_STREAM *stream, int &done);
outcome api_pm_delete_all_states(HISTORY_STREAM *stream);
