#pragma once
// The render entities' message modules, both "renderkit/entities": the material warnings of a
// restore, and the warning of a shader added again with other argument types.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module renderkit_entities_errmod;
#define UNKNOWN_COLOR_MATERIAL renderkit_entities_errmod.message_code(0)
#define UNKNOWN_REFLECTANCE_MATERIAL renderkit_entities_errmod.message_code(1)
#define UNKNOWN_DISPLACEMENT_MATERIAL renderkit_entities_errmod.message_code(2)
#define UNKNOWN_TRANSPARENCY_MATERIAL renderkit_entities_errmod.message_code(3)

extern message_module renderkit_rh_ent_errmod;
#define RH_SHADER_ARG_MISMATCH renderkit_rh_ent_errmod.message_code(0)
