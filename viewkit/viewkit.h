#pragma once
// viewkit: views of the model with their cameras, drivers and colours, and the drivers that
// measure or write picture files.

#include "viewkit/camera/camera_entity.h"
#include "viewkit/camera/obri_camera.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/color/rgb_color.h"
#include "viewkit/display/gi_entity_handler.h"
#include "viewkit/drivers/driver_extrema.h"
#include "viewkit/drivers/driver_ileaf.h"
#include "viewkit/drivers/driver_pnm.h"
#include "viewkit/drivers/driver_ps.h"
#include "viewkit/drivers/driver_targa.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_callback.h"
#include "viewkit/view/view_context.h"
#include "viewkit/view/view_hooks.h"
#include "viewkit/view/view_matrices.h"
#include "viewkit/view/viewport_manager.h"
