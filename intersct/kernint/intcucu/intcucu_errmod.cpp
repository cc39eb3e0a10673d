/*
 * Supplies the message behind CURCUR_NOT_IMPL, which refers to it by its position 0 in the table.
 */
#include "intersct/kernint/intcucu/intcucu_errmod.h"

namespace {
message_list const intcucu_messages[] = {
    {"CURCUR_NOT_IMPL", "curve-curve intersection not implemented yet"},
    {nullptr, nullptr},
};
}  // namespace

message_module intersct_intcucu_errmod("intersct/kernint/intcucu", intcucu_messages);
