/*
 * Hands a vertex blend surface to a replaceable patch maker and returns the patches it makes.
 */
#include "kernel/kernapi/api/api_vbl_surfaces.h"

#include <string.h>
#include <utility>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerngeom/splsur/spline.h"

namespace {

// constinit fixes the null at compile time, so a maker set by another file's initializer at load
// is not overwritten later by this variable's own initialization.
constinit vbl_output_surfaces_function output_surfaces = nullptr;

// The surface type of splines.
int const spline_surface_type = 10;

}  // namespace

vbl_output_surfaces_function set_vbl_output_surfaces_function(vbl_output_surfaces_function f) {
    return std::exchange(output_surfaces, f);
}

outcome api_make_VBL_output_surfaces(surface const *surf, double &tol1, double &tol2, bs3_surf_def **&patches,
                                     int &count) {
    // Before the frame, whose first interrupt poll may raise.
    patches = nullptr;
    count = 0;
    API_BEGIN
        if (surf && surf->type() == spline_surface_type &&
            strcmp(surf->type_name(), "vertexblendsur-spline") == 0) {
            // The cast relies on the type number tested just above, which marks the surface as a
            // spline.
            spl_sur const *definition = static_cast<spline const *>(surf)->get_spl_sur();
            if (definition && output_surfaces)
                patches = output_surfaces(definition, count, tol1, tol2);
        }
    API_END
    return result;
}
