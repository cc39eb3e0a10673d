/*
 * Answers containment queries by settling the cheap cases here and handing the rest to the routine
 * registered for the surface's type. The three queries share one course: trace the question,
 * answer at once where geometry is missing, look up the routine, call it, and trace the answer on
 * the way out. They differ in what they try before the routine and in the reversed and multi-loop
 * arguments they give it. A static object also installs the surface-loop query as a kernel hook at
 * load.
 */
#include "intersct/kerndata/ptinface/point_in_face.h"

#include <memory>

#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "intersct/kerndata/ptinface/ptinface_errmod.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

bool tracing() { return ptinface_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

char const *answer_name(point_face_containment c) {
    return c == point_face_inside ? "inside" : c == point_face_unknown ? "unknown" : "outside";
}

void trace_query(char const *what, position const &point, char const *of, void const *entity) {
    if (!tracing())
        return;
    obri_fprintf(debug_file_ptr, "%s: point ", what);
    point.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, " %s ", of);
    debug_pointer(entity, debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

// Hands its argument back unchanged, so that a return statement can be wrapped in it.
point_face_containment traced_result(char const *what, point_face_containment c) {
    if (tracing())
        obri_fprintf(debug_file_ptr, "%s: result is %s\n", what, answer_name(c));
    return c;
}

// Does not return without a routine: sys_error raises, so callers use the result unchecked.
ptinface_function routine_for(surface const &surf) {
    ptinface_function fn = find_ptinface_function(surf);
    if (fn == nullptr)
        sys_error(UNKNOWN_SURFACE);
    return fn;
}

// The box enquiry takes a pointer where the queries here take a reference that may be NULL_REF.
transf const *as_pointer(transf const &tr) { return is_null_ref(tr) ? nullptr : &tr; }

enum shortcut_answer { shortcut_none, shortcut_inside, shortcut_outside };

// Beyond the loop's extent: outside a periphery, inside a hole; past a separation's extent
// along its direction, on the side the direction points from (inside) or to (outside).
// Strict comparisons, so a point level with the extent goes to the full test.
shortcut_answer beyond_extent(loop_type kind, double p, interval const &extent) {
    switch (kind) {
    case loop_periphery:
        return shortcut_outside;
    case loop_hole:
        return shortcut_inside;
    case loop_separation:
        // With an extent of 2 to 5, a p of 1 is inside, 7 is outside, and 5 is left to the
        // routine.
        if (p < extent)
            return shortcut_inside;
        if (extent < p)
            return shortcut_outside;
        return shortcut_none;
    default:
        return shortcut_none;
    }
}

shortcut_answer extent_shortcut(position const &point, LOOP *loop, FACE *face, transf const &tr,
                                loop_class_data const &data, par_pos const &guess) {
    // The bounds are in parameter space, so the point's parameters are taken on the surface as
    // placed by tr and reversed by the face's sense.
    if (data.parametric) {
        std::unique_ptr<surface> placed(face->geometry()->trans_surface(tr, face->sense()));
        if (!placed)
            return shortcut_none;
        par_pos const uv = placed->param(point, guess);
        placed.reset();
        // Being within the bounds settles nothing, as a loop need not fill its box.
        if (uv << data.par_bounds)
            return shortcut_none;
        // Only a separation uses the projections. Bounds of 0 to 4 in u with direction (1, 0) give
        // the extent 0 to 4, so u = 6 is outside.
        par_dir const d(data.direction.x(), data.direction.y());
        return beyond_extent(data.kind, uv % d, data.par_bounds % d);
    }
    box const extent = get_loop_box(loop) * tr;
    // A point off the box can still be level with it along a separation's direction; beyond_extent
    // then gives no shortcut.
    if (point << extent)
        return shortcut_none;
    return beyond_extent(data.kind, point % static_cast<vector const &>(data.direction), extent % data.direction);
}

// Solidcore boxes sphere and torus faces through this hook and relies on an inside answer to
// take an extreme point of the surface into the box. What was installed before is not kept.
struct point_in_loop_hand_over {
    point_in_loop_hand_over() { set_pt_srf_loop_cb(point_in_surface_loop); }
} const hand_over;

}  // namespace

// Empty on purpose: a reference to it makes the linker take this unit from a static library, and
// hand_over with it.
void ptinface_anchor() {}

point_face_containment point_in_face(position const &point, FACE *face, transf const &tr, par_pos const &guess) {
    trace_query("point_in_face", point, "face", face);
    if (face->loop() == nullptr)
        return traced_result("point_in_face", point_face_inside);
    // Without a surface there is no box either.
    SURFACE *geometry = face->geometry();
    if (geometry == nullptr)
        return traced_result("point_in_face", point_face_inside);
    if (!(point << get_face_box(face, as_pointer(tr))))
        return traced_result("point_in_face", point_face_outside);
    surface const &surf = geometry->equation();
    ptinface_function fn = routine_for(surf);
    // Starting at the face's first loop with multi-loop set makes the routine walk on through the
    // others. The surface goes in its own frame, with tr and the sense beside it for the routine
    // to apply.
    return traced_result("point_in_face", fn(point, guess, face->loop(), tr, face->sense() != 0, surf, 1));
}

point_face_containment point_in_surface_loop(position const &point, LOOP *loop, transf const &tr,
                                             surface const *surf, int multi_loop, par_pos const &guess) {
    trace_query("point_in_surface_loop", point, "loop", loop);
    if (surf == nullptr)
        return traced_result("point_in_surface_loop", point_face_inside);
    ptinface_function fn = routine_for(*surf);
    return traced_result("point_in_surface_loop", fn(point, guess, loop, tr, 0, *surf, multi_loop));
}

point_face_containment point_in_loop(position const &point, LOOP *loop, transf const &tr,
                                     loop_class_data const &data, par_pos const &guess) {
    trace_query("point_in_loop", point, "loop", loop);
    FACE *face = loop->face();
    if (face == nullptr || face->geometry() == nullptr)
        return traced_result("point_in_loop", point_face_inside);
    // The null test has to come first, since data may be NULL_REF and reading its kind would then
    // go through a null reference. An unknown kind has no shortcut either.
    if (!is_null_ref(data) && data.kind != loop_unknown) {
        shortcut_answer const s = extent_shortcut(point, loop, face, tr, data, guess);
        if (tracing())
            obri_fprintf(debug_file_ptr, "point_in_loop: shortcut %s\n",
                         s == shortcut_inside ? "inside" : s == shortcut_outside ? "outside" : "indeterminate");
        if (s == shortcut_inside)
            return traced_result("point_in_loop", point_face_inside);
        if (s == shortcut_outside)
            return traced_result("point_in_loop", point_face_outside);
    }
    surface const &surf = face->geometry()->equation();
    ptinface_function fn = routine_for(surf);
    // Multi-loop is off, so the face's other loops have no say and the answer can differ from
    // point_in_face's.
    return traced_result("point_in_loop", fn(point, guess, loop, tr, face->sense() != 0, surf, 0));
}
