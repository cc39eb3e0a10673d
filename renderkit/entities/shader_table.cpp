#include "renderkit/entities/shader_table.h"

// No built-in shader is defined yet: the tables start, and stay, empty.
int rh_initialise_shader_table() { return 1; }
