#pragma once
// The message module "intersct/kerndata/raytest" of the ray tests (numbers computed when
// used). The containment and picking code raise its messages; the ray tests themselves record
// only UNKNOWN_CURVE, as a warning.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module intersct_raytest_errmod;
#define EDGE_NOT_FOUND intersct_raytest_errmod.message_code(0)
#define RAYTEST_NO_HIT intersct_raytest_errmod.message_code(1)
#define SPLINE_EDGE intersct_raytest_errmod.message_code(2)
#define UNKNOWN_CURVE intersct_raytest_errmod.message_code(3)
#define UNKNOWN_SURF intersct_raytest_errmod.message_code(4)
#define WRONG_ENTITY_TYPE intersct_raytest_errmod.message_code(5)
