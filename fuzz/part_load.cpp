// One input loaded as a part file (text or binary, told from its first bytes) into a fresh part,
// once without history and once with; what the load made that the part does not hold is
// deleted first (it may name the part's entities), then the part with its entities.

#include "fuzz/fuzz_support.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kernutil/list/entity_list.h"
#include "part/partbook.h"

namespace {

void start_part_manager_once() {
    static bool started = false;
    if (started)
        return;
    started = true;
    if (!api_initialize_part_manager().ok()) {
        fprintf(stderr, "fuzz: the part manager did not start\n");
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    fuzz::start_modeller_once();
    start_part_manager_once();
    fuzz::clean_scope clean;
    int const text = fuzz::form_of(data, size) == fuzz::text_form;
    for (int with_history : {0, 1}) {
        fuzz::input_stream in(data, size);
        auto *part = new HASHTABLE_PART;
        ENTITY_LIST list, made, held, lost;
        if (api_pm_load_part(in.fp(), text, part, with_history, list).ok()) {
            // A load with history records nothing in the default stream: the part's stream
            // says what it made.
            if (HISTORY_STREAM *s = part->history_stream(); with_history && s != nullptr && s != find_default_stream())
                s->find_entities(4, made);
            else
                fuzz::made_by_last_call(made);
            part->get_entities(held, nullptr);
            fuzz::add_reached(held, lost);
            ENTITY_LIST others;
            int index = -1;
            void *entry = nullptr;
            while (ENTITY *e = made.next_from(index, entry))
                if (held.lookup(e) < 0)
                    others.add(e);
            fuzz::delete_made(others, lost);
        } else if (list.iteration_count() != 0) {
            // A failed load hands back nothing.
            abort();
        }
        delete part;
    }
    return 0;
}
