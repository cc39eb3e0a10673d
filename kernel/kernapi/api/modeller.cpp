#include "kernel/kernapi/api/modeller.h"

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_ptr.h"
#include "kernel/kerndata/savres/file_info.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/nurbkit/spline_life.h"

namespace {
constinit int static_init_flag = 0;
constinit int started_flag = 0;
}  // namespace

void set_static_init_done() { static_init_flag = 1; }
int static_init_done() { return static_init_flag; }
int modeller_started() { return started_flag; }

outcome api_start_modeller(int) {
    error_signals_start();
    outcome result(0);
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        ENTITY_PTR_anchor();
        if (!static_init_flag)
            result = outcome(STAT_NOT_INIT);
    EXCEPTION_CATCH(false)
        result = outcome(error_no);
    EXCEPTION_END_NO_RESIGNAL
    }
    if (started_flag) {
        keep_all_free_lists();
        initialize_delta_states();
        call_restart_callbacks();
    }
    started_flag = 1;
    api_trace_exit("api_start_modeller", result);
    return result;
}

outcome api_start_modeller(int, char const *, int n) { return api_start_modeller(n); }

outcome api_stop_modeller() {
    API_NOP_BEGIN
        call_stop_callbacks();
        delete_all_delta_states();
        final_cleanup();
        clear_all_free_lists();
        if (check_free_lists() != 0)
            result = outcome(FREELIST_IN_USE);
    API_NOP_END
    error_signals_stop();
    return result;
}

outcome api_initialize_kernel() {
    API_BEGIN
        result = api_result(initialize_kernel());
    API_END
    return result;
}

outcome api_terminate_kernel() {
    API_BEGIN
        result = api_result(terminate_kernel());
    API_END
    return result;
}

outcome api_logging(int on) {
    API_NOP_BEGIN
        set_application_logging(on);
    API_NOP_END
    return result;
}

outcome api_checking(int on) {
    API_NOP_BEGIN
        set_api_checking(on);
    API_NOP_END
    return result;
}

outcome api_get_file_info(FileInfo &info) {
    API_BEGIN
        get_file_info(info);
    API_END
    return result;
}

outcome api_set_file_info(unsigned long mask, FileInfo const &info) {
    API_BEGIN
        set_file_info(mask, info);
    API_END
    return result;
}
