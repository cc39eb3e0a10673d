/*
 * Names the error codes of this module as macros, each asking the one module object for the code
 * at a fixed index.
 */
#pragma once
// The message module of the geometry husk, "kernel/geomhusk" (numbers computed when used,
// through the module). Applications raise the identifiers the system itself never does.

#include "kernel/kernutil/errorsys/errmsg.h"

// Defined beside the message table, whose rows the indices below must follow.
extern message_module kernel_geomhusk_errmod;
// Each use is a call on the module, not a constant, so these names cannot serve as case labels or
// array sizes. The index is the row of the message table, counted from 0; a change here needs the
// same change there.
#define ZERO_PLANE kernel_geomhusk_errmod.message_code(0)
#define PLANE_NORMAL_ZERO kernel_geomhusk_errmod.message_code(1)
#define NOT_A_CURVE kernel_geomhusk_errmod.message_code(2)
#define NOT_A_LINE kernel_geomhusk_errmod.message_code(3)
#define NOT_AN_ELLIPSE kernel_geomhusk_errmod.message_code(4)
#define NOT_TOP_LEVEL kernel_geomhusk_errmod.message_code(5)
#define NO_TRIM_ITEM kernel_geomhusk_errmod.message_code(6)
#define NO_INTERSECTIONS kernel_geomhusk_errmod.message_code(7)
#define NOT_VALID_ENTITY kernel_geomhusk_errmod.message_code(8)
#define COLLINEAR_POINTS kernel_geomhusk_errmod.message_code(9)
#define COINCIDENT_POINTS kernel_geomhusk_errmod.message_code(10)
#define INSUFFICIENT_DATA kernel_geomhusk_errmod.message_code(11)
#define NO_SOLUTION_FOUND kernel_geomhusk_errmod.message_code(12)
#define NOT_SOLID_EDGE kernel_geomhusk_errmod.message_code(13)
#define NOT_PLANAR kernel_geomhusk_errmod.message_code(14)
#define BAD_TORUS_RADII kernel_geomhusk_errmod.message_code(15)
#define NOT_ON_CURVE kernel_geomhusk_errmod.message_code(16)
#define ZERO_LENGTH_EDGE kernel_geomhusk_errmod.message_code(17)
#define ZERO_LENGTH_AXIS kernel_geomhusk_errmod.message_code(18)
#define FACES_SWEPT_AS_SOL kernel_geomhusk_errmod.message_code(19)
// Index 20 is the last row before the closing null pair; a further identifier takes 21 and a new
// row in that place.
#define INSUFFICIENT_SPLGRID_DATA kernel_geomhusk_errmod.message_code(20)
