#pragma once
// The tables of built-in shaders, filled on the first start of the library and kept filled for
// the rest of the process.

// 1 when the tables are filled (they are filled once).
int rh_initialise_shader_table();
