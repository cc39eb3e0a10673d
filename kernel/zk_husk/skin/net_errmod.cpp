/*
 * Gives the message codes that the header's macros take from kernel_net_errmod their names and
 * texts.
 */
#include "kernel/zk_husk/skin/net_errmod.h"

namespace {
// The place in the table is the code: BAD_UV_NET_DIR, message_code(7), is the eighth entry. The
// null pair ends the table.
message_list const net_messages[] = {
    {"BAD_UV_VALUE_NET", "Net Evaluator called with Bad UV values"},
    {"V_WIRE_MULTI_COEDGE", "Net V Wire contains more than one coedge"},
    {"U_WIRE_MULTI_COEDGE", "Net U Wire contains more than one coedge"},
    {"CRVS_DO_NOT_INT", "Net curves do not intersect within net surface tolerance"},
    {"V_WIRE_DEGENERATE", "Net V interior Wire is degenerate"},
    {"U_WIRE_DEGENERATE", "Net U interior Wire is degenerate"},
    {"CRVS_INT_CROSS", "Net curves intersections are not monotonic"},
    {"BAD_UV_NET_DIR", "Surface U and V are in the same or opposite direction."},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_net_errmod("kernel/zk_husk/net", net_messages);
