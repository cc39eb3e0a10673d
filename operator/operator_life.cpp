#include "operator/operator_life.h"

#include "intersct/interface/intersectors.h"
#include "intersct/kerndata/bodycheck/body_check.h"
#include "intersct/kerndata/makeint/coedge_walk.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kernapi/api/api_check.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/list/entity_list.h"
#include "offset/zk_husk/cur_off/offsetting_life.h"
#include "operator/blend_local.h"
#include "operator/comment_attr.h"
#include "operator/wire_area.h"
#include "outside/boolkit/booleans_life.h"
#include "outside/boolkit/spline_convert.h"
#include "outside/buildkit/constructors_life.h"
#include "outside/buildkit/edge_spline.h"
#include "outside/nurbkit/spline_life.h"
#include "outside/patchkit/covering_life.h"
#include "outside/pathkit/sweeping_life.h"
#include "outside/roundkit/blending_life.h"
#include "outside/topokit/euler_ops_life.h"

namespace {
constinit int use_count = 0;
// Begins at 1 because the starts are ANDed into it.
constinit int start_result = 1;
// Only the pointer is kept, so the caller's table must live until it is replaced or set to null.
constinit operators_dependencies const *stand_ins = nullptr;

using life_fn = int (*)();
constinit life_fn const real_starts[10] = {initialize_blending,    initialize_sweeping,     initialize_covering,
                                           initialize_offsetting,  initialize_booleans,     initialize_euler_ops,
                                           initialize_constructors, initialize_intersectors, initialize_kernel,
                                           initialize_spline};
constinit life_fn const real_stops[10] = {terminate_blending,    terminate_sweeping,     terminate_covering,
                                          terminate_offsetting,  terminate_booleans,     terminate_euler_ops,
                                          terminate_constructors, terminate_intersectors, terminate_kernel,
                                          terminate_spline};

// A null entry falls back to the real function, so a test can replace one start and leave the
// other nine.
int call_start(int i) { return stand_ins && stand_ins->start[i] ? stand_ins->start[i]() : real_starts[i](); }
int call_stop(int i) { return stand_ins && stand_ins->stop[i] ? stand_ins->stop[i]() : real_stops[i](); }
}  // namespace

void set_operators_dependencies(operators_dependencies const *deps) { stand_ins = deps; }

int operators_use_count() { return use_count; }

int initialize_operators() {
    // The count rises whatever the starts answer, so a call that returned 0 also needs its
    // terminate_operators.
    if (use_count++ != 0)
        return start_result;
    for (int i = 0; i < 10; ++i) {
        int const ok = call_start(i);
        // The call stands on its own line above: written inside the && it would be skipped after
        // the first failure.
        start_result = start_result && ok;
    }
    comment_attr_c_anchor();
    return start_result;
}

int terminate_operators() {
    if (use_count == 0)
        return 0;
    // After two starts the first stop takes the count from 2 to 1 and only answers 1; the second
    // takes it to 0 and runs the stops.
    if (--use_count > 0)
        return 1;
    int all = 1;
    for (int i = 0; i < 10; ++i) {
        int const ok = call_stop(i);
        all = all && ok;
    }
    return all;
}

outcome api_initialize_operators() {
    API_BEGIN
        result = api_result(initialize_operators());
    API_END
    return result;
}

outcome api_terminate_operators() {
    API_BEGIN
        result = api_result(terminate_operators());
    API_END
    return result;
}

outcome api_convert_to_spline(ENTITY *entity, ENTITY *&converted) {
    API_BEGIN
        if (api_check_on())
            check_entity(entity);
        result = outcome(convert_to_spline(entity, converted) == 1 ? 0 : API_FAILED);
    API_END
    return result;
}

outcome api_edge_to_spline(EDGE *edge, EDGE *&converted) {
    API_BEGIN
        result = edge_to_spline(edge, converted);
    API_END
    return result;
}

outcome api_wire_area(BODY *body, double &area) {
    API_TRIAL_BEGIN
        if (api_check_on())
            check_wire_body(body);
        area = wire_area(body);
    API_TRIAL_END
    return result;
}

outcome api_wire_area(WIRE *wire, double &area) {
    API_TRIAL_BEGIN
        if (api_check_on())
            check_wire(wire);
        area = wire_area(wire);
    API_TRIAL_END
    return result;
}

outcome api_local_manifold_blend(BODY *&body, EDGE *edge) {
    API_BEGIN
        if (api_check_on()) {
            check_body(body);
            check_edge(edge);
        }
        // The faces at the edge, checked afterwards for rule 1 only: the blend works on sheets
        // and double-sided faces.
        ENTITY_LIST around;
        // Gathered before the blend, because the walk needs the edge and the blend may do away
        // with it. A null edge leaves the list empty, and a coedge without a loop adds nothing.
        if (edge)
            for (partner_walk w(edge->coedge()); !w.done(); w.advance())
                if (LOOP *l = w.current()->loop())
                    around.add(l->face());
        int ok = local_manifold_blend(body, edge) == 1;
        // Runs only after a successful blend. A result that fails the check counts as a failed
        // blend, so the frame rolls it back as well.
        if (ok)
            ok = check_body_result(body, &around, 0, body_rule_topology).ok();
        result = api_result(ok);
    API_END
    return result;
}
