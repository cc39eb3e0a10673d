#pragma once
// The message module of the faceter, "outside/tesskit" (numbers computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module outside_tesskit_errmod;
#define TESS_NO_EDGE_GEOMETRY outside_tesskit_errmod.message_code(0)
#define TESS_BAD_EDGE_RANGE outside_tesskit_errmod.message_code(1)
#define TESS_BAD_MESH outside_tesskit_errmod.message_code(2)
#define TESS_MESH_TOO_BIG outside_tesskit_errmod.message_code(3)
#define TESS_FACE_NOT_CLOSED outside_tesskit_errmod.message_code(4)
// Not raised by the faceter: the number a caller reports for a face on a surface the faceter
// takes whose layout gave no mesh.
#define TESS_NO_MESH outside_tesskit_errmod.message_code(5)
