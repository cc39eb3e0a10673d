#pragma once
// Single-precision values in save files (the surface parameters of mesh surface nodes).

// Through the active save file; nothing when none is active.
void write_float(float value);
// Through the active save file; 0 when none is active.
float read_float();
