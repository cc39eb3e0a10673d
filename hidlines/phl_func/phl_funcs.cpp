/*
 * Runs the hidden-line engine for an application and keeps its results on the bodies under a view
 * token, so that they can be fetched or removed later. The api functions open a frame, check their
 * input and hand the work to Phl_Funcs, whose methods share no state of their own. Compute stores
 * copies of the result edges in ATTRIB_PHL_VW attributes, Retrieve copies them out again, and
 * Clean loses the attributes with their cameras. The engine settings go through two small helpers
 * that supply the same frame for each setter and getter.
 */
#include "hidlines/phl_func/phl_funcs.h"

#include <math.h>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_func/phl_entities.h"
#include "hidlines/phl_func/phl_errmod.h"
#include "hidlines/phl_func/phl_utils.h"
#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Start and stop must be given this same object, which identifies the library as one user of the
// intersectors.
constinit crossings_user_start use = {};

void check_entities(ENTITY_LIST const &entities) {
    if (!api_check_on())
        return;
    for (int i = 0; i < entities.count(); ++i)
        if (entities[i] != LIST_ENTRY_DELETED)
            check_entity(entities[i]);
}

// The view squares its distances (from the eye and the target to each other and to the model):
// past this they overflow a double.
constexpr double farthest_view_point = 1e154;

// Nested hypot avoids squaring the components directly: a component of 1e200 would overflow when
// squared, but here it comes back as a usable length.
double length_of(vector const &v) { return hypot(v.x(), hypot(v.y(), v.z())); }

// An eye or target that the computation cannot hold is refused, not left to fault in it.
void check_camera(position const &eye, position const &target) {
    vector const e(eye.x(), eye.y(), eye.z()), t(target.x(), target.y(), target.z());
    // This must come before the length test, because a NaN compares false with the limit and would
    // pass it.
    for (double c : {eye.x(), eye.y(), eye.z(), target.x(), target.y(), target.z()})
        if (!std::isfinite(c))
            sys_error(VALUE_OUT_RANGE);
    // The separation needs its own test: an eye at x = 1e154 and a target at x = -1e154 each pass
    // alone, but they lie 2e154 apart, and the square of that, 4e308, is beyond a double.
    if (length_of(e) > farthest_view_point || length_of(t) > farthest_view_point ||
        length_of(e - t) > farthest_view_point)
        sys_error(VALUE_OUT_RANGE);
}

// Turns the list's mark for a deleted entry into null, so that callers have a single case to test.
ENTITY *live_entry(ENTITY_LIST const &list, int i) {
    ENTITY *e = list[i];
    return e == LIST_ENTRY_DELETED ? nullptr : e;
}

// The return value is 0 whatever happens, so this hook never asks for a stop through its result;
// an interruption has to come out of the check itself.
int poll_interrupt() {
    OBRIExceptionCheck("api_phl_compute");
    return 0;
}

// The full frames of the settings, traced as the api_ function that asks: a positive value
// checked and set, and a value shown.
outcome set_positive(char const *name, double value, char const *what, int (*set)(double)) {
    API_BEGIN_AS(name)
        if (api_check_on())
            check_pos_value(value, what, resabs);
        set(value);
    API_END_AS(name)
    return result;
}

// T is deduced from both the variable and the getter, so their types must match exactly, as int
// does for the occlusion switch.
template <class T>
outcome shown(char const *name, T &value, T (*get)()) {
    API_BEGIN_AS(name)
        value = get();
    API_END_AS(name)
    return result;
}

}  // namespace

int initialize_precise_hidden_line() { return start_crossings_user(use); }

int terminate_precise_hidden_line() { return stop_crossings_user(use); }

outcome api_initialize_precise_hidden_line() {
    API_BEGIN
        result = api_result(initialize_precise_hidden_line());
    API_END
    return result;
}

outcome api_terminate_precise_hidden_line() {
    API_BEGIN
        result = api_result(terminate_precise_hidden_line());
    API_END
    return result;
}

outcome Phl_Funcs::Compute(ENTITY_LIST const &entities, int view, position const &eye, position const &target,
                           int perspective, ENTITY_LIST &results) {
    // The engine allocates this list and Compute deletes it on each path where it was set.
    ENTITY_LIST *found = nullptr;
    outcome engine = Compute_Hidden_Lines(entities, eye, target, perspective, found);
    if (!engine.ok()) {
        // A failed run may still have left entities in the list. Nobody else has received them
        // yet, so they are lost here before the list goes.
        if (found) {
            for (int i = 0; i < found->count(); ++i)
                if (ENTITY *e = live_entry(*found, i))
                    e->lose();
            delete found;
        }
        return engine;
    }
    // No list from a successful engine means no results, which is not an error.
    if (found == nullptr)
        return outcome(0);
    for (int i = 0; i < found->count(); ++i)
        results.add(live_entry(*found, i));
    if (view != 0) {
        BODY *previous = nullptr;
        ATTRIB_PHL_VW *stored = nullptr;
        for (int i = 0; i < found->count(); ++i) {
            ENTITY *e = live_entry(*found, i);
            // Results of other kinds still reach the caller through the list above but are not
            // stored under the view.
            if (!is_PHL_EDGE(e))
                continue;
            auto *result_edge = static_cast<PHL_EDGE *>(e);
            BODY *body = result_edge->body();
            if (body == nullptr)
                body = result_edge->face() ? Phl_Utils::BodyOfEntity((ENTITY *)result_edge->face())
                                           : Phl_Utils::BodyOfEdge(result_edge->edge());
            // A free face's results have no body to be stored on.
            if (body == nullptr)
                continue;
            // The original now belongs to the caller's results, so the body gets a copy with a
            // life of its own.
            auto *copy = new PHL_EDGE(*result_edge);
            // The attribute is looked up only when the body changes. For edges on bodies A, A, B,
            // A the lookup runs at the first, third and fourth edge; the second reuses what the
            // first found or made.
            if (body != previous)
                stored = ATTRIB_PHL_VW::attrib(body, view);
            previous = body;
            if (stored)
                stored->add_edge(copy);
            else
                stored = new ATTRIB_PHL_VW(body, new PHL_CAMERA(eye, target, perspective), copy, view);
        }
    }
    // Only the container is deleted; its entities live on in the caller's results.
    delete found;
    return outcome(0);
}

// Both walks run backwards, which restores the order of the entities but reverses each stored
// chain: A with a1, a2 and B with b1, b2 fill work as b1, b2, a1, a2, and results receives a2, a1,
// b2, b1. The outputs are written only after the last camera is compared, so a mismatch leaves
// them as they came in.
outcome Phl_Funcs::Retrieve(ENTITY_LIST const &entities, int view, ENTITY_LIST &results, PHL_CAMERA *&camera) {
    PHL_CAMERA *first = nullptr;
    ENTITY_LIST work;
    for (int i = entities.count() - 1; i >= 0; --i) {
        ATTRIB_PHL_VW *stored = ATTRIB_PHL_VW::attrib(live_entry(entities, i), view);
        if (stored == nullptr)
            continue;
        PHL_CAMERA const *c = stored->camera();
        if (c == nullptr)  // only a damaged file has a view without a camera
            sys_error(PHL_CAMERA_MISMATCH);
        // The camera copied is that of the last entity in the list that has this view; the others
        // must equal it, since one camera is returned for all.
        if (first == nullptr)
            first = new PHL_CAMERA(c->eyepos(), c->target(), c->perspective());
        else if (*c != *first)
            sys_error(PHL_CAMERA_MISMATCH);
        for (PHL_EDGE *e = stored->edge_list(); e; e = e->next())
            work.add(new PHL_EDGE(*e));
    }
    for (int i = work.count() - 1; i >= 0; --i)
        results.add(work[i]);
    camera = first;
    return outcome(0);
}

void Phl_Funcs::Clean(ENTITY_LIST const &entities, int view) {
    ENTITY_LIST cameras;
    for (int i = entities.count() - 1; i >= 0; --i) {
        ATTRIB_PHL_VW *stored = ATTRIB_PHL_VW::attrib(live_entry(entities, i), view);
        if (stored == nullptr)
            continue;
        // The camera is fetched while its attribute still exists and lost in a second pass, once
        // the attributes found here are gone.
        cameras.add(stored->camera());
        stored->clean();
        stored->lose();
    }
    for (int i = cameras.count() - 1; i >= 0; --i)
        cameras[i]->lose();
}

void Phl_Funcs::SetOcclusion(int on) { set_occlusion_switch(on); }

int Phl_Funcs::ShowOcclusion() { return get_occlusion_switch() ? 1 : 0; }

outcome api_phl_compute(ENTITY_LIST const &entities, int view, position const &eye, position const &target,
                        int perspective, ENTITY_LIST &results) {
    API_BEGIN
        check_entities(entities);
        // Unlike the entity check, this one runs even when api checking is switched off.
        check_camera(eye, target);
        // The hook is cleared after the frame closes, not inside it, so an error that the frame
        // catches still reaches the line that removes it.
        set_phl_interrupted(poll_interrupt);
        result = Phl_Funcs::Compute(entities, view, eye, target, perspective, results);
    API_END
    set_phl_interrupted(nullptr);
    return result;
}

outcome api_phl_retrieve(ENTITY_LIST const &entities, int view, ENTITY_LIST &results, PHL_CAMERA *&camera) {
    API_BEGIN
        check_entities(entities);
        result = Phl_Funcs::Retrieve(entities, view, results, camera);
    API_END
    return result;
}

outcome api_phl_clean(ENTITY_LIST const &entities, int view) {
    API_BEGIN
        check_entities(entities);
        Phl_Funcs::Clean(entities, view);
    API_END
    return result;
}

outcome api_phl_set_cell_factor(double f) { return set_positive(__func__, f, "cell factor", set_cell_factor); }

outcome api_phl_show_cell_factor(double &f) { return shown(__func__, f, get_cell_factor); }

outcome api_phl_set_curve_resolution(double r) {
    return set_positive(__func__, r, "curve resolution", set_resolution_curve);
}

outcome api_phl_show_curve_resolution(double &r) { return shown(__func__, r, get_resolution_curve); }

outcome api_phl_set_shooting(double p) {
    return set_positive(__func__, p, "shooting precision", set_shooting_precision);
}

outcome api_phl_show_shooting(double &p) { return shown(__func__, p, get_shooting_precision); }

outcome api_phl_set_occlusion(int on) {
    API_BEGIN
        Phl_Funcs::SetOcclusion(on);
    API_END
    return result;
}

outcome api_phl_show_occlusion(int &on) { return shown(__func__, on, Phl_Funcs::ShowOcclusion); }

outcome api_phl_set_smooth_angle(double angle) {
    API_NOP_BEGIN
        set_smooth_angle(angle);
    API_NOP_END
    return result;
}
