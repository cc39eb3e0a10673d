#pragma once
// The entity-level face of the display: show, erase, update, highlight and colour entities
// through the contexts recorded on their display attribute (on the entity, else on its top-level
// owner), the process-wide default, highlight and active-WCS colours, and the roll handler that
// recolours pictures after a roll.

#include "kernel/geomhusk/entity_notification_handler.h"
#include "viewkit/color/rgb_color.h"
#include "viewkit/view/view_context.h"

class ENTITY;
class position;
class RENDERING_MANAGER;
class rendering_context;
class DISPLAY_ATTRIB;

// The display attribute of the entity, else of its top-level owner.
DISPLAY_ATTRIB *find_display_attrib(ENTITY const *entity);

void display_entity(ENTITY *entity, RENDERING_MANAGER *manager = nullptr);
void display_entity(ENTITY *entity, rendering_context *context);
int is_displayed(ENTITY const *entity);
int is_displayed(ENTITY const *entity, rendering_context const *context);
void update_entity_display(ENTITY *entity);
void erase_entity(ENTITY *entity);
void redisplay_entity(ENTITY *entity);
void highlight_entity(ENTITY *entity, int on);
int is_highlighted(ENTITY const *entity);
// Answers the previous colour.
rgb_color set_entity_color(ENTITY *entity, rgb_color color);
rgb_color get_entity_color(ENTITY *entity);

// Each answers the previous colour.
rgb_color set_default_color(rgb_color color);
rgb_color get_default_color();
rgb_color set_highlight_color(rgb_color color);
rgb_color get_highlight_color();
rgb_color set_active_wcs_color(rgb_color color);
rgb_color get_active_wcs_color();

// Transient drawing into every view of every context of the active manager; nothing is kept,
// so a redraw of a view takes it away. Without an active manager they do nothing. A colour
// given as NULL_REF leaves each view's foreground as it is.
void display_polyline(int n, position const *points, rgb_color &color, int fill);
// In each view's background colour; fewer than 2 points do nothing.
void erase_polyline(int n, position const *points, int fill);
void display_position(position const &point, rgb_color &color, point_style style);
// Stays the views' foreground colour after the call.
void set_foreground_color(rgb_color &color);

// Collects the entities whose colour a roll changed; after_roll recolours their pictures.
class gi_entity_handler : public entity_notification_handler {
public:
    ~gi_entity_handler() override;
    void create_entity(ENTITY *) override {}
    void delete_entity(ENTITY *) override {}
    void update_entity(ENTITY *) override {}
    void roll_create(ENTITY *e) override;
    void roll_delete(ENTITY *e) override;
    void roll_update(ENTITY *e) override;
    void remove_roll_entity(ENTITY *e) override;
    void after_roll() override;
    ENTITY_LIST const &roll_entities() const { return roll_entities_; }
};
