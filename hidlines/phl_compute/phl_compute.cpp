#include "hidlines/phl_compute/phl_compute.h"

#include <math.h>

#include "hidlines/phl_compute/phl_memory.h"
#include "hidlines/phl_compute/stage_timer.h"
#include "hidlines/phl_model/phl_model.h"
#include "hidlines/phl_hd_model/hd_model.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_hdn_line/hdn_line.h"
#include "hidlines/phl_hidden_turned/hidden_turned.h"
#include "hidlines/phl_occlines/occlines.h"
#include "hidlines/phl_viewspac/eye_plane.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/debug/debug.h"
#include "hidlines/phl_func/phl_errmod.h"
#include "hidlines/phl_talloc/temp_allocator.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"

option_header phl_cell_factor_option("phl_cell_factor", 1.0);
option_header phl_approx_evaluators_option("phl_approx#imate_evaluators", 0);
option_header phl_smooth_angle_option("phl_smooth#_angle", 0.0);
option_header phl_dialog_option("phl_dialog", 0);
option_header phl_reshoot_option("phl_reshoot", 0.001);
option_header phl_rescrv_option("phl_rescrv", 24.0);
option_header phl_occlusion_option("phl_occ#lusion", 0);

module_debug phl_cell_module_header("phl_cell");
module_debug phl_compute_module_header("phl_compute");
module_debug phl_cosedge_module_header("phl_cosedge");
module_debug phl_enode_module_header("phl_enode");
module_debug phl_geo_func_module_header("phl_geo_func");
module_debug phl_hdn_line_module_header("phl_hdn_line");
module_debug phl_hdn_pts_module_header("phl_hdn_pts");
module_debug phl_hd_model_module_header("phl_hd_model");
module_debug phl_hedge_module_header("phl_hedge");
module_debug phl_hface_module_header("phl_hface");
module_debug phl_medge_module_header("phl_medge");
module_debug phl_model_module_header("phl_model");
module_debug phl_occlines_module_header("phl_occlines");
module_debug phl_pt_model_module_header("phl_pt_model");
module_debug phl_region_module_header("phl_region");
module_debug phl_sb_model_module_header("phl_sb_model");
module_debug phl_sedge_module_header("phl_sedge");
module_debug phl_sface_module_header("phl_sface");
module_debug phl_sloop_module_header("phl_sloop");
module_debug phl_talloc_module_header("phl_talloc");
module_debug phl_hidden_turned_module_header("phl_hidden_turned");
module_debug phl_viewplan_module_header("phl_viewplan");
module_debug phl_viewspac_module_header("phl_viewspac");

constinit temp_allocator *phl_temp_allocator = nullptr;

namespace {

constexpr double phl_pi = 3.1415926535898;

typedef int (*interrupt_fn)();
constinit interrupt_fn interrupt_hook = nullptr;
constinit phl_engine_fn engine = nullptr;
constinit double smooth_cosine = 1.0;
constinit uint32_t memory_now = 0;
constinit uint32_t memory_peak = 0;

constinit double cell_factor = 1.0;
constinit int evaluation_flag = 0;
constinit double shooting_precision = 0.001;
constinit int occlusion = 0;

constinit int running = 0;
constinit phl_stage_fn stage_hook = nullptr;
stage_timer timer;

// The test hook before a stage: 0 fails it.
bool stage(int n) { return stage_hook == nullptr || stage_hook(n) != 0; }

}  // namespace

void more_memory(unsigned bytes) {
    memory_now += bytes;
    if (memory_now > memory_peak)
        memory_peak = memory_now;
}

void less_memory(int bytes) { memory_now -= (uint32_t)bytes; }

void status_of_memory() { obri_printf(" Actual size of memory %d \n", (int)memory_now); }

uint32_t current_memory() { return memory_now; }
uint32_t peak_memory() { return memory_peak; }

void reset_memory_counters() {
    memory_now = 0;
    memory_peak = 0;
}

int set_smooth_angle(double angle) {
    phl_smooth_angle_option.set(angle);
    double const limit = 180.0 - resabs;
    if (fabs(angle) > limit)
        angle = limit;
    smooth_cosine = cos(angle * phl_pi / 180.0);
    return smooth_cosine != 1.0;
}

double get_smooth_cosine() { return smooth_cosine; }

int set_phl_interrupted(int (*hook)()) {
    interrupt_hook = hook;
    return 1;
}

int (*get_phl_interrupted())() { return interrupt_hook; }

int set_cell_factor(double f) {
    cell_factor = f;
    phl_cell_factor_option.set(f);
    return 1;
}

double get_cell_factor() { return cell_factor; }

int get_phl_evaluation_flag() { return evaluation_flag; }

int set_phl_evaluation_flag(int approx) {
    int const previous = evaluation_flag;
    evaluation_flag = approx != 0;
    return previous;
}

int set_shooting_precision(double p) {
    shooting_precision = p;
    phl_reshoot_option.set(p);
    return 1;
}

double get_shooting_precision() { return shooting_precision; }

int set_occlusion_switch(int on) {
    occlusion = on != 0;
    phl_occlusion_option.set(occlusion);
    return 1;
}

int get_occlusion_switch() { return occlusion; }

phl_engine_fn set_phl_engine(phl_engine_fn e) {
    phl_engine_fn previous = engine;
    engine = e;
    return previous;
}

void from_body_to_faces(BODY *body, ENTITY_LIST &faces) {
    for (LUMP *l = body ? body->lump() : nullptr; l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face(); f; f = f->next())
                faces.add(f);
}

void put_wires_of_body_in_the_list(ENTITY_LIST &wires, BODY *body) {
    for (WIRE *w = body ? body->wire() : nullptr; w; w = w->next())
        wires.add(w);
    for (LUMP *l = body ? body->lump() : nullptr; l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (WIRE *w = sh->wire(); w; w = w->next())
                wires.add(w);
}

int phl_computation_running() { return running; }

namespace {
// The first error a stage's own trap caught in the computation in progress.
int stage_error = 0;
}  // namespace

void phl_stage_error(int error_number) {
    if (stage_error == 0)
        stage_error = error_number;
}

phl_stage_fn set_phl_stage_hook(phl_stage_fn hook) {
    phl_stage_fn const previous = stage_hook;
    stage_hook = hook;
    return previous;
}

namespace {

// The stages of one computation, from the view model to the visibility of its lines: 1 when every stage went on.
int run_the_stages(ENTITY_LIST const &entities, position const &eye, position const &target, int perspective,
                   ENTITY_LIST *&results, outcome const &frame) {
    ENTITY_LIST faces, wires, chosen;
    int (*hook)() = interrupt_hook;
    for (int i = 0; i < entities.count(); ++i) {
        ENTITY *e = entities[i];
        if (e == nullptr)
            continue;
        if (e->identity(1) == BODY_TYPE) {
            from_body_to_faces(static_cast<BODY *>(e), faces);
            put_wires_of_body_in_the_list(wires, static_cast<BODY *>(e));
        } else if (e->identity(1) == FACE_TYPE) {
            faces.add(e);
        }
    }
    put_view_parameters(eye, target, perspective);
    int const usable = view_parameters_usable();
    int const dialog = usable && phl_dialog_option.on() ? get_dialog(faces, chosen) : 0;
    // An eye at the target gives no view: nothing is built.
    int ok = usable && set_new_projection(1);
    if (ok)
        ok = stage(1) && create_view_model(hook, wires, dialog ? chosen : faces);
    timer.line("time for create_view_model = ");
    // A model reaching the eye plane, or an eye in material, leaves the picture nothing to
    // decide: the lines of sight do (the stages that work in the picture are passed over).
    int const by_sight = ok && judge_by_lines_of_sight();
    if (hook && hook() != 0)
        ok = 0;
    if (ok)
        ok = stage(2) && get_silhouettes_of_sedges();
    timer.line("time for get_silhouettes_of_sedges = ");
    if (ok)
        ok = stage(3) && get_smooth_sedges();
    if (ok)
        ok = stage(4) && visibility_of_turned_hedges(hook);
    timer.line("time for visibility_of_turned_hedges = ");
    if (ok) {
        set_view_limits_of_sedges();
        ok = stage(5) && set_view_limits_of_sfaces();
    }
    timer.line("time for set_view_limits = ");
    if (ok)
        ok = stage(6) && (by_sight || get_occlusions(hook));
    timer.line("time for get_occlusions = ");
    if (ok)
        ok = stage(7) && assign_sedges_to_nodes();
    timer.line("time for assign_sedges_to_nodes = ");
    if (results == nullptr)
        results = new ENTITY_LIST;
    if (ok)
        ok = stage(8) && visibility_of_lines(hook, results);
    timer.line("time for visibility_of_lines = ");
    // The silhouettes of stages that stopped before the result edges: nobody else owns them.
    lose_unowned_silhouette_edges(results);
    if (ok && frame.ok())
        update_from_bb();
    return ok;
}

// Clears the flag of the computation in progress on every path.
struct running_mark {
    running_mark() { running = 1; }
    ~running_mark() { running = 0; }
    running_mark(running_mark const &) = delete;
    running_mark &operator=(running_mark const &) = delete;
};

}  // namespace

outcome Compute_Hidden_Lines(ENTITY_LIST const &entities, position const &eye, position const &target,
                             int perspective, ENTITY_LIST *&results) {
    // One computation at a time: the view model's lists are the process's.
    if (running)
        return outcome(PHL_COMPUTE_FAILED);
    running_mark mark;
    stage_error = 0;
    timer.start();
    set_phl_evaluation_flag(phl_approx_evaluators_option.on());
    set_smooth_angle(phl_smooth_angle_option.value());
    if (option_header *o = find_option("phl_reshoot"))
        set_shooting_precision(o->value());
    if (option_header *o = find_option("phl_occlusion"))
        set_occlusion_switch(o->on());
    if (option_header *o = find_option("phl_rescrv"))
        set_resolution_curve(o->value());
    if (option_header *o = find_option("phl_cell_factor"))
        set_cell_factor(o->value());
    reset_memory_counters();
    phl_temp_allocator = new temp_allocator;

    int ok = 1;
    outcome frame(0);
    error_begin();
    api_bb_begin(1);
    {
        outcome &result = frame;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
        OBRIExceptionCheck("API");
        if (engine) {
            if (results == nullptr)
                results = new ENTITY_LIST;
            ok = engine(entities, eye, target, perspective, *results);
            if (ok && result.ok())
                update_from_bb();
        } else {
            ok = run_the_stages(entities, eye, target, perspective, results, result);
        }
        EXCEPTION_CATCH(false)
        result = outcome(error_no);
        EXCEPTION_END_NO_RESIGNAL
    }
    }
    api_bb_end(frame, 1);
    error_end();

    drop_lines_of_sight();
    delete_list_of_hedges();
    delete_list_of_sedges();
    delete_list_of_nodes();
    delete_list_of_hfaces();
    delete_list_of_sfaces();
    delete_list_of_sloops();
    delete_list_of_cosedges();
    delete phl_temp_allocator;
    phl_temp_allocator = nullptr;
    if (current_memory() != 0)
        obri_printf(" %d bytes of memory are not deleted \n", (int)current_memory());
    // An error raised inside and caught here goes on as itself; a stage that only stopped is
    // a failure of the computation.
    if (!frame.ok())
        return frame;
    return outcome(ok ? 0 : stage_error != 0 ? stage_error : PHL_COMPUTE_FAILED);
}
