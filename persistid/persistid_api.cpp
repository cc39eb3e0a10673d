#include "persistid/persistid_api.h"

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "persistid/attrib_pid.h"

namespace {
constinit int use_count = 0;
// Never set back: after one failed kernel start every later start answers 0.
constinit int start_result = 1;
}  // namespace

outcome api_pidget(ENTITY *entity, pid_base const *&pid) {
    API_BEGIN
        if (api_check_on())
            check_entity(entity);
        pid = get_pid(entity);
    API_END
    return result;
}

outcome api_pidset(ENTITY *entity) {
    API_BEGIN
        if (api_check_on())
            check_entity(entity);
        set_next_current_pid(entity);
    API_END
    return result;
}

outcome api_pidrem(ENTITY *entity) {
    API_BEGIN
        if (api_check_on())
            check_entity(entity);
        remove_pid(entity);
    API_END
    return result;
}

int initialize_persistent_id() {
    if (use_count++ == 0)
        start_result = start_result && initialize_kernel();
    return start_result;
}

int terminate_persistent_id() {
    if (use_count == 0)
        return 0;
    if (--use_count > 0)
        return 1;
    return terminate_kernel() != 0;
}

outcome api_initialize_persistent_id() {
    API_BEGIN
        result = api_result(initialize_persistent_id());
    API_END
    return result;
}

outcome api_terminate_persistent_id() {
    API_BEGIN
        result = api_result(terminate_persistent_id());
    API_END
    return result;
}
