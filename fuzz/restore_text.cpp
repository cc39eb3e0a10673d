// One input restored as a text save file; what it made is deleted again.

#include "fuzz/fuzz_support.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernutil/list/entity_list.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    fuzz::start_modeller_once();
    fuzz::clean_scope clean;
    fuzz::input_stream in(data, size);
    ENTITY_LIST list;
    api_restore_entity_list(in.fp(), 1, list);
    // What the restore made, all reached from its list; deleted as a caller deletes every
    // restored entity.
    ENTITY_LIST made, lost;
    fuzz::made_by_last_call(made);
    fuzz::check_reached(list, made);
    fuzz::use_surfaces(made);
    fuzz::delete_all(list, lost);
    fuzz::delete_made(made, lost);
    return 0;
}
