#pragma once
// The message module of the geometry directory, "kernel/kerndata/geometry" (numbers computed
// when used), raised by the edge and coedge enquiries and by the boxes of faces; and the debug
// module "geometry", which the query code of the higher libraries reads.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_geometry_errmod;
#define NULL_FACE_DERIV kernel_geometry_errmod.message_code(0)
#define NULL_SURFACE_DERIV kernel_geometry_errmod.message_code(1)
// Named apart from the api module's NULL_VERTEX, which is another message.
#define GEOMETRY_NULL_VERTEX kernel_geometry_errmod.message_code(2)
#define NULL_SURFACE_GEOM kernel_geometry_errmod.message_code(3)

extern module_debug geometry_module_header;
