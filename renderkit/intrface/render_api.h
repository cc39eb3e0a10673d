/*
 * Declares the calls through which an application drives rendering; their outcome is to be tested
 * with ok(). Values that are read back arrive through reference or pointer parameters. The view,
 * clipping, resolution and sub-image calls work on one environment shared by the whole process, so
 * a setting stays until a later call replaces it. Set the resolution before the sub-image, because
 * a new resolution selects the whole image again.
 */
#pragma once
// The application's control of renderkit: starting and stopping it and the renderers,
// rendering, modes and control variables, standard materials, lights and backgrounds, shadows,
// the renderers' image utilities, and the modal render environment. Each wraps one call in an
// api frame; "success" calls answer 0 unless an error was raised below them.

#include <stdio.h>

#include "kernel/kernapi/api/outcome.h"
#include "renderkit/intrface/rbase_callback.h"
#include "renderkit/intrface/render_env.h"

outcome api_initialize_rendering();
outcome api_terminate_rendering();
outcome api_rh_initialise();
outcome api_rh_initialise_supl_shaders();
outcome api_rh_terminate();
// The list may contain deleted slots, which are passed over; the remaining entries must pass
// check_entity.
outcome api_rh_render_entities(ENTITY_LIST const &entities, int flag);
outcome api_rh_render_std_entities(ENTITY_LIST const &entities, ENTITY_LIST const &lights, RH_BACKGROUND *background,
                                   Render_Mode mode, int flag);
// map is a reference to the pointer, so the call can set the caller's own pointer.
outcome api_rh_render_cube_environment(ENTITY_LIST const &entities, int resolution, position const &centre,
                                       RH_ENVIRONMENT_MAP *&map);
outcome api_rh_create_light_shadow(RH_LIGHT *light, ENTITY_LIST const &entities);
outcome api_rh_delete_light_shadow(RH_LIGHT *light);
outcome api_rh_set_render_mode(Render_Mode mode);
outcome api_rh_get_render_mode(Render_Mode &mode);
outcome api_rh_set_output_mode(Output_Mode mode);
outcome api_rh_get_output_mode(Output_Mode &mode);
outcome api_rh_set_control_variable(Render_Control_Var var, Render_Arg const &value);
outcome api_rh_get_control_variable(Render_Control_Var var, Render_Arg &value);
outcome api_rh_set_std_material(RH_MATERIAL *m, Render_Color const &c, double a, double d, double s, double r);
outcome api_rh_get_std_material(RH_MATERIAL *m, Render_Color &c, double &a, double &d, double &s, double &r);
outcome api_rh_set_std_light(RH_LIGHT *l, double intensity, Render_Color const &c, position const &p);
outcome api_rh_get_std_light(RH_LIGHT *l, char const *&type, double &intensity, Render_Color &c, position &p);
outcome api_rh_set_std_background(RH_BACKGROUND *b, Render_Color const &top, Render_Color const &bottom);
outcome api_rh_get_std_background(RH_BACKGROUND *b, char const *&type, Render_Color &top, Render_Color &bottom);
outcome api_rh_initialise_image_utilities();
outcome api_rh_terminate_image_utilities();
outcome api_rh_set_conversion_method(int method);
outcome api_rh_set_conversion_colour_map(int a, int b, int c, int d, int e, int f, int g);
outcome api_rh_convert_image_start(int width, int height);
outcome api_rh_convert_image_end();
outcome api_rh_convert_rgb_scanline(unsigned char *rgb, int *pixels);
outcome api_rh_convert_rgb_float_scanline(float *rgb, int *pixels);
outcome api_rh_read_lightworks_image_size(FILE *fp, int *width, int *height);
outcome api_rh_read_lightworks_image(FILE *fp, int a, int b, int c, unsigned char *image);
outcome api_rh_display_image(int a, int b, int c, int d, display_lines_fn lines, display_pixels_fn pixels,
                             display_free_fn free_fn);

// The modal render environment.
outcome api_rh_set_view(position eye, position target, vector up, Projection_Type projection, double field_of_view);
// Answers the eye, target and up that were passed in, even when the view had to be derived from
// replacements.
outcome api_rh_get_view(position &eye, position &target, vector &up, Projection_Type &projection,
                        double &field_of_view);
// Distances count from the eye along the view. If neither is above 0, clipping is off; otherwise a
// hither that is not positive becomes 0, and a yon not beyond hither is moved behind it.
outcome api_rh_set_clipping(double hither, double yon);
// Answers the distances after that adjustment, so they can differ from the ones passed.
outcome api_rh_get_clipping(double &hither, double &yon);
outcome api_rh_set_resolution(int width, int height, double pixel_shape1, double pixel_shape2);
outcome api_rh_get_resolution(int &width, int &height, double &pixel_shape1, double &pixel_shape2);
// Pixel indexes are inclusive and each pair may come in either order: the whole of a 768 by 512
// image is 0, 767, 0, 511.
outcome api_rh_set_sub_image(int x0, int x1, int y0, int y1);
// Answers the four numbers of the last setting, not the range clamped to the image.
outcome api_rh_get_sub_image(int &x0, int &x1, int &y0, int &y1);
