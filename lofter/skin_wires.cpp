#include "lofter/skin_wires.h"

#include "intersct/kerndata/ptinface/point_in_face.h"
#include "kernel/geomhusk/del_entity.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerndata/top/wire_query.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "lofter/avg_knots.h"
#include "lofter/compatible.h"
#include "lofter/face_plane.h"
#include "lofter/skin_debug.h"
#include "lofter/skin_simplify.h"
#include "lofter/stripe_join.h"
#include "lofter/wire_utils.h"
#include "outside/buildkit/face_spline.h"
#include "outside/buildkit/reversal.h"

namespace {

// Each section found again on the sheet at its own level: the points of a section invert to
// one v, and v rises section by section (the first and the last of a ring, on one another at
// the seam where the sheet closes, are not asked). A
// section that lies on an earlier span of the sheet, not its neighbour's, is found on that pass
// for some of its points: the sheet meets itself there, and no parameter of a point tells its
// passes apart (the faces' edges, tests and measures would drop what lies between).
bool sections_keep_their_levels(surface const &surf, int n, curve *const *curves, int ring) {
    int const samples = 7;
    interval const vr = surf.param_range_v();
    double const along = vr.finite() && vr.length() > 0 ? vr.length() : 1.0;
    // Another pass lies a span away; an arc-length skin holds its sections to its fit only.
    double const same = 1e-3 * along;
    bool have_before = false;
    double before = 0.0;
    for (int j = ring ? 1 : 0; j < n - (ring ? 1 : 0); ++j) {
        curve const *k = curves[j];
        if (k == nullptr || k->type() == 3)
            continue;
        interval const r = k->param_range();
        double level = 0.0;
        for (int i = 0; i < samples; ++i) {
            position const P = k->eval_position(r.interpolate((i + 0.5) / samples));
            par_pos const uv = surf.param(P);
            // A point the inversion cannot place on the sheet tells nothing.
            if ((surf.eval_position(uv) - P).len() > resabs)
                continue;
            if (i == 0)
                level = uv.v;
            else if (fabs(uv.v - level) > same)
                return false;
        }
        if (have_before && !(level > before + same))
            return false;
        before = level;
        have_before = true;
    }
    return true;
}

// Every section between the first and the last in the simplifier's face: a surface that holds
// the first and the last section only (a cylinder from the first circle to the last, where the
// sections go up and come back down) would drop the others.
bool holds_the_sections(FACE *face, int n, curve *const *curves) {
    for (int j = 1; j + 1 < n; ++j) {
        curve const *k = curves[j];
        if (k == nullptr)
            continue;
        position const P = k->eval_position(k->param_range().mid_pt());
        if (point_in_face(P, face) == point_face_outside)
            return false;
    }
    return true;
}

// The face through the stripe's section curves: the simplifier's, else a skin spline face. The
// skin surface is made first either way, to see that the sheet keeps every section.
FACE *stripe_face(int num_wires, curve **curves, double *knots, int arc_length, int minimize_twist, int simplify,
                  int ring) {
    FACE *face = nullptr;
    spline *surf = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        surf = new spline(new skin_spl_sur(arc_length, num_wires, curves, knots, nullptr, nullptr, nullptr));
        // A surface whose u and v run together has no levels to ask.
        bool const bad_uv = check_for_bad_surface_u_v(surf) != 0;
        if (!bad_uv && !sections_keep_their_levels(*surf, num_wires, curves, ring))
            sys_error(SECTION_RETURNS);
        bool simplified = simplify && zk_skin_simplify(num_wires, curves, face, minimize_twist) && face;
        if (simplified && !holds_the_sections(face, num_wires, curves)) {
            del_entity(face);
            simplified = false;
        }
        if (!simplified) {
            face = nullptr;
            if (bad_uv)
                sys_error(BAD_UV_SKIN_DIR);
            face = make_face_spline(*surf, *curves[0], *curves[num_wires - 1], NULL_REF, NULL_REF);
        }
    EXCEPTION_CATCH(true)
        delete surf;
    EXCEPTION_END
    return face;
}

}  // namespace

int zk_skin_wires(int num_wires, BODY *const wires[], BODY *&body, int arc_length, int minimize_twist, int align,
                  int simplify) {
    body = nullptr;
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "Calling routine zk_skin_wires.\n");
    if (skin_tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "Input arguments are : \n");
        obri_fprintf(debug_file_ptr, "number of wires : %d\n", num_wires);
        obri_fprintf(debug_file_ptr, "Wires are : \n");
        for (int i = 0; i < num_wires; ++i) {
            obri_fprintf(debug_file_ptr, "\t");
            debug_pointer(wires[i], debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
    }
    BODY **copies = nullptr;
    double *knots = nullptr;
    BODY *made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (num_wires < 1 || wires == nullptr)
            sys_error(BAD_UV_VALUE);
        copies = new BODY *[num_wires]();
        zk_make_wires_compatible(num_wires, wires, copies, 0, minimize_twist, align);
        knots = new double[num_wires];
        zk_compute_avg_knots(num_wires, copies, knots);
        int const n = zk_no_coedges_in_wire(copies[0]);
        FACE *prev = nullptr, *first_face = nullptr;
        int first_start_collapsed = 0, prev_first_point = 0;
        for (int pos = 0; pos < n; ++pos) {
            int start_collapsed = 1, end_collapsed = 1, first_point = 0, last_point = 0;
            curve **curves = nullptr;
            FACE *face = nullptr;
            EXCEPTION_BEGIN
            EXCEPTION_TRY
                curves = new curve *[num_wires]();
                COEDGE *before = nullptr;
                for (int j = 0; j < num_wires; ++j) {
                    COEDGE *c = stripe_coedge_at(zk_wire_of_body(copies[j]), pos);
                    if (c == nullptr)
                        sys_error(BAD_UV_VALUE);
                    curves[j] = stripe_section_curve(copies[j], c, before, start_collapsed, end_collapsed);
                    before = c;
                    if (stripe_point_section(c)) {
                        first_point |= j == 0;
                        last_point |= j == num_wires - 1;
                    }
                    OBRIExceptionCheck("zk_skin_wires");
                }
                // A sheet closing on itself into a ring is a spline: the simplifier's surfaces
                // end at their first and last sections.
                int const ring = stripe_check_sections(num_wires, curves, 1);
                face = stripe_face(num_wires, curves, knots, arc_length, minimize_twist, simplify && !ring, ring);
            EXCEPTION_CATCH(true)
                if (curves)
                    for (int j = 0; j < num_wires; ++j)
                        delete curves[j];
                delete[] curves;
            EXCEPTION_END
            OBRIExceptionCheck("zk_skin_wires");
            if (face == nullptr)
                sys_error(BAD_UV_SKIN_DIR);
            if (prev == nullptr) {
                made = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
                first_face = face;
                first_start_collapsed = start_collapsed;
            } else if (!start_collapsed) {
                stripe_chain_face(prev, face);
                stripe_join_sides(stripe_start_side(face, end_collapsed, first_point || last_point),
                                  stripe_end_side(prev, prev_first_point), made);
            } else {
                stripe_chain_face(prev, face);
                COEDGE *ls = face->loop()->start();
                stripe_merge_vertex(ls, ls->previous(), ls->start(), prev->loop()->start()->end());
            }
            prev = face;
            prev_first_point = first_point;
        }
        int all_closed = 1;
        for (int j = 0; j < num_wires; ++j)
            if (!closed_wire(zk_wire_of_body(copies[j])))
                all_closed = 0;
        if (n > 1 && all_closed && prev && first_face) {
            COEDGE *last_ls = prev->loop()->start();
            COEDGE *first_ls = first_face->loop()->start();
            if (!first_start_collapsed)
                stripe_join_sides(stripe_end_side(prev, prev_first_point), first_ls->previous(), made);
            else
                stripe_merge_vertex(last_ls, last_ls->next(), last_ls->end(), first_ls->start());
        }
        for (int j = 0; j < num_wires; ++j) {
            if (copies[j])
                del_entity(copies[j]);
            copies[j] = nullptr;
        }
    EXCEPTION_CATCH(true)
        // The copies stay for the board to roll back after a failure; a sheet begun goes.
        delete[] copies;
        delete[] knots;
        if (error_no != 0 && made) {
            del_entity(made);
            made = nullptr;
        }
    EXCEPTION_END
    OBRIExceptionCheck("zk_skin_wires");
    body = made;
    if (body)
        zk_reverse_body(body);
    return 1;
}
