/*
 * Defines the error texts of the mass calculations and the debug module whose level switches their
 * trace output on.
 */
#include "intersct/kernbody/massprop/massprop_errmod.h"

namespace {
// The header's codes are positions in this table, TINY_VOLUME being row 4, so a row inserted or
// moved shifts the codes after it. A new row goes just before the null pair, with a matching
// define.
message_list const massprop_messages[] = {
    {"CANNOT_DO_SURFACE", "surface unsuitable for current mass property code"},
    {"DIAG_FAILED", "diagonalisation of inertial tensor not completed"},
    {"DIAG_NEG", "one or more diagonal terms not positive"},
    {"BAD_ORIGINS", "attempt to sum mass properties with differing origins"},
    {"TINY_VOLUME", "volume too small to calculate first and second moments"},
    {"UNDEF_FACE_GEOM", "face has undefined geometry"},
    {"UNDEF_COEDGE_GEOM", "parametric face has coedge with undefined geometry"},
    {"UNKNOWN_GEOM", "face has an unrecognised geometry type"},
    {"BAD_ISO_VERTEX", "coedge on isolated vertex has partner"},
    {"LARGE_MOMENTS", "body too large for the moments asked to fit a double"},
    {nullptr, nullptr},
};
}  // namespace

message_module intersct_massprop_errmod("intersct/kernbody/massprop", massprop_messages);

module_debug massprop_module_header("massprop");
