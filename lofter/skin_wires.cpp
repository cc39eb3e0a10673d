#include "lofter/skin_wires.h"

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

// The face through the stripe's section curves: the simplifier's, else a skin spline face.
FACE *stripe_face(int num_wires, curve **curves, double *knots, int arc_length, int minimize_twist, int simplify) {
    FACE *face = nullptr;
    if (simplify && zk_skin_simplify(num_wires, curves, face, minimize_twist) && face)
        return face;
    spline *surf = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        surf = new spline(new skin_spl_sur(arc_length, num_wires, curves, knots, nullptr, nullptr, nullptr));
        if (check_for_bad_surface_u_v(surf))
            sys_error(BAD_UV_SKIN_DIR);
        face = make_face_spline(*surf, *curves[0], *curves[num_wires - 1], NULL_REF, NULL_REF);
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
                stripe_check_sections(num_wires, curves);
                face = stripe_face(num_wires, curves, knots, arc_length, minimize_twist, simplify);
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
