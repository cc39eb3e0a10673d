/*
 * Wraps the display operations so that an error raised inside one comes back to the caller as an
 * outcome. Operations and most enquiries run in the full api frame, while the two is_displayed
 * enquiries use the lighter frame defined below. The wrappers hold no state: each passes its
 * arguments on, and the index variants convert to or from rgb_color on the way.
 */
#include "viewkit/display/display_api.h"

#include "kernel/kernapi/api/api_frame.h"
#include "viewkit/display/entity_display.h"

// The enquiry frame: the trap inside the error system, no board, no poll, no update hook.
#define GI_ENQUIRY_BEGIN(NAME)                                                                   \
    api_trace_entry(NAME);                                                                       \
    error_begin();                                                                               \
    API_FRAME_TRY_(0)

// Closes in reverse order what GI_ENQUIRY_BEGIN opened, so the two must be used as a pair with the
// same name. The variable result comes from the frame macros, which is why the wrappers return it
// without declaring it.
#define GI_ENQUIRY_END(NAME)                                                                     \
    API_FRAME_CATCH_(0)                                                                          \
    error_end();                                                                                 \
    api_trace_exit(NAME, result);

// A call with the entity alone resolves to this overload, since only its second parameter has a
// default. A bare nullptr as second argument fits both overloads and needs a cast to choose one.
outcome api_gi_display_entity(ENTITY *entity, RENDERING_MANAGER *manager) {
    API_BEGIN
        display_entity(entity, manager);
    API_END
    return result;
}

outcome api_gi_display_entity(ENTITY *entity, rendering_context *context) {
    API_BEGIN
        display_entity(entity, context);
    API_END
    return result;
}

outcome api_gi_erase_entity(ENTITY *entity) {
    API_BEGIN
        erase_entity(entity);
    API_END
    return result;
}

outcome api_gi_redisplay_entity(ENTITY *entity) {
    API_BEGIN
        redisplay_entity(entity);
    API_END
    return result;
}

outcome api_gi_highlight_entity(ENTITY *entity, int on) {
    API_BEGIN
        highlight_entity(entity, on);
    API_END
    return result;
}

// The output is assigned only after the enquiry returns, so on an error the caller's variable
// keeps its old value.
outcome api_gi_get_highlight(ENTITY *entity, int &on) {
    API_BEGIN
        on = is_highlighted(entity);
    API_END
    return result;
}

outcome api_gi_is_displayed(ENTITY const *entity, int &displayed) {
    // Set outside the frame, so an enquiry that raises still leaves a defined answer of 0.
    displayed = 0;
    GI_ENQUIRY_BEGIN("api_gi_is_displayed")
        displayed = is_displayed(entity);
    GI_ENQUIRY_END("api_gi_is_displayed")
    return result;
}

outcome api_gi_is_displayed(ENTITY const *entity, rendering_context const *context, int &displayed) {
    displayed = 0;
    GI_ENQUIRY_BEGIN("api_gi_is_displayed")
        displayed = is_displayed(entity, context);
    GI_ENQUIRY_END("api_gi_is_displayed")
    return result;
}

outcome api_gi_get_default_color(int &index) {
    // Traced under the name it has always had.
    API_BEGIN_AS("api_get_default_color")
        index = (int)get_default_color();
    API_END_AS("api_get_default_color")
    return result;
}

outcome api_gi_get_default_rgb(rgb_color &color) {
    API_BEGIN
        color = get_default_color();
    API_END
    return result;
}

// The index goes through rgb_color(int), which takes the absolute value modulo 8: 9 and -1 both
// select entry 1. A negative index has no special meaning here, unlike in api_gi_set_entity_color.
outcome api_gi_set_default_color(int index) {
    API_BEGIN
        set_default_color(rgb_color(index));
    API_END
    return result;
}

outcome api_gi_set_default_rgb(rgb_color color) {
    API_BEGIN
        set_default_color(color);
    API_END
    return result;
}

// The conversion to int loses detail: a colour of 0.6, 0.2, 0.1 is reported as the corner 1, 0, 0.
// Use api_gi_get_entity_rgb where the exact components matter.
outcome api_gi_get_entity_color(ENTITY *entity, int &index) {
    API_BEGIN
        index = (int)get_entity_color(entity);
    API_END
    return result;
}

outcome api_gi_get_entity_rgb(ENTITY *entity, rgb_color &color) {
    API_BEGIN
        color = get_entity_color(entity);
    API_END
    return result;
}

outcome api_gi_set_entity_color(ENTITY *entity, int index) {
    // The sign is tested before the conversion, because rgb_color(-1) would otherwise quietly
    // become entry 1 instead of the default colour. An index of 10 selects entry 2.
    API_BEGIN
        set_entity_color(entity, index >= 0 ? rgb_color(index) : get_default_color());
    API_END
    return result;
}

outcome api_gi_set_entity_rgb(ENTITY *entity, rgb_color color) {
    API_BEGIN
        set_entity_color(entity, color);
    API_END
    return result;
}

outcome api_gi_get_highlight_color(int &index) {
    API_BEGIN
        index = (int)get_highlight_color();
    API_END
    return result;
}

outcome api_gi_get_highlight_rgb(rgb_color &color) {
    API_BEGIN
        color = get_highlight_color();
    API_END
    return result;
}

outcome api_gi_set_highlight_color(int index) {
    API_BEGIN
        set_highlight_color(rgb_color(index));
    API_END
    return result;
}

outcome api_gi_set_highlight_rgb(rgb_color color) {
    API_BEGIN
        set_highlight_color(color);
    API_END
    return result;
}
