/*
 * Forwards application calls to a renderkit function or to a method of the modal environment,
 * inside an RH_CHANGING or RH_ENQUIRY frame. The four local macros choose the frame, and the forms
 * ending in R also pass the call through RH_R. Where entity arguments are tested, the test sits in
 * the frame's checks slot, apart from the call itself. No state is kept here: view, clipping,
 * resolution and sub-image live in the one object that rndr_modal_environment() answers, so a
 * setting made by one call is seen by the calls after it.
 */
#include "renderkit/intrface/render_api.h"

#include "kernel/kernapi/api/api_check.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/entities/rh_readers.h"
#include "renderkit/intrface/render_start.h"
#include "renderkit/intrface/rh_api_frame.h"

// Runs check_entity on the live entries. A removed entry keeps its slot, which then holds the
// marker LIST_ENTRY_DELETED instead of an entity address, so it has to be skipped before
// check_entity gets it. With three entries of which the second was removed, the loop still covers
// indexes 0 to 2 and tests 0 and 2. An empty list passes without a test.
void rh_check_list_entries(ENTITY_LIST const &entities) {
    for (int i = 0, n = entities.count(); i < n; ++i) {
        ENTITY *e = entities[i];
        if (e != LIST_ENTRY_DELETED)
            check_entity(e);
    }
}

// The functions below have no return statement of their own, so the frame macro has to supply the
// outcome. CHECKS may be left empty, which is why some uses show two commas in a row.
#define CHANGING_R(NAME, CHECKS, CALL) RH_CHANGING(NAME, CHECKS, RH_R(CALL))
// The call stands without RH_R, so a value it might return is not turned into the outcome here.
// __func__ expands inside the function that uses the macro and therefore names that api function.
#define CHANGING_S(CALL) RH_CHANGING(__func__, , CALL)
#define ENQUIRY_R(CHECKS, CALL) RH_ENQUIRY(__func__, CHECKS, RH_R(CALL))
#define ENQUIRY_S(CALL) RH_ENQUIRY(__func__, , CALL)

outcome api_initialize_rendering() { CHANGING_R(__func__, , initialize_rendering()) }
outcome api_terminate_rendering() { CHANGING_R(__func__, , terminate_rendering()) }
outcome api_rh_initialise() { CHANGING_R(__func__, , rh_initialise()) }
outcome api_rh_initialise_supl_shaders() { CHANGING_R(__func__, , rh_initialise_supl_shaders()) }
outcome api_rh_terminate() { CHANGING_R("api_rh_terminate()", , rh_terminate()) }

outcome api_rh_render_entities(ENTITY_LIST const &entities, int flag) {
    CHANGING_R(__func__, rh_check_list_entries(entities), rh_render_entities(entities, flag))
}

outcome api_rh_render_std_entities(ENTITY_LIST const &entities, ENTITY_LIST const &lights, RH_BACKGROUND *background,
                                   Render_Mode mode, int flag) {
    // Both tests travel in one macro argument. They are joined by a semicolon because a comma
    // outside parentheses would start the next argument.
    CHANGING_R(__func__, rh_check_list_entries(entities); rh_check_list_entries(lights),
               rh_render_std_entities(entities, lights, background, mode, flag))
}

outcome api_rh_render_cube_environment(ENTITY_LIST const &entities, int resolution, position const &centre,
                                       RH_ENVIRONMENT_MAP *&map) {
    CHANGING_R(__func__, , rh_render_cube_environment(entities, resolution, centre, map))
}

outcome api_rh_create_light_shadow(RH_LIGHT *light, ENTITY_LIST const &entities) {
    // The light is tested as an entity first, and only then against LIGHT_SHADER, since the second
    // test already works on the pointer as a light.
    CHANGING_R(__func__, check_entity(light); rh_check_shader(light, LIGHT_SHADER),
               rh_create_light_shadow(light, entities))
}

outcome api_rh_delete_light_shadow(RH_LIGHT *light) {
    CHANGING_R(__func__, check_entity(light), rh_delete_light_shadow(light))
}

outcome api_rh_set_render_mode(Render_Mode mode) { CHANGING_S(rh_set_render_mode(mode)) }
outcome api_rh_get_render_mode(Render_Mode &mode) { ENQUIRY_S(rh_get_render_mode(mode)) }
outcome api_rh_set_output_mode(Output_Mode mode) { CHANGING_S(rh_set_output_mode(mode)) }
outcome api_rh_get_output_mode(Output_Mode &mode) { ENQUIRY_S(rh_get_output_mode(mode)) }

outcome api_rh_set_control_variable(Render_Control_Var var, Render_Arg const &value) {
    CHANGING_S(rh_set_control_variable(var, value))
}

outcome api_rh_get_control_variable(Render_Control_Var var, Render_Arg &value) {
    ENQUIRY_S(rh_get_control_variable(var, value))
}

outcome api_rh_set_std_material(RH_MATERIAL *m, Render_Color const &c, double a, double d, double s, double r) {
    CHANGING_R(__func__, check_entity(m), rh_set_std_material(m, c, a, d, s, r))
}

outcome api_rh_get_std_material(RH_MATERIAL *m, Render_Color &c, double &a, double &d, double &s, double &r) {
    // The values come back through the references while the function's own answer goes through
    // RH_R, so a caller tests the outcome before using them.
    ENQUIRY_R(check_entity(m), rh_get_std_material(m, c, a, d, s, r))
}

outcome api_rh_set_std_light(RH_LIGHT *l, double intensity, Render_Color const &c, position const &p) {
    CHANGING_R(__func__, check_entity(l), rh_set_std_light(l, intensity, c, p))
}

outcome api_rh_get_std_light(RH_LIGHT *l, char const *&type, double &intensity, Render_Color &c, position &p) {
    ENQUIRY_R(check_entity(l), rh_get_std_light(l, type, intensity, c, p))
}

outcome api_rh_set_std_background(RH_BACKGROUND *b, Render_Color const &top, Render_Color const &bottom) {
    CHANGING_R(__func__, check_entity(b), rh_set_std_background(b, top, bottom))
}

outcome api_rh_get_std_background(RH_BACKGROUND *b, char const *&type, Render_Color &top, Render_Color &bottom) {
    ENQUIRY_R(check_entity(b), rh_get_std_background(b, type, top, bottom))
}

outcome api_rh_initialise_image_utilities() { CHANGING_S(rh_initialise_image_utilities()) }
outcome api_rh_terminate_image_utilities() { CHANGING_S(rh_terminate_image_utilities()) }
outcome api_rh_set_conversion_method(int method) { CHANGING_S(rh_set_conversion_method(method)) }

outcome api_rh_set_conversion_colour_map(int a, int b, int c, int d, int e, int f, int g) {
    // All seven parameters are int, so two swapped ones would still compile. Keep the order the
    // same in the header, here and in the call.
    CHANGING_S(rh_set_conversion_colour_map(a, b, c, d, e, f, g))
}

outcome api_rh_convert_image_start(int width, int height) { CHANGING_S(rh_convert_image_start(width, height)) }
outcome api_rh_convert_image_end() { CHANGING_S(rh_convert_image_end()) }
outcome api_rh_convert_rgb_scanline(unsigned char *rgb, int *pixels) { CHANGING_S(rh_convert_rgb_scanline(rgb, pixels)) }

outcome api_rh_convert_rgb_float_scanline(float *rgb, int *pixels) {
    CHANGING_S(rh_convert_rgb_float_scanline(rgb, pixels))
}

outcome api_rh_read_lightworks_image_size(FILE *fp, int *width, int *height) {
    CHANGING_S(rh_read_lightworks_image_size(fp, width, height))
}

outcome api_rh_read_lightworks_image(FILE *fp, int a, int b, int c, unsigned char *image) {
    CHANGING_S(rh_read_lightworks_image(fp, a, b, c, image))
}

outcome api_rh_display_image(int a, int b, int c, int d, display_lines_fn lines, display_pixels_fn pixels,
                             display_free_fn free_fn) {
    CHANGING_S(rh_display_image(a, b, c, d, lines, pixels, free_fn))
}

outcome api_rh_set_view(position eye, position target, vector up, Projection_Type projection, double field_of_view) {
    // The enquiry frame is used although fields change: the environment is not an entity. set_view
    // derives the basis, clipping and window before it returns, so no further call is needed ahead
    // of a render.
    ENQUIRY_S(rndr_modal_environment().set_view(eye, target, up, projection, field_of_view))
}

outcome api_rh_get_view(position &eye, position &target, vector &up, Projection_Type &projection,
                        double &field_of_view) {
    // get_view writes the projection through an int reference, which cannot bind to the enum
    // Projection_Type. The local takes the number, and the second statement in the frame converts
    // it.
    int p = 0;
    ENQUIRY_S(rndr_modal_environment().get_view(eye, target, up, p, field_of_view); projection = Projection_Type(p))
}

outcome api_rh_set_clipping(double hither, double yon) { ENQUIRY_S(rndr_modal_environment().set_clipping(hither, yon)) }
outcome api_rh_get_clipping(double &hither, double &yon) { ENQUIRY_S(rndr_modal_environment().get_clipping(hither, yon)) }

outcome api_rh_set_resolution(int width, int height, double pixel_shape1, double pixel_shape2) {
    ENQUIRY_S(rndr_modal_environment().set_resolution(width, height, pixel_shape1, pixel_shape2))
}

outcome api_rh_get_resolution(int &width, int &height, double &pixel_shape1, double &pixel_shape2) {
    // RH_ENQUIRY is used directly because the frame gets an explicit name here, while ENQUIRY_S
    // passes __func__.
    RH_ENQUIRY("api_get_resolution", , rndr_modal_environment().get_resolution(width, height, pixel_shape1, pixel_shape2))
}

outcome api_rh_set_sub_image(int x0, int x1, int y0, int y1) {
    CHANGING_S(rndr_modal_environment().set_sub_image(x0, x1, y0, y1))
}

outcome api_rh_get_sub_image(int &x0, int &x1, int &y0, int &y1) {
    ENQUIRY_S(rndr_modal_environment().get_sub_image(x0, x1, y0, y1))
}
