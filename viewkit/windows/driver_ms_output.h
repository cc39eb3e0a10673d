#pragma once
// The window driver's drawing on other devices: a metafile (enhanced or old-style, to a file, a
// placeable file or the clipboard) and a printed page through the print dialog. Their views are
// made from a window view and take its camera, rendering context and viewport; deleting the view
// finishes the file, the clipboard data or the print job.

#include <string>

#include "viewkit/windows/driver_ms.h"

extern module_debug drv_mf_module_header;
extern module_debug view3dmf_module_header;
extern module_debug drv_mp_module_header;
extern module_debug view3dmp_module_header;

class driver_MS_Metafile : public driver_MS {
    // The file name, copied; empty with has_name_ 0 for the clipboard.
    std::string name_;
    int has_name_;
    int width_, height_;
    int enhanced_;
    int placeable_;

    void write_placeable(HMETAFILE metafile);

public:
    driver_MS_Metafile(driver_MS *source, char const *name, int enhanced, int placeable);
    driver_MS_Metafile(driver_MS_Metafile const &other) = default;
    driver_MS_Metafile &operator=(driver_MS_Metafile const &other) = default;
    ~driver_MS_Metafile() override;

    // The picture's size in millimetres.
    int width_mm() const { return width_; }
    int height_mm() const { return height_; }
};

class driver_MS_Printer : public driver_MS {
    char const *output_;
    PRINTDLGA print_dialog_;
    // 1 once Init_Printer made the recording that the deletion prints.
    int recording_;

    void Get_Printer();

public:
    explicit driver_MS_Printer(driver_MS *source);
    // The viewport in millimetres on the page.
    driver_MS_Printer(int x, int y, int w, int h, driver_MS *source);
    driver_MS_Printer(driver_context *source, HWND window);
    driver_MS_Printer(driver_MS_Printer const &other) = default;
    driver_MS_Printer &operator=(driver_MS_Printer const &other) = default;
    ~driver_MS_Printer() override;

    int HavePrinter() const { return dc_ != nullptr; }
    HDC get_device_context() override { return dc_; }
    int Init_Printer();
};

class view_3d_MS_Metafile : public view_3d_MS {
public:
    view_3d_MS_Metafile(view_3d_MS *source, char const *name, int enhanced, int placeable);
    ~view_3d_MS_Metafile() override;
};

class view_3d_MS_Printer : public view_3d_MS {
public:
    explicit view_3d_MS_Printer(view_3d_MS *source);
    view_3d_MS_Printer(view3d *source, HWND window);
    ~view_3d_MS_Printer() override;
    int Init_Printer();
};
