#pragma once
// Starting and stopping the RenderWare driver, counted: the first start starts the libraries it
// rests on (the part manager among them), the last stop stops them. The library itself is
// opened and closed by the contexts. The api_rw_ functions build a clump for the caller and
// read or set the driver's process-wide defaults.

#include "kernel/kernapi/api/outcome.h"
#include "outside/renderware/rw_types.h"

class ENTITY;

// 1 when every library started (now or at the first start), else 0 from then on.
int initialize_renderware_rendering();
// 0 without a matching start.
int terminate_renderware_rendering();
outcome api_initialize_renderware_rendering();
outcome api_terminate_renderware_rendering();

// The clump is in no scene and is the caller's, with its entry array; null for an entity that
// gives no geometry.
outcome api_rw_create_clump_from_entity(ENTITY *entity, _clump *&clump);
outcome api_rw_get_default_reflection(double &ambient, double &diffuse, double &specular);
// Each value is kept only when in [0, 1].
outcome api_rw_set_default_reflection(double ambient, double diffuse, double specular);
outcome api_rw_get_default_opacity(double &opacity);
// Kept only when in [0, 1].
outcome api_rw_set_default_opacity(double opacity);
outcome api_rw_get_texture_dithering(int &on);
outcome api_rw_set_texture_dithering(int on);
outcome api_rw_get_texture_gamma_correction(int &on);
outcome api_rw_set_texture_gamma_correction(int on);
