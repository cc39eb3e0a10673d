#pragma once
// Rendered images in views: the application callback that paints a renderer's scanlines into
// the view that api_prepare_to_render chose, and that call, which also hands the view's camera,
// clipping and size to the render environment.

#include "kernel/kernapi/api/outcome.h"
#include "renderkit/intrface/rbase_callback.h"

class view3d;

class toolkit_rbase_app_callback : public rbase_app_callback {
public:
    void image_end(int) override;
    void image_start(int, int x, int y, int width, int height, float, int clear) override;
    void image_scanline(int y, void *rgb) override;
    int check_interrupt() override;
};

// The view images go to (null: nowhere).
view3d *get_image_view();

outcome api_prepare_to_render(view3d *view);
