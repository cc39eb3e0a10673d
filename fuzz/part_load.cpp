// One input loaded as a part file (text or binary, told from its first bytes) into a fresh part,
// once without history and once with; loaded with history, the part's stream is rolled back to
// its start and forward again by as many states; the listed entities the part did not take (a
// units entity) are deleted, then the part with its entities. A failed load must hand back
// nothing.

#include <limits.h>

#include "fuzz/fuzz_support.h"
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
        ENTITY_LIST list;
        if (api_pm_load_part(in.fp(), text, part, with_history, list).ok()) {
            ENTITY_LIST outside;
            int index = -1;
            void *entry = nullptr;
            while (ENTITY *e = list.next_from(index, entry))
                if (get_part(e) != part)
                    outside.add(e);
            fuzz::delete_all(outside);
            if (with_history && part->history_stream() != nullptr) {
                int back = 0, forward = 0;
                if (api_pm_roll_n_states(INT_MIN / 2, part->history_stream(), back).ok() && back < 0)
                    api_pm_roll_n_states(-back, part->history_stream(), forward);
            }
        } else if (list.iteration_count() != 0) {
            abort();
        }
        delete part;
    }
    return 0;
}
