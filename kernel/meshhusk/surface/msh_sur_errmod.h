#pragma once
// The message module of the mesh surface directory, "kernel/meshhusk/surface".

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_meshsur_errmod;
#define LOOPING_FINDING_SEAM kernel_meshsur_errmod.message_code(0)
#define UNIMPLEMENTED_MSH_SUR kernel_meshsur_errmod.message_code(1)
#define POINT_IN_MESH_ERROR kernel_meshsur_errmod.message_code(2)
#define CANT_WRITE_MESH kernel_meshsur_errmod.message_code(3)
