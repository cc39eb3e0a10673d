// One input restored with its history (text or binary, told from its first bytes); each
// restored stream is rolled back to its first state and forward to its last, then the streams
// and entities are deleted.

#include "fuzz/fuzz_support.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"

namespace {

// Rolls one state at a time until the stream will go no further (bounded: a stream holds no
// more states than the file could describe).
void roll_all_the_way(HISTORY_STREAM *s, int step) {
    for (int i = 0; i < 4096; ++i) {
        int done = 0;
        if (!api_roll_n_states(s, step, done).ok() || done == 0)
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    fuzz::start_modeller_once();
    fuzz::clean_scope clean;
    fuzz::input_stream in(data, size);
    ENTITY_LIST list;
    HISTORY_STREAM_LIST streams;
    DELTA_STATE_LIST states;
    ENTITY_LIST lost, made;
    int const text = fuzz::form_of(data, size) == fuzz::text_form;
    if (api_restore_entity_list_with_history(in.fp(), text, list, streams, states).ok()) {
        for (int i = 0; i < streams.count(); ++i) {
            if (HISTORY_STREAM *s = streams[i]) {
                roll_all_the_way(s, -1);
                roll_all_the_way(s, 1);
            }
        }
        // Then straight to each restored state, branches too.
        for (int i = 0; i < states.count(); ++i) {
            DELTA_STATE *ds = states[i];
            HISTORY_STREAM *s = ds ? ds->history_stream() : nullptr;
            if (s && streams.lookup(s) >= 0) {
                int n = 0;
                api_change_to_state(s, ds, n);
            }
        }
        // What the streams hold gone from the model, and what they made and is still in it,
        // before they go.
        for (int i = 0; i < streams.count(); ++i) {
            if (HISTORY_STREAM *s = streams[i]) {
                s->find_entities(2, lost);
                s->find_entities(4, made);
            }
        }
        // And what the model's entities reach (records made before the first state).
        int index = -1;
        void *entry = nullptr;
        while (ENTITY *e = list.next_from(index, entry))
            made.add(e);
        fuzz::add_reached(made, lost);
        for (int i = 0; i < streams.count(); ++i)
            delete streams[i];
    }
    fuzz::delete_all(list, lost);
    fuzz::delete_made(made, lost);
    return 0;
}
