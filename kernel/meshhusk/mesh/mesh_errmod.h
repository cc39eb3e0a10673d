#pragma once
// The message module of the mesh directory, "kernel/meshhusk/mesh" (numbers computed when
// used, through the module).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_meshhusk_mesh_errmod;
#define CANT_FIND_NEW_TRI kernel_meshhusk_mesh_errmod.message_code(0)
#define CURVE_REMESH_NOT_IMPL kernel_meshhusk_mesh_errmod.message_code(1)
#define UNKNOWN_ELEMENT kernel_meshhusk_mesh_errmod.message_code(2)
#define FREE_NODE_OFF_SIDE kernel_meshhusk_mesh_errmod.message_code(3)
#define MISSING_SURF_ATT kernel_meshhusk_mesh_errmod.message_code(4)
#define OFF_SIDE_AND_NODE kernel_meshhusk_mesh_errmod.message_code(5)
#define CANT_BUILD_ELEM_LOOP kernel_meshhusk_mesh_errmod.message_code(6)
#define LEFTOVER_STUFF_IN_REMESH kernel_meshhusk_mesh_errmod.message_code(7)
