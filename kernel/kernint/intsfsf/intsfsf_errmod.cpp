/*
 * Defines the message table of the surface intersection code and the module object built on it,
 * through which the error macros obtain their codes.
 */
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"

namespace {
// The position of an entry is the number its macro passes to message_code, so NO_INT_POINT, the
// sixth entry, is 5. Inserting or moving an entry means renumbering the macros; the null pair
// stays last.
message_list const intsfsf_messages[] = {
    {"BAD_ORDER", "start and end points reversed on curve"},
    {"BAD_TAN_DIR", "cannot find two limiting directions at a tangency"},
    {"CROSS_NOT_TAN", "crossing point found when tangency expected"},
    {"INCONS_INT_PTS", "inconsistent numbers of silhouette ints"},
    {"NO_GEN_INT", "no generator/cone intersection when expected"},
    {"NO_INT_POINT", "cannot find intermediate intersection point"},
    {"NO_SHOULDER", "cannot find shoulder point for conic"},
    {"PARTIAL_COINCIDENCE", "partial coincidence not implemented yet"},
    {"TOO_MANY_INTS", "two intersections when one or none expected"},
    {"MISSING_NEIGHBOR_ELEMENT", "can't find adjacent element when intersection segment on element edge"},
    {"MESH_HUSK_NOT_LINKED", "all mesh intersectors are provided in the optional mesh husk"},
    {"SEGMENT_REVISITED", "compcurv intersection segment processed twice"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_intsfsf_errmod("kernel/kernint/intsfsf", intsfsf_messages);
