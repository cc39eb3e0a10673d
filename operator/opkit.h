#pragma once
// Everything the operators library exports.

#include "operator/comment_attr.h"
#include "operator/operator_debug.h"
#include "operator/wire_area.h"
#include "operator/seam_split.h"
#include "operator/blend_local.h"
#include "operator/operator_life.h"
