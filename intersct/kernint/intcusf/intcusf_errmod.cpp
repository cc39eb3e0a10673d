/*
 * Supplies the message table, ended by a null pair, that NO_CURVE_BOUNDS indexes at 0.
 */
#include "intersct/kernint/intcusf/intcusf_errmod.h"

namespace {
message_list const intcusf_messages[] = {
    {"NO_CURVE_BOUNDS", "intcusf with no curve bounds"},
    {nullptr, nullptr},
};
}  // namespace

message_module intersct_intcusf_errmod("intersct/kernint/intcusf", intcusf_messages);
