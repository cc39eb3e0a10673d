// The OpenGL driver, linked so that its options, its context type and its debug module are known
// to the program and it can be started like the other libraries.

#include "gllink/gllink.h"
#include "tools/obri/obri_command.h"

namespace {

obri_library const gllink_library("gllink", initialize_opengl_rendering, terminate_opengl_rendering);

}  // namespace
