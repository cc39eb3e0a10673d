// Commands of the face-removal library: linked and started with the others; it has no commands
// of its own.

#include "facedrop/facedrop.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const facedrop_library("facedrop", initialize_face_removal, terminate_face_removal);
}  // namespace
