#pragma once
// Everything renderkit exports.

#include "renderkit/entities/attrib_render.h"
#include "renderkit/entities/basic_values.h"
#include "renderkit/entities/material_shortcuts.h"
#include "renderkit/entities/rh_debug.h"
#include "renderkit/entities/rh_ent_errmod.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/entities/rh_env_desc.h"
#include "renderkit/entities/rh_operations.h"
#include "renderkit/entities/rh_readers.h"
#include "renderkit/entities/rh_scene.h"
#include "renderkit/entities/shader_database.h"
#include "renderkit/intrface/rbase_callback.h"
#include "renderkit/intrface/render_start.h"
#include "renderkit/intrface/render_values.h"
#include "renderkit/intrface/rh_errors.h"
