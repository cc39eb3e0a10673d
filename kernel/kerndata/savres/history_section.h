#pragma once
// Saving entities with the history that reaches them (streams, delta states, boards and
// bulletins, then the entities only history refers to), and restoring such a file into streams
// the application can roll. All return TRUE on success; failures raise.

#include <stdio.h>

#include "kernel/kernutil/debug/debug.h"

class DELTA_STATE_LIST;
class ENTITY_LIST;
class FileInterface;
class HISTORY_STREAM_LIST;

// "hm_savres": 10 traces the form of a restore, 30 every history record.
extern module_debug hm_savres_module_header;

// The last argument is not used.
int save_entity_list_on_file_with_history(FileInterface *file, ENTITY_LIST const &list, HISTORY_STREAM_LIST &streams,
                                          DELTA_STATE_LIST &states, int unused = 0);
int save_entity_list_on_file_with_history(FILE *fp, int text, ENTITY_LIST const &list, HISTORY_STREAM_LIST &streams,
                                          DELTA_STATE_LIST &states, int unused = 0);
// The restored streams and delta states are appended to the lists, in file order.
int restore_entity_list_from_file_with_history(FileInterface *file, ENTITY_LIST &list, HISTORY_STREAM_LIST &streams,
                                               DELTA_STATE_LIST &states);
int restore_entity_list_from_file_with_history(FILE *fp, int text, ENTITY_LIST &list, HISTORY_STREAM_LIST &streams,
                                               DELTA_STATE_LIST &states);
