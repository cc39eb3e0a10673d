#include "part/pmhusk/pm_api.h"

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "part/pmhusk/part.h"
#include "part/pmhusk/part_history.h"
#include "part/pmhusk/part_lookup.h"
#include "part/pmhusk/part_registry.h"

namespace {

int pm_init_count = 0;
int pm_init_result = 1;

}  // namespace

int initialize_part_manager() {
    if (pm_init_count++ == 0) {
        pm_init_result &= initialize_kernel() ? 1 : 0;
        backgroundPart = new HASHTABLE_PART(1009, 0);
        backgroundPart->set_history_stream(get_default_stream());
    }
    return pm_init_result;
}

int terminate_part_manager() {
    if (pm_init_count == 0)
        return 0;
    if (--pm_init_count > 0)
        return 1;
    delete_all_states(nullptr);
    if (backgroundPart != nullptr) {
        backgroundPart->set_history_stream(nullptr);
        delete backgroundPart;
        backgroundPart = nullptr;
    }
    delete_all_parts();
    return terminate_kernel() ? 1 : 0;
}

outcome api_initialize_part_manager() {
    API_BEGIN
        result = api_result(initialize_part_manager());
    API_END
    return result;
}

outcome api_terminate_part_manager() {
    API_BEGIN
        result = api_result(terminate_part_manager());
    API_END
    return result;
}

outcome api_pm_load_part(FILE *file, int text, PART *part, int with_history, ENTITY_LIST &list) {
    API_BEGIN
        result = part->load(file, text, list, with_history);
    API_END
    return result;
}

outcome api_pm_save_part(FILE *file, int text, PART *part, int with_history) {
    API_BEGIN
        result = part->save(file, text, with_history);
    API_END
    return result;
}

outcome api_pm_entity_id(ENTITY *entity, unsigned long &id, PART *&part) {
    API_BEGIN
        pm_entity_id_and_part(entity, id, part);
    API_END
    return result;
}

outcome api_pm_lookup_entity(unsigned long id, PART *part, ENTITY *&entity) {
    API_BEGIN
        entity = pm_lookup_entity(id, part);
    API_END
    return result;
}

outcome api_pm_part_entities(PART *part, entity_filter *filter, ENTITY_LIST &list) {
    API_BEGIN
        pm_part_entities(part, list, filter);
    API_END
    return result;
}

outcome api_pm_start_state(int &count) {
    API_BEGIN
        count = start_delta_state();
    API_END
    return result;
}

outcome api_pm_note_state(outcome done, int &count) {
    API_NOP_BEGIN
        count = note_delta_state(done);
    API_NOP_END
    return result;
}

outcome api_pm_name_state(char const *name, HISTORY_STREAM *stream) {
    API_BEGIN
        name_current_state(name, stream);
    API_END
    return result;
}

outcome api_pm_roll_n_states(int n, HISTORY_STREAM *stream, int &done) {
    API_NOP_BEGIN
        done = roll_n_states(n, stream);
    API_NOP_END
    return result;
}

outcome api_pm_roll_to_state(char const *name, HISTORY_STREAM *stream, int &done) {
    API_NOP_BEGIN
        result = api_result(roll_to_named_state(name, stream, done));
    API_NOP_END
    return result;
}

outcome api_pm_delete_all_states(HISTORY_STREAM *stream) {
    API_BEGIN
        delete_all_states(stream);
    API_END
    return result;
}
