#pragma once
// The message module "intersct/kernbody/massprop" of the mass-property family (numbers
// computed when used) and its debug module "massprop": 10 the start and raw result of a body,
// 20 the Simpson progress, 30 tolerances, per-face set-up and per-coedge results, 40 every
// integrand point.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module intersct_massprop_errmod;
#define CANNOT_DO_SURFACE intersct_massprop_errmod.message_code(0)
#define DIAG_FAILED intersct_massprop_errmod.message_code(1)
#define DIAG_NEG intersct_massprop_errmod.message_code(2)
#define BAD_ORIGINS intersct_massprop_errmod.message_code(3)
#define TINY_VOLUME intersct_massprop_errmod.message_code(4)
#define MASS_UNDEF_FACE_GEOM intersct_massprop_errmod.message_code(5)
#define MASS_UNDEF_COEDGE_GEOM intersct_massprop_errmod.message_code(6)
#define MASS_UNKNOWN_GEOM intersct_massprop_errmod.message_code(7)
#define MASS_BAD_ISO_VERTEX intersct_massprop_errmod.message_code(8)
// Raised by body_mass_pr before it integrates, when the box's estimate of a moment it is asked
// for exceeds the largest double.
#define MASS_LARGE_MOMENTS intersct_massprop_errmod.message_code(9)

extern module_debug massprop_module_header;
