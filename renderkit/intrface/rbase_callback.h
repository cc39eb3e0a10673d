/*
 * Declares both sides of the traffic between the toolkit, its renderers and the application. A
 * request enters through a free function, passes to the list method of nearly the same name and
 * from there to the virtual function of the registered objects. The defaults in the base classes
 * are chosen to suit the way each answer is combined, so that an object which overrides only a few
 * functions does not disturb the others. A renderer has to be registered before the requests it
 * should see, because nothing is stored for later arrivals.
 */
#pragma once
// The renderer plug-in interface. renderkit renders nothing itself: renderers register as
// rbase_callback objects, and every request goes through the one process-wide list of them
// by a forwarder with a fixed result rule. Renderers hand images and interrupt polls to the
// application through the list of rbase_app_callback objects. Both lists own their members.

#include <stdint.h>
#include <stdio.h>

#include "kernel/kernutil/callback/callback.h"
#include "renderkit/intrface/render_values.h"

// Declared only by name, which is enough because the interface uses these classes solely through
// pointers and references. A renderer that looks inside them includes their own headers.
class ENTITY_LIST;
class position;
class RH_BACKGROUND;
class RH_ENVIRONMENT_MAP;
class RH_LIGHT;
class RH_MATERIAL;

// Their values belong to the renderer and the application.
enum Render_Mode : int32_t {};
// The fixed underlying type makes every int32_t a valid value although no enumerators are listed,
// so numbers can be cast in and out without loss.
enum Output_Mode : int32_t {};
enum Render_Control_Var : int32_t {};

// The image functions a renderer is handed.
typedef void (*cube_image_fn)(unsigned char *, void *, int, int);
// Pointers of these types are passed on as they are and not called at this level, so whether null
// is acceptable is decided by the renderer.
typedef void (*display_lines_fn)(int, unsigned char **);
typedef void (*display_pixels_fn)(int, int *);
typedef void (*display_free_fn)(unsigned char *);

// A renderer; the base answers as a renderer that overrides nothing.
class rbase_callback : public toolkit_callback {
public:
    // The override compiles only because toolkit_callback has a virtual destructor, and so
    // deleting through a base pointer also runs the destructor of the actual renderer.
    ~rbase_callback() override = default;
    // Where all renderers must agree, 1 is the neutral answer: it lets the walk go on to the next.
    // An override returns 0 to refuse, which also keeps the request from the renderers behind it.
    virtual int initialise() { return 1; }
    virtual int initialise_supl_shaders() { return 1; }
    virtual int terminate() { return 1; }
    // Not inline, as it stores a default mode as well as answering 1.
    virtual int get_render_mode(Render_Mode &mode);
    virtual int set_render_mode(Render_Mode) { return 1; }
    virtual int render_entities(ENTITY_LIST const &, int) { return 1; }
    virtual int render_cube_environment(ENTITY_LIST const &, int, position const &, RH_ENVIRONMENT_MAP *&) {
        return 1;
    }
    // The one int function here whose default is 0. The walk for it stops at the first non-zero
    // answer, so a default of 1 would claim the request without filling in count or handles and
    // hide it from the renderers behind.
    virtual int set_entity_list(ENTITY_LIST const &, int &, void **&, int) { return 0; }
    virtual int create_light_shadow(RH_LIGHT *, ENTITY_LIST const &) { return 1; }
    virtual int delete_light_shadow(RH_LIGHT *) { return 1; }
    // Answers 1 but leaves the value as it was, like the other getters below. An override that
    // does not know the variable can do the same and so leave it to the others.
    virtual int get_control_variable(Render_Control_Var, Render_Arg &) { return 1; }
    virtual int set_control_variable(Render_Control_Var, Render_Arg const &) { return 1; }
    virtual void update_active_light_list() {}
    virtual void update_current_background() {}
    virtual void update_current_foreground() {}
    virtual int set_output_mode(Output_Mode) { return 1; }
    virtual int get_output_mode(Output_Mode &) { return 1; }
    virtual int render_std_entities(ENTITY_LIST const &, ENTITY_LIST const &, RH_BACKGROUND *, Render_Mode, int) {
        return 1;
    }
    virtual int set_std_material(RH_MATERIAL *, Render_Color const &, double, double, double, double) { return 1; }
    virtual int get_std_material(RH_MATERIAL *, Render_Color &, double &, double &, double &, double &) { return 1; }
    virtual int set_std_light(RH_LIGHT *, double, Render_Color const &, position const &) { return 1; }
    virtual int get_std_light(RH_LIGHT *, char const *&, double &, Render_Color &, position &) { return 1; }
    virtual int set_std_background(RH_BACKGROUND *, Render_Color const &, Render_Color const &) { return 1; }
    virtual int get_std_background(RH_BACKGROUND *, char const *&, Render_Color &, Render_Color &) { return 1; }
    virtual void delete_env(void *) {}
    // These two are asked of the head of the list only, so a renderer in front that keeps this
    // default yields null even if one behind it could make the environment.
    virtual void *render_cube_env(int, double *) { return nullptr; }
    virtual void *create_cube_env(unsigned char **, int, int *, int *, cube_image_fn) { return nullptr; }
    virtual void initialise_image_utilities() {}
    virtual void terminate_image_utilities() {}
    virtual void set_conversion_method(int) {}
    virtual void set_conversion_colour_map(int, int, int, int, int, int, int) {}
    virtual void convert_image_start(int, int) {}
    virtual void convert_image_end() {}
    virtual void convert_rgb_scanline(unsigned char *, int *) {}
    virtual void convert_rgb_float_scanline(float *, int *) {}
    virtual void read_lightworks_image_size(FILE *, int *, int *) {}
    virtual void read_lightworks_image(FILE *, int, int, int, unsigned char *) {}
    // A new operation needs a virtual function here, a list method that picks the walk, and a
    // forwarder. Adding, removing or reordering virtual functions changes the layout that
    // separately built renderers rely on, so they must then be rebuilt.
    virtual void display_image(int, int, int, int, display_lines_fn, display_pixels_fn, display_free_fn) {}
};

// The list of renderers: whatever object an operation is called on, it walks the one list.
class rbase_callback_list : public toolkit_callback_list {
public:
    // Has to stay constexpr: the process-wide object is declared constinit, which does not compile
    // if construction needs code at run time.
    constexpr rbase_callback_list() {}
    // Hides the base class function of the same name, so that an object of another callback type
    // is rejected by the compiler. The unchecked casts made during the walks depend on this.
    void add(rbase_callback *cb) { toolkit_callback_list::add(cb); }
    void append(rbase_callback *cb) { toolkit_callback_list::append(cb); }

    // These methods share names with the virtual functions of rbase_callback but do not override
    // them, as the list is not itself a renderer. A changed signature has to be carried through
    // the virtual function, this method and the forwarder.
    int initialise();
    int initialise_supl_shaders();
    int terminate();
    int get_render_mode(Render_Mode &mode);
    int set_render_mode(Render_Mode mode);
    int render_entities(ENTITY_LIST const &entities, int flag);
    int render_cube_environment(ENTITY_LIST const &entities, int resolution, position const &centre,
                                RH_ENVIRONMENT_MAP *&map);
    // Returns 1 when some renderer accepted and 0 when none did or none is listed, whereas the
    // other int methods of this class return 1 for an empty list.
    int set_entity_list(ENTITY_LIST const &entities, int &count, void **&handles, int flag);
    int create_light_shadow(RH_LIGHT *light, ENTITY_LIST const &entities);
    int delete_light_shadow(RH_LIGHT *light);
    int get_control_variable(Render_Control_Var var, Render_Arg &value);
    int set_control_variable(Render_Control_Var var, Render_Arg const &value);
    void update_active_light_list();
    void update_current_background();
    void update_current_foreground();
    int set_output_mode(Output_Mode mode);
    int get_output_mode(Output_Mode &mode);
    int render_std_entities(ENTITY_LIST const &entities, ENTITY_LIST const &lights, RH_BACKGROUND *background,
                            Render_Mode mode, int flag);
    int set_std_material(RH_MATERIAL *m, Render_Color const &c, double a, double d, double s, double r);
    int get_std_material(RH_MATERIAL *m, Render_Color &c, double &a, double &d, double &s, double &r);
    int set_std_light(RH_LIGHT *l, double intensity, Render_Color const &c, position const &p);
    int get_std_light(RH_LIGHT *l, char const *&type, double &intensity, Render_Color &c, position &p);
    int set_std_background(RH_BACKGROUND *b, Render_Color const &top, Render_Color const &bottom);
    int get_std_background(RH_BACKGROUND *b, char const *&type, Render_Color &top, Render_Color &bottom);
    void delete_env(void *environment);
    void *render_cube_env(int resolution, double *centre);
    void *create_cube_env(unsigned char **images, int channels, int *widths, int *heights, cube_image_fn fn);
    void initialise_image_utilities();
    void terminate_image_utilities();
    void set_conversion_method(int method);
    void set_conversion_colour_map(int a, int b, int c, int d, int e, int f, int g);
    void convert_image_start(int width, int height);
    void convert_image_end();
    void convert_rgb_scanline(unsigned char *rgb, int *pixels);
    void convert_rgb_float_scanline(float *rgb, int *pixels);
    void read_lightworks_image_size(FILE *fp, int *width, int *height);
    void read_lightworks_image(FILE *fp, int a, int b, int c, unsigned char *image);
    void display_image(int a, int b, int c, int d, display_lines_fn lines, display_pixels_fn pixels,
                       display_free_fn free_fn);
};

// An application's image callback; the base does nothing and is never interrupted.
class rbase_app_callback : public toolkit_callback {
public:
    ~rbase_app_callback() override = default;
    // The three image functions return nothing, so a callback cannot refuse an image;
    // check_interrupt is the only one that answers the renderer.
    virtual void image_end(int) {}
    virtual void image_start(int, int, int, int, int, float, int) {}
    virtual void image_scanline(int, void *) {}
    // Zero passes the poll on to the next callback, so a callback with no interest in interrupts
    // does not mask one that has.
    virtual int check_interrupt() { return 0; }
};

// Follows the same pattern as the renderer list, including the typed add and append and the
// constexpr constructor that its constinit object needs.
class rbase_app_callback_list : public toolkit_callback_list {
public:
    constexpr rbase_app_callback_list() {}
    void add(rbase_app_callback *cb) { toolkit_callback_list::add(cb); }
    void append(rbase_app_callback *cb) { toolkit_callback_list::append(cb); }
    void image_start(int a, int x, int y, int width, int height, float gamma, int clear);
    void image_scanline(int line, void *pixels);
    void image_end(int a);
    int check_interrupt();
};

// The one list of each kind, from load to unload.
rbase_callback_list &rbase_renderers();
// Gives access to operations that have no free function here, such as append.
rbase_app_callback_list &rbase_app_callbacks();

// Registration: at the head; removing deletes the object, listed or not; null is ignored.
void add_rbase_cb(rbase_callback *cb);
// Since the object is deleted, it must have been created with new and must not be owned or used by
// anyone else afterwards.
void remove_rbase_cb(rbase_callback *cb);
void add_rbase_app_cb(rbase_app_callback *cb);
void remove_rbase_app_cb(rbase_app_callback *cb);
// Does nothing at present, so no other call depends on it.
void InitialiseRBASE();

// Forwarders to the renderers.
int rh_initialise();
// A separate step that rh_initialise does not perform; the caller makes both calls.
int rh_initialise_supl_shaders();
int rh_terminate();
int rh_get_render_mode(Render_Mode &mode);
int rh_set_render_mode(Render_Mode mode);
int rh_render_entities(ENTITY_LIST const &entities, int flag);
int rh_render_cube_environment(ENTITY_LIST const &entities, int resolution, position const &centre,
                               RH_ENVIRONMENT_MAP *&map);
// Read the result the other way round from its neighbours: 0 is the normal answer when no renderer
// is registered, and count and handles are then not set.
int rh_set_entity_list(ENTITY_LIST const &entities, int &count, void **&handles, int flag);
int rh_create_light_shadow(RH_LIGHT *light, ENTITY_LIST const &entities);
int rh_delete_light_shadow(RH_LIGHT *light);
// Fill value before the call if an unanswered request must be recognised, because the result is 1
// in that case too.
int rh_get_control_variable(Render_Control_Var var, Render_Arg &value);
int rh_set_control_variable(Render_Control_Var var, Render_Arg const &value);
void rh_update_active_light_list();
void rh_update_current_background();
void rh_update_current_foreground();
int rh_set_output_mode(Output_Mode mode);
int rh_get_output_mode(Output_Mode &mode);
int rh_render_std_entities(ENTITY_LIST const &entities, ENTITY_LIST const &lights, RH_BACKGROUND *background,
                           Render_Mode mode, int flag);
int rh_set_std_material(RH_MATERIAL *m, Render_Color const &c, double a, double d, double s, double r);
int rh_get_std_material(RH_MATERIAL *m, Render_Color &c, double &a, double &d, double &s, double &r);
int rh_set_std_light(RH_LIGHT *l, double intensity, Render_Color const &c, position const &p);
int rh_get_std_light(RH_LIGHT *l, char const *&type, double &intensity, Render_Color &c, position &p);
int rh_set_std_background(RH_BACKGROUND *b, Render_Color const &top, Render_Color const &bottom);
int rh_get_std_background(RH_BACKGROUND *b, char const *&type, Render_Color &top, Render_Color &bottom);
void pi_delete_environment(void *environment);
void *pi_render_cube_environment(int resolution, double *centre);
// The result is an opaque handle, or null when there is no renderer or the head makes none. It is
// given back through pi_delete_environment.
void *pi_create_cube_environment(unsigned char **images, int channels, int *widths, int *heights, cube_image_fn fn);
void rh_initialise_image_utilities();
void rh_terminate_image_utilities();
void rh_set_conversion_method(int method);
void rh_set_conversion_colour_map(int a, int b, int c, int d, int e, int f, int g);
void rh_convert_image_start(int width, int height);
void rh_convert_image_end();
void rh_convert_rgb_scanline(unsigned char *rgb, int *pixels);
void rh_convert_rgb_float_scanline(float *rgb, int *pixels);
void rh_read_lightworks_image_size(FILE *fp, int *width, int *height);
void rh_read_lightworks_image(FILE *fp, int a, int b, int c, unsigned char *image);
void rh_display_image(int a, int b, int c, int d, display_lines_fn lines, display_pixels_fn pixels,
                      display_free_fn free_fn);

// Forwarders to the application, called by the renderer.
void rh_image_start(int a, int x, int y, int width, int height, float gamma, int clear);
// Expected between rh_image_start and rh_image_end; the order is left to the renderer and is not
// enforced.
void rh_image_scanline(int line, void *pixels);
void rh_image_end(int a);
// Returns 1 as soon as one application callback asks to stop, otherwise 0, also when none is
// registered.
int rh_check_interrupt();
