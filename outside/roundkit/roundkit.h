#pragma once
// The blending library: its start and stop, the blend attributes, constant-radius rounds of
// straight edges between planar faces, and the re-blending of such rounds after a local
// operation.

#include "outside/roundkit/blend_attribs.h"
#include "outside/roundkit/blend_edit.h"
#include "outside/roundkit/blending_errmod.h"
#include "outside/roundkit/blending_life.h"
#include "outside/roundkit/fix_blends.h"
