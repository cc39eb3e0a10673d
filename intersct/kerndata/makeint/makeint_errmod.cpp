/*
 * Defines the message table and the two module objects behind the errors and traces of the
 * face-surface intersection; the header's macros turn a table position into an error number.
 */
#include "intersct/kerndata/makeint/makeint_errmod.h"

namespace {
// An entry's position is the index its macro passes to message_code, so a new message goes just
// before the closing null pair.
message_list const makeint_messages[] = {
    {"BODY_VERTEX_CRUMBLE", "coincident face_face_ints with different body vertices"},
    {"CONT_CRUMBLE", "inconsistent containments on coincident face_face_ints"},
    {"GRAZING_VERT_SMOOTH", "angle vertex measured as smooth"},
    {"MULTI_CALL", "call to int_loop_surf with non-null lists: calling function needs modification"},
    {"NO_AUX_INT", "no intersection with auxiliary surface"},
    {"TOLERANCE_CRUMBLE", "tolerance failure with coincident face_face_ints"},
    {"TOO_MANY_AUX_INTS", "more than one intersection with aux surface"},
    {"UNEXPECTED_TAN", "edge tangent to intersection curve but not to surface"},
    {"VERTEX_INT", "make_ff_int: no start intersection in next coedge"},
    {"FF_MERGE_FAILURE", "failure in face-face intersection merging algorithm"},
    {nullptr, nullptr},
};
}  // namespace

message_module intersct_makeint_errmod("intersct/kerndata/makeint", makeint_messages);

module_debug makeint_module_header("makeint");
