// Rendered images painted into views.

#include "viewkit/display/rendered_image.h"

#include <math.h>

#include "kernel/geomhusk/check_outcome.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/interrupt/interrupt.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "renderkit/intrface/render_api.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_hooks.h"

namespace {

constinit view3d *image_view = nullptr;
// Kept from image_start because image_scanline is given just the row and its pixels.
constinit int image_x = 0, image_width = 0;
constinit int *scanline = nullptr;
// Nonzero while the current image's pixels must be turned into colour map indices before they are
// drawn.
constinit int convert = 0;

void free_scanline() {
    delete[] scanline;
    scanline = nullptr;
}

// A deleted view takes no more images.
void forget_view(view3d *view) {
    if (view == image_view)
        image_view = nullptr;
}

// The constructor of this static object installs the hook at load, before any view can be deleted
// by the program's main code.
struct hook_at_load {
    hook_at_load() { get_view_hooks().image_view_deleted = forget_view; }
} hook_installed;

}  // namespace

view3d *get_image_view() { return image_view; }

// Prepares one image: it sizes the scanline buffer, sets up colour conversion to suit the view,
// then opens the image in the view. Scanlines and image_end depend on this state.
void toolkit_rbase_app_callback::image_start(int, int x, int y, int width, int height, float, int clear) {
    image_x = x;
    image_width = width;
    if (image_view == nullptr)
        return;
    // A buffer may be left from an image that was never ended.
    free_scanline();
    // A width of 0 or less leaves the buffer null, and image_scanline then paints nothing.
    if (width > 0)
        scanline = new int[width];
    ColorMode mode = COLOR_DIRECT;
    int a = 0, b = 0, c = 0;
    image_view->get_color_map(mode, a, b, c);
    if (mode == COLOR_DIRECT) {
        convert = 0;
    } else {
        // For a colour cube of 6 levels each, the largest level is 5 and the multipliers are 36, 6
        // and 1, so full white has index 5 × 36 + 5 × 6 + 5 = 215, the last of 216.
        convert = 1;
        if (mode == COLOR_GREY) {
            check_outcome(api_rh_set_conversion_colour_map(a - 1, b - 1, c - 1, 1, 1, 1, 0));
            check_outcome(api_rh_set_conversion_method(4));
        } else if (mode == COLOR_PALETTE) {
            check_outcome(api_rh_set_conversion_colour_map(1, 1, 1, 1, 1, 1, 0));
            check_outcome(api_rh_set_conversion_method(3));
        } else {
            // A colour cube whose index is red × b × c + green × c + blue.
            check_outcome(api_rh_set_conversion_colour_map(a - 1, b - 1, c - 1, b * c, c, 1, 0));
            Render_Mode render_mode = (Render_Mode)0;
            check_outcome(api_rh_get_render_mode(render_mode));
            int const m = (int)render_mode;
            check_outcome(api_rh_set_conversion_method(m == 0 || m == 2 ? 6 : 1));
        }
        // Conversion starts after the map and method are set, as both govern how it runs.
        check_outcome(api_rh_convert_image_start(width, height));
    }
    if (clear)
        image_view->clear();
    image_view->image_start(x, y, width, height);
}

void toolkit_rbase_app_callback::image_scanline(int y, void *rgb) {
    // Nothing to paint into before an image has started.
    if (image_view == nullptr || scanline == nullptr || rgb == nullptr)
        return;
    if (convert) {
        check_outcome(api_rh_convert_rgb_scanline(static_cast<unsigned char *>(rgb), scanline));
    } else {
        auto const *bytes = static_cast<unsigned char const *>(rgb);
        // Three bytes become one integer with red highest: 255, 128, 0 gives 0xFF8000. Reading
        // them as unsigned keeps values above 127 from turning negative.
        for (int i = 0; i < image_width; ++i)
            scanline[i] = bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2];
    }
    image_view->draw_scanline(image_x, y, image_width, scanline);
}

void toolkit_rbase_app_callback::image_end(int) {
    // The view may have been deleted during the image, which leaves the buffer as the one thing to
    // free here.
    if (image_view == nullptr || scanline == nullptr) {
        free_scanline();
        return;
    }
    image_view->image_end();
    free_scanline();
    if (convert)
        check_outcome(api_rh_convert_image_end());
}

// The leading colons pick the global function; without them the method would call itself.
int toolkit_rbase_app_callback::check_interrupt() { return ::check_interrupt(); }

outcome api_prepare_to_render(view3d *view) {
    API_NOP_BEGIN
        image_view = view;
        // The target view is stored before this test, so null still has an effect: later images go
        // nowhere and the render environment keeps its camera.
        if (view != nullptr) {
            position const eye = view->get_eye(), target = view->get_target();
            vector const up = view->get_up();
            double const w = view->get_width(), h = view->get_height();
            // The field is measured over the shorter side of the view. In a parallel view it is
            // that length itself.
            double const small = w < h ? w : h;
            int projection = 0;
            double field = small;
            if (view->get_perspective()) {
                projection = 1;
                // This is the full angle in degrees, twice the half angle. A shorter side of 20
                // seen from a distance of 10 gives atan2(10, 10), or 45 degrees, and so a field of
                // 90.
                field = atan2(small / 2.0, (eye - target).len()) * 360.0 / 3.1415926535898;
            }
            check_outcome(api_rh_set_view(eye, target, up, (Projection_Type)projection, field));
            check_outcome(api_rh_set_clipping(view->get_hither(), view->get_yon()));
            int x = 0, y = 0, pw = 0, ph = 0;
            view->get_viewport(x, y, pw, ph);
            check_outcome(api_rh_set_resolution(pw, ph, 1.0, 1.0));
        }
        // An interrupt left from earlier work could otherwise stop the new render at its first
        // check.
        clear_interrupt();
    API_NOP_END
    return result;
}
