#pragma once
// Everything renderkit exports.

#include "renderkit/entities/basic_values.h"
#include "renderkit/entities/rh_ent_errmod.h"
#include "renderkit/entities/shader_database.h"
#include "renderkit/intrface/rbase_callback.h"
#include "renderkit/intrface/render_start.h"
#include "renderkit/intrface/render_values.h"
#include "renderkit/intrface/rh_errors.h"
