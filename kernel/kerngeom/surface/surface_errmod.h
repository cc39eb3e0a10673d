#pragma once
// The error module of the directory "kernel/kerngeom/surface" (numbers computed when used).

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_surface_errmod;
// The class of surfaces restricted to a range holds the plain name BOUNDED_SURFACE, so the
// warning of that identifier is reached by this macro.
#define BOUNDED_SURFACE_WARN kernel_surface_errmod.message_code(0)
#define OLD_SAVE_REV kernel_surface_errmod.message_code(1)
#define SHEAR_SPHERE kernel_surface_errmod.message_code(2)
#define SHEAR_TORUS kernel_surface_errmod.message_code(3)
#define SINGULAR_PARAM kernel_surface_errmod.message_code(4)
#define UNIMPLEMENTED_SURFACE kernel_surface_errmod.message_code(5)
#define ZERO_PLANE_NORM kernel_surface_errmod.message_code(6)
#define ZERO_TORUS_NORM kernel_surface_errmod.message_code(7)
#define CHANGE_PLANE_U_DERIV kernel_surface_errmod.message_code(8)
#define CHANGE_TORUS_UV_ORIGIN kernel_surface_errmod.message_code(9)
// A strip surface is written only with its parameter-space curve.
#define STRIPC_NO_PCURVE kernel_surface_errmod.message_code(10)
