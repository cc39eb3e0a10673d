#include "viewkit/display/display_api.h"

#include "kernel/kernapi/api/api_frame.h"
#include "viewkit/display/entity_display.h"

outcome api_gi_get_entity_rgb(ENTITY *entity, rgb_color &color) {
    API_BEGIN
        color = get_entity_color(entity);
    API_END
    return result;
}
