// Commands of the offsetting library: linked so that its registrations (error module, debug
// modules, option) are known to the program; its commands join when the wire offset lands.

#include "offset/spacer.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const spacer_library("spacer", initialize_offsetting, terminate_offsetting);
}  // namespace
