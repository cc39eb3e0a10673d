/*
 * Applies a face's sense to its surface, so that callers get a surface or normal already oriented
 * for the face and must not negate it again.
 */
#include "kernel/geomhusk/zk_face_geometry.h"

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/transf.h"

module_debug render_kwx_module_header("render_kwx");

surface *zk_wcs_surface(FACE *face, transf const &btrans) {
    if (face == nullptr)
        return nullptr;
    // Follows the null test because the trace reads the face's sense; it precedes the geometry
    // test, so a face without a surface is traced too.
    if (render_kwx_module_header.level >= DEBUG_DETAILS && debug_file_ptr) {
        obri_fprintf(debug_file_ptr, "zk_wcs_surface(face=%p, Btrans=%p)\n", (void const *)face,
                     is_null_ref(btrans) ? nullptr : (void const *)&btrans);
        obri_fprintf(debug_file_ptr, "face=%c\n", face->sense() ? 'T' : 'F');
    }
    SURFACE *geometry = face->geometry();
    if (geometry == nullptr)
        return nullptr;
    return geometry->trans_surface(btrans, face->sense());
}

unit_vector zk_get_face_normal(FACE *face, position const &p) {
    SURFACE *geometry = face ? face->geometry() : nullptr;
    // There is no error here: a caller that cannot rule out a face without geometry has to test
    // for the zero length.
    if (geometry == nullptr)
        return normalise(vector(0, 0, 0));
    unit_vector n = geometry->equation().point_normal(p);
    return face->sense() ? -n : n;
}
