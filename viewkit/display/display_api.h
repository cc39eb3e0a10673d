#pragma once
// The display functions in the api frame. No argument is checked: a null entity or context
// reaches the operation, which does nothing. Colours come as indices into the eight fixed
// colours (_color) or as rgb_color (_rgb).

#include "kernel/kernapi/api/outcome.h"
#include "viewkit/color/rgb_color.h"

class ENTITY;
class RENDERING_MANAGER;
class rendering_context;
class view3d;

outcome api_gi_display_entity(ENTITY *entity, RENDERING_MANAGER *manager = nullptr);
outcome api_gi_display_entity(ENTITY *entity, rendering_context *context);
outcome api_gi_erase_entity(ENTITY *entity);
outcome api_gi_redisplay_entity(ENTITY *entity);
outcome api_gi_highlight_entity(ENTITY *entity, int on);
outcome api_gi_get_highlight(ENTITY *entity, int &on);
// Enquiries without a bulletin board; the result is 0 before the work.
outcome api_gi_is_displayed(ENTITY const *entity, int &displayed);
outcome api_gi_is_displayed(ENTITY const *entity, rendering_context const *context, int &displayed);
outcome api_gi_get_default_color(int &index);
outcome api_gi_get_default_rgb(rgb_color &color);
outcome api_gi_set_default_color(int index);
outcome api_gi_set_default_rgb(rgb_color color);
outcome api_gi_get_entity_color(ENTITY *entity, int &index);
outcome api_gi_get_entity_rgb(ENTITY *entity, rgb_color &color);
// A negative index gives the entity the default colour.
outcome api_gi_set_entity_color(ENTITY *entity, int index);
outcome api_gi_set_entity_rgb(ENTITY *entity, rgb_color color);
outcome api_gi_get_highlight_color(int &index);
outcome api_gi_get_highlight_rgb(rgb_color &color);
outcome api_gi_set_highlight_color(int index);
outcome api_gi_set_highlight_rgb(rgb_color color);
