#include "kernel/geomhusk/geomhusk_errmod.h"

namespace {
message_list const geomhusk_messages[] = {
    {"NOT_A_CURVE", "ENTITY cannot be converted to a BOUNDED_CURVE"},
    {"NOT_AN_ELLIPSE", "The ENTITY is not an ellipse"},
    {"NOT_TOP_LEVEL", "Cannot modify an ENTITY owned by another ENTITY"},
    {"NOT_VALID_ENTITY", "Not a valid ENTITY type for this operation"},
    {"COLLINEAR_POINTS", "Collinear points"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_geomhusk_errmod("kernel/geomhusk", geomhusk_messages);
