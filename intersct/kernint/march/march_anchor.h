#pragma once
// The anchor of the marching units that register at load (options, globals).
void surf_func_anchor();
void march_options_anchor();
