#pragma once
// The message module "intersct/kernbody/faceprop" of the area family (numbers computed when
// used) and its debug module "faceprop": 20 the Simpson progress, 30 the per-face requests,
// achieved accuracies and results, 40 every integrand point and the section moments.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module intersct_faceprop_errmod;
#define NO_AREA intersct_faceprop_errmod.message_code(0)
#define TINY_AREA intersct_faceprop_errmod.message_code(1)
#define AREA_UNDEF_FACE_GEOM intersct_faceprop_errmod.message_code(2)
#define AREA_UNDEF_EDGE_GEOM intersct_faceprop_errmod.message_code(3)
#define AREA_UNDEF_COEDGE_GEOM intersct_faceprop_errmod.message_code(4)
#define AREA_UNKNOWN_GEOM intersct_faceprop_errmod.message_code(5)
#define AREA_BAD_ISO_VERTEX intersct_faceprop_errmod.message_code(6)

extern module_debug faceprop_module_header;
