// One input restored as a binary save file, tagged or old as its first bytes say; what it
// made is deleted again.

#include "fuzz/fuzz_support.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernutil/list/entity_list.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    fuzz::start_modeller_once();
    fuzz::clean_scope clean;
    fuzz::input_stream in(data, size);
    ENTITY_LIST list;
    // As `obri info` does: the form from the first bytes; a binary stream without the tagged
    // header goes on to the old form's reader.
    api_restore_entity_list(in.fp(), fuzz::form_of(data, size) == fuzz::text_form, list);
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
