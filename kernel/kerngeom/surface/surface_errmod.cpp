/*
 * Holds the message texts for surface errors and warnings and hands them to one message_module,
 * from which the header's macros obtain codes by row index.
 */
#include "kernel/kerngeom/surface/surface_errmod.h"

namespace {
// Row order must match the indices in surface_errmod.h: SINGULAR_PARAM is message_code(4), the
// fifth row, so a new row goes just before the closing null pair.
message_list const surface_messages[] = {
    {"BOUNDED_SURFACE", "save file version too early for bounded surface"},
    {"OLD_SAVE_REV", "reversed spline(s) saved as unreversed before Release 1.3"},
    {"SHEAR_SPHERE", "attempt to shear a sphere"},
    {"SHEAR_TORUS", "attempt to shear a torus"},
    {"SINGULAR_PARAM", "attempt to evaluate curvature at parametric singularity"},
    {"UNIMPLEMENTED_SURFACE", "unimplemented surface type read"},
    {"ZERO_PLANE_NORM", "attempt to evaluate a plane with zero normal"},
    {"ZERO_TORUS_NORM", "attempt to evaluate a torus with zero normal"},
    {"CHANGE_PLANE_U_DERIV", "WARNING: bad u parametrization vector on plane has been changed"},
    {"CHANGE_TORUS_UV_ORIGIN", "WARNING: bad uv origin vector on torus has been changed"},
    {"STRIPC_NO_PCURVE", "strip surface without parameter curve cannot be saved"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_surface_errmod("kernel/kerngeom/surface", surface_messages);
