#include "part/pmhusk/part_history.h"

#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "part/pmhusk/part.h"
#include "part/pmhusk/part_registry.h"

void close_open_states() {}

int delete_all_states(HISTORY_STREAM *stream) {
    if (stream == nullptr) {
        PART *active = ActivePart.GetActivePart();
        stream = active && active->history_stream() ? active->history_stream() : get_default_stream();
    }
    stream->delete_delta_states();
    new DELTA_STATE(stream);
    note_state(stream);
    return 0;
}

int distributed_history() { return 1; }
