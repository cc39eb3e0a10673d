// Commands of the local-operation library: linked and started with the others; it has no
// commands of its own.

#include "facemover/facemover.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const facemover_library("facemover", initialize_local_ops, terminate_local_ops);
}  // namespace
