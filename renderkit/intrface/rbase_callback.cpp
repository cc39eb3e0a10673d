/*
 * Carries requests to the registered renderers and image events to the registered application
 * callbacks. The free functions at the end call the list operations, and most of those hand a
 * small lambda to one of the walking templates, which fixes the order of calls and how the answers
 * are combined. On the renderer side a walk stops at the first zero, stops at the first non-zero,
 * tells everyone, or asks the head alone. Results passed by reference are written by the renderers
 * themselves, so what the caller finds there depends on who was asked and who wrote last.
 */
#include "renderkit/intrface/rbase_callback.h"

namespace {

// Constant-initialised, so that a renderer registering from its own load finds them ready;
// what is still listed at unload goes with them.
constinit rbase_callback_list renderers;
constinit rbase_app_callback_list app_callbacks;

// The cast is unchecked. It holds because the typed list's add and append accept nothing but
// rbase_callback pointers, so an object of another type must not reach the list by way of the base
// class.
rbase_callback *renderer(toolkit_callback *cb) { return static_cast<rbase_callback *>(cb); }
rbase_app_callback *app(toolkit_callback *cb) { return static_cast<rbase_app_callback *>(cb); }

// Head first, while every answer so far is non-zero: 1 with no renderer.
template <class F>
int all_agree(F ask) {
    // A zero ends the walk: renderers behind the refusing one get no call, and those before it
    // keep whatever they did. Answers 3, 0, 1 give 0 and the third renderer is not asked; answers
    // 3, 1 give 1, since they are only compared with zero. next() is read after the call returns,
    // so a renderer must still exist at that point and cannot remove itself while being asked.
    for (toolkit_callback *cb = renderers.first(); cb; cb = cb->next())
        if (ask(renderer(cb)) == 0)
            return 0;
    return 1;
}

// Head first, until one answers non-zero: 0 with no renderer.
template <class F>
int first_takes(F ask) {
    // The mirror of all_agree: a zero passes the request on. Answers 0, 4, 1 give 1 and the third
    // renderer is not asked. A renderer that declines should leave the outputs alone, because the
    // next one is handed the same variables.
    for (toolkit_callback *cb = renderers.first(); cb; cb = cb->next())
        if (ask(renderer(cb)) != 0)
            return 1;
    return 0;
}

// For operations without a result. No renderer can stop the walk, and each gets the same
// arguments, pointers included.
template <class F>
void tell_all(F tell) {
    for (toolkit_callback *cb = renderers.first(); cb; cb = cb->next())
        tell(renderer(cb));
}

// Only the renderer registered last is asked.
template <class F>
void *head_answers(F ask) {
    toolkit_callback *cb = renderers.first();
    // A null from the head is final and is not passed on to the next renderer. The caller cannot
    // tell an empty list from a head that does not support the request.
    return cb ? ask(renderer(cb)) : nullptr;
}

// Separate from tell_all because both the list and the type cast to are different.
template <class F>
void tell_app(F tell) {
    for (toolkit_callback *cb = app_callbacks.first(); cb; cb = cb->next())
        tell(app(cb));
}

}  // namespace

// Used by a renderer that does not override it. Unlike the other base getters it does store a
// value, so in a walk it replaces what a renderer nearer the head wrote: if the first stores 5 and
// the second has this version, the caller receives 2.
int rbase_callback::get_render_mode(Render_Mode &mode) {
    // Render_Mode has no enumerators but has a fixed 32-bit underlying type, so the cast yields a
    // valid value.
    mode = (Render_Mode)2;
    return 1;
}

// Returns the list itself, so whatever is done through the reference affects all the forwarders
// below.
rbase_callback_list &rbase_renderers() { return renderers; }
rbase_app_callback_list &rbase_app_callbacks() { return app_callbacks; }

// The order of registration matters: with A added before B, walks visit B and then A, and requests
// for the head alone go to B until it is removed.
void add_rbase_cb(rbase_callback *cb) { renderers.add(cb); }
void remove_rbase_cb(rbase_callback *cb) { renderers.remove(cb); }
void add_rbase_app_cb(rbase_app_callback *cb) { app_callbacks.add(cb); }
void remove_rbase_app_cb(rbase_app_callback *cb) { app_callbacks.remove(cb); }
// Empty because both lists are ready without any run-time set-up; registration works whether or
// not it has been called.
void InitialiseRBASE() {}

// ---- the renderer list's operations

int rbase_callback_list::initialise() {
    // There is no roll-back. If the second of three renderers answers 0, the first stays
    // initialised and the third is not reached.
    return all_agree([](rbase_callback *r) { return r->initialise(); });
}
int rbase_callback_list::initialise_supl_shaders() {
    return all_agree([](rbase_callback *r) { return r->initialise_supl_shaders(); });
}
int rbase_callback_list::terminate() {
    // Visits the renderers in the same order as initialise, not in reverse. A renderer has to
    // answer non-zero for those behind it to be terminated, and all of them stay registered
    // afterwards.
    return all_agree([](rbase_callback *r) { return r->terminate(); });
}
int rbase_callback_list::get_render_mode(Render_Mode &mode) {
    // Set beforehand for the empty list, where nobody else writes mode and the caller gets 2 with
    // a result of 1. With several renderers the last one that writes decides.
    mode = (Render_Mode)2;
    return all_agree([&](rbase_callback *r) { return r->get_render_mode(mode); });
}
int rbase_callback_list::set_render_mode(Render_Mode mode) {
    return all_agree([&](rbase_callback *r) { return r->set_render_mode(mode); });
}
int rbase_callback_list::render_entities(ENTITY_LIST const &entities, int flag) {
    return all_agree([&](rbase_callback *r) { return r->render_entities(entities, flag); });
}
int rbase_callback_list::render_cube_environment(ENTITY_LIST const &entities, int resolution,
                                                 position const &centre, RH_ENVIRONMENT_MAP *&map) {
    // The one map reference goes through the whole walk, so each renderer sees what the one before
    // left in it. With no renderer the result is 1 and the caller's pointer is unchanged.
    return all_agree([&](rbase_callback *r) { return r->render_cube_environment(entities, resolution, centre, map); });
}
int rbase_callback_list::set_entity_list(ENTITY_LIST const &entities, int &count, void **&handles, int flag) {
    // The only request that ends with the first renderer to accept it, so the handles are not
    // mixed from several renderers. On a result of 0 nothing at this level has set count or
    // handles.
    return first_takes([&](rbase_callback *r) { return r->set_entity_list(entities, count, handles, flag); });
}
int rbase_callback_list::create_light_shadow(RH_LIGHT *light, ENTITY_LIST const &entities) {
    return all_agree([&](rbase_callback *r) { return r->create_light_shadow(light, entities); });
}
int rbase_callback_list::delete_light_shadow(RH_LIGHT *light) {
    return all_agree([&](rbase_callback *r) { return r->delete_light_shadow(light); });
}
int rbase_callback_list::get_control_variable(Render_Control_Var var, Render_Arg &value) {
    // Nothing is preset here, and the base version answers 1 without touching value. A result of 1
    // therefore does not prove that a value was stored; a caller who must know fills value
    // beforehand.
    return all_agree([&](rbase_callback *r) { return r->get_control_variable(var, value); });
}
int rbase_callback_list::set_control_variable(Render_Control_Var var, Render_Arg const &value) {
    return all_agree([&](rbase_callback *r) { return r->set_control_variable(var, value); });
}
void rbase_callback_list::update_active_light_list() {
    tell_all([](rbase_callback *r) { r->update_active_light_list(); });
}
void rbase_callback_list::update_current_background() {
    tell_all([](rbase_callback *r) { r->update_current_background(); });
}
void rbase_callback_list::update_current_foreground() {
    tell_all([](rbase_callback *r) { r->update_current_foreground(); });
}
int rbase_callback_list::set_output_mode(Output_Mode mode) {
    return all_agree([&](rbase_callback *r) { return r->set_output_mode(mode); });
}
int rbase_callback_list::get_output_mode(Output_Mode &mode) {
    return all_agree([&](rbase_callback *r) { return r->get_output_mode(mode); });
}
int rbase_callback_list::render_std_entities(ENTITY_LIST const &entities, ENTITY_LIST const &lights,
                                             RH_BACKGROUND *background, Render_Mode mode, int flag) {
    return all_agree(
        [&](rbase_callback *r) { return r->render_std_entities(entities, lights, background, mode, flag); });
}
// The last real cannot be called r here as it is in the header: the lambda's renderer parameter r
// would hide it, and the call would be given a pointer where a double is expected.
int rbase_callback_list::set_std_material(RH_MATERIAL *m, Render_Color const &c, double a, double d, double s,
                                          double rf) {
    return all_agree([&](rbase_callback *r) { return r->set_std_material(m, c, a, d, s, rf); });
}
int rbase_callback_list::get_std_material(RH_MATERIAL *m, Render_Color &c, double &a, double &d, double &s,
                                          double &rf) {
    return all_agree([&](rbase_callback *r) { return r->get_std_material(m, c, a, d, s, rf); });
}
int rbase_callback_list::set_std_light(RH_LIGHT *l, double intensity, Render_Color const &c, position const &p) {
    return all_agree([&](rbase_callback *r) { return r->set_std_light(l, intensity, c, p); });
}
// Only the pointer is handed back through type. The string is neither copied nor freed at this
// level, so its lifetime is a matter for the renderer that supplied it.
int rbase_callback_list::get_std_light(RH_LIGHT *l, char const *&type, double &intensity, Render_Color &c,
                                       position &p) {
    return all_agree([&](rbase_callback *r) { return r->get_std_light(l, type, intensity, c, p); });
}
int rbase_callback_list::set_std_background(RH_BACKGROUND *b, Render_Color const &top, Render_Color const &bottom) {
    return all_agree([&](rbase_callback *r) { return r->set_std_background(b, top, bottom); });
}
int rbase_callback_list::get_std_background(RH_BACKGROUND *b, char const *&type, Render_Color &top,
                                            Render_Color &bottom) {
    return all_agree([&](rbase_callback *r) { return r->get_std_background(b, type, top, bottom); });
}
void rbase_callback_list::delete_env(void *environment) {
    // Environments are made by the head alone, but the deletion goes to every renderer. This still
    // reaches the maker when another renderer has since been registered in front of it, and it
    // means that delete_env can be handed an environment made by someone else.
    tell_all([&](rbase_callback *r) { r->delete_env(environment); });
}
void *rbase_callback_list::render_cube_env(int resolution, double *centre) {
    return head_answers([&](rbase_callback *r) { return r->render_cube_env(resolution, centre); });
}
void *rbase_callback_list::create_cube_env(unsigned char **images, int channels, int *widths, int *heights,
                                           cube_image_fn fn) {
    return head_answers([&](rbase_callback *r) { return r->create_cube_env(images, channels, widths, heights, fn); });
}
void rbase_callback_list::initialise_image_utilities() {
    tell_all([](rbase_callback *r) { r->initialise_image_utilities(); });
}
void rbase_callback_list::terminate_image_utilities() {
    tell_all([](rbase_callback *r) { r->terminate_image_utilities(); });
}
void rbase_callback_list::set_conversion_method(int method) {
    tell_all([&](rbase_callback *r) { r->set_conversion_method(method); });
}
void rbase_callback_list::set_conversion_colour_map(int a, int b, int c, int d, int e, int f, int g) {
    tell_all([&](rbase_callback *r) { r->set_conversion_colour_map(a, b, c, d, e, f, g); });
}
void rbase_callback_list::convert_image_start(int width, int height) {
    // Start, scanlines and end are separate walks with no state kept between them here. Their
    // order is not checked, so the caller has to keep it.
    tell_all([&](rbase_callback *r) { r->convert_image_start(width, height); });
}
void rbase_callback_list::convert_image_end() {
    tell_all([](rbase_callback *r) { r->convert_image_end(); });
}
void rbase_callback_list::convert_rgb_scanline(unsigned char *rgb, int *pixels) {
    // All renderers share the one pixels array, so with more than one listed the caller gets what
    // the last to write has left there.
    tell_all([&](rbase_callback *r) { r->convert_rgb_scanline(rgb, pixels); });
}
void rbase_callback_list::convert_rgb_float_scanline(float *rgb, int *pixels) {
    tell_all([&](rbase_callback *r) { r->convert_rgb_float_scanline(rgb, pixels); });
}
void rbase_callback_list::read_lightworks_image_size(FILE *fp, int *width, int *height) {
    // The one stream is handed to each renderer in turn, and its position carries over from one to
    // the next.
    tell_all([&](rbase_callback *r) { r->read_lightworks_image_size(fp, width, height); });
}
void rbase_callback_list::read_lightworks_image(FILE *fp, int a, int b, int c, unsigned char *image) {
    tell_all([&](rbase_callback *r) { r->read_lightworks_image(fp, a, b, c, image); });
}
void rbase_callback_list::display_image(int a, int b, int c, int d, display_lines_fn lines,
                                        display_pixels_fn pixels, display_free_fn free_fn) {
    tell_all([&](rbase_callback *r) { r->display_image(a, b, c, d, lines, pixels, free_fn); });
}

// ---- the application list's operations

void rbase_app_callback_list::image_start(int a, int x, int y, int width, int height, float gamma, int clear) {
    tell_app([&](rbase_app_callback *cb) { cb->image_start(a, x, y, width, height, gamma, clear); });
}
void rbase_app_callback_list::image_scanline(int line, void *pixels) {
    // Each callback receives the same buffer, so one that alters the pixels changes what the
    // callbacks after it see.
    tell_app([&](rbase_app_callback *cb) { cb->image_scanline(line, pixels); });
}
void rbase_app_callback_list::image_end(int a) {
    tell_app([&](rbase_app_callback *cb) { cb->image_end(a); });
}
int rbase_app_callback_list::check_interrupt() {
    // Written out because first_takes walks the renderers. Polling stops at the first non-zero
    // answer, which is reduced to 1: answers 0, 7 give 1, and callbacks further on are not polled.
    for (toolkit_callback *cb = app_callbacks.first(); cb; cb = cb->next())
        if (app(cb)->check_interrupt() != 0)
            return 1;
    return 0;
}

// ---- forwarders

int rh_initialise() { return renderers.initialise(); }
// The forwarders add no rule of their own. In those that pass on an all_agree result, 1 can also
// mean that no renderer is registered.
int rh_initialise_supl_shaders() { return renderers.initialise_supl_shaders(); }
int rh_terminate() { return renderers.terminate(); }
int rh_get_render_mode(Render_Mode &mode) { return renderers.get_render_mode(mode); }
int rh_set_render_mode(Render_Mode mode) { return renderers.set_render_mode(mode); }
int rh_render_entities(ENTITY_LIST const &entities, int flag) { return renderers.render_entities(entities, flag); }
int rh_render_cube_environment(ENTITY_LIST const &entities, int resolution, position const &centre,
                               RH_ENVIRONMENT_MAP *&map) {
    return renderers.render_cube_environment(entities, resolution, centre, map);
}
int rh_set_entity_list(ENTITY_LIST const &entities, int &count, void **&handles, int flag) {
    return renderers.set_entity_list(entities, count, handles, flag);
}
int rh_create_light_shadow(RH_LIGHT *light, ENTITY_LIST const &entities) {
    return renderers.create_light_shadow(light, entities);
}
int rh_delete_light_shadow(RH_LIGHT *light) { return renderers.delete_light_shadow(light); }
int rh_get_control_variable(Render_Control_Var var, Render_Arg &value) {
    return renderers.get_control_variable(var, value);
}
int rh_set_control_variable(Render_Control_Var var, Render_Arg const &value) {
    return renderers.set_control_variable(var, value);
}
void rh_update_active_light_list() { renderers.update_active_light_list(); }
void rh_update_current_background() { renderers.update_current_background(); }
void rh_update_current_foreground() { renderers.update_current_foreground(); }
int rh_set_output_mode(Output_Mode mode) { return renderers.set_output_mode(mode); }
int rh_get_output_mode(Output_Mode &mode) { return renderers.get_output_mode(mode); }
int rh_render_std_entities(ENTITY_LIST const &entities, ENTITY_LIST const &lights, RH_BACKGROUND *background,
                           Render_Mode mode, int flag) {
    return renderers.render_std_entities(entities, lights, background, mode, flag);
}
int rh_set_std_material(RH_MATERIAL *m, Render_Color const &c, double a, double d, double s, double r) {
    return renderers.set_std_material(m, c, a, d, s, r);
}
int rh_get_std_material(RH_MATERIAL *m, Render_Color &c, double &a, double &d, double &s, double &r) {
    return renderers.get_std_material(m, c, a, d, s, r);
}
int rh_set_std_light(RH_LIGHT *l, double intensity, Render_Color const &c, position const &p) {
    return renderers.set_std_light(l, intensity, c, p);
}
int rh_get_std_light(RH_LIGHT *l, char const *&type, double &intensity, Render_Color &c, position &p) {
    return renderers.get_std_light(l, type, intensity, c, p);
}
int rh_set_std_background(RH_BACKGROUND *b, Render_Color const &top, Render_Color const &bottom) {
    return renderers.set_std_background(b, top, bottom);
}
int rh_get_std_background(RH_BACKGROUND *b, char const *&type, Render_Color &top, Render_Color &bottom) {
    return renderers.get_std_background(b, type, top, bottom);
}
// Reaches all renderers, whereas the two functions that follow are answered by the head alone.
void pi_delete_environment(void *environment) { renderers.delete_env(environment); }
void *pi_render_cube_environment(int resolution, double *centre) {
    return renderers.render_cube_env(resolution, centre);
}
void *pi_create_cube_environment(unsigned char **images, int channels, int *widths, int *heights, cube_image_fn fn) {
    return renderers.create_cube_env(images, channels, widths, heights, fn);
}
void rh_initialise_image_utilities() { renderers.initialise_image_utilities(); }
void rh_terminate_image_utilities() { renderers.terminate_image_utilities(); }
void rh_set_conversion_method(int method) { renderers.set_conversion_method(method); }
void rh_set_conversion_colour_map(int a, int b, int c, int d, int e, int f, int g) {
    renderers.set_conversion_colour_map(a, b, c, d, e, f, g);
}
void rh_convert_image_start(int width, int height) { renderers.convert_image_start(width, height); }
void rh_convert_image_end() { renderers.convert_image_end(); }
void rh_convert_rgb_scanline(unsigned char *rgb, int *pixels) { renderers.convert_rgb_scanline(rgb, pixels); }
void rh_convert_rgb_float_scanline(float *rgb, int *pixels) { renderers.convert_rgb_float_scanline(rgb, pixels); }
void rh_read_lightworks_image_size(FILE *fp, int *width, int *height) {
    renderers.read_lightworks_image_size(fp, width, height);
}
void rh_read_lightworks_image(FILE *fp, int a, int b, int c, unsigned char *image) {
    renderers.read_lightworks_image(fp, a, b, c, image);
}
void rh_display_image(int a, int b, int c, int d, display_lines_fn lines, display_pixels_fn pixels,
                      display_free_fn free_fn) {
    renderers.display_image(a, b, c, d, lines, pixels, free_fn);
}

// From here on the calls run the other way, from a renderer to the application, and with no
// application callback listed they do nothing.
void rh_image_start(int a, int x, int y, int width, int height, float gamma, int clear) {
    app_callbacks.image_start(a, x, y, width, height, gamma, clear);
}
void rh_image_scanline(int line, void *pixels) { app_callbacks.image_scanline(line, pixels); }
void rh_image_end(int a) { app_callbacks.image_end(a); }
// Only reports the wish to stop, as 0 or 1; ending the work is up to the renderer that polls.
int rh_check_interrupt() { return app_callbacks.check_interrupt(); }
