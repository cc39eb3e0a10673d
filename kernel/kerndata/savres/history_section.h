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

// A record that a restored stream made and its active state let go of, with nothing in the
// model naming it, gets its loss recorded in that state (nothing else would ever lose it once
// the streams went). A caller that takes every record of the model into its own keeping (a part,
// which holds each top record of a load and rolls its membership with its stream) leaves it in
// the model instead, while one of these scopes lives.
extern int restore_keeps_dropped_records;
class restore_keeps_dropped_records_scope {
    int was_;

public:
    restore_keeps_dropped_records_scope() : was_(restore_keeps_dropped_records) { restore_keeps_dropped_records = 1; }
    ~restore_keeps_dropped_records_scope() { restore_keeps_dropped_records = was_; }
    restore_keeps_dropped_records_scope(restore_keeps_dropped_records_scope const &) = delete;
    restore_keeps_dropped_records_scope &operator=(restore_keeps_dropped_records_scope const &) = delete;
};
