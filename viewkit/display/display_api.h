#pragma once
// The display functions in the api frame.

#include "kernel/kernapi/api/outcome.h"
#include "viewkit/color/rgb_color.h"

class ENTITY;

outcome api_gi_get_entity_rgb(ENTITY *entity, rgb_color &color);
