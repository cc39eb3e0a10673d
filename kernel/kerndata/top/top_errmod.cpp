/*
 * Supplies the texts of the topology save warnings and binds them to the message module through
 * which the header's macros get their codes.
 */
#include "kernel/kerndata/top/top_errmod.h"

namespace {
// Row order must match the indices in the header's macros: OLD_MULTI_LUMP is message_code(3), so
// it stays fourth. A new row goes before the null pair, with a macro for its index.
message_list const top_messages[] = {
    {"OLD_DOUBLE_SIDE", "pre-R1.5 faces all single-sided: double-sided information lost"},
    {"OLD_EDGE_PARAM", "pre_R1.1 curve parametrisation different: edge parameters may be wrong"},
    {"OLD_INSIDE_WIRE", "pre-R1.7 wires were not classified inside/outside: inside lost"},
    {"OLD_MULTI_LUMP", "pre-R1.1 Obri cannot handle multiple lumps; first one only saved"},
    {"OLD_SHELL_WIRE", "pre-R1.7 wires do not belong to shells: connectivity lost"},
    {nullptr, nullptr},
};
}  // namespace

// Stays outside the unnamed namespace, since the header's macros name this object from other
// source files.
message_module kernel_top_errmod("kernel/kerndata/top", top_messages);
