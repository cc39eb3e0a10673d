#pragma once
// rwlink: the RenderWare display driver. Its binding to the library, the clump builder and its
// script writer, the sketch of entities into clumps with the clump-level operations, and the
// small solids drawn straight into clumps; lights, figures, the rendering context and the
// driver's start-up.

#include "rwlink/rw_context/rw_context.h"
#include "rwlink/rw_context/rw_figure.h"
#include "rwlink/rw_draw/rw_draw.h"
#include "rwlink/rw_init/rw_init.h"
#include "rwlink/rw_intf/rw_interface.h"
#include "rwlink/rw_lib/rw_library_ops.h"
#include "rwlink/rw_light/rw_light.h"
#include "rwlink/rw_sketch/rw_sketch.h"
#include "rwlink/rw_utl/rw_utils.h"
