#pragma once
// rwlink: the RenderWare display driver. Its binding to the library, the clump builder and its
// script writer, the sketch of entities into clumps with the clump-level operations, and the
// small solids drawn straight into clumps.

#include "rwlink/rw_draw/rw_draw.h"
#include "rwlink/rw_intf/rw_interface.h"
#include "rwlink/rw_lib/rw_library_ops.h"
#include "rwlink/rw_sketch/rw_sketch.h"
#include "rwlink/rw_utl/rw_utils.h"
