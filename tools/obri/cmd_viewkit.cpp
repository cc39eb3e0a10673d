// Commands of the interaction library: "draw" pictures every body of a save file, as wire
// frame in one view fitted to them, into a binary colour PNM file.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tools/obri/obri_command.h"
#include "tools/obri/raster_driver.h"
#include "viewkit/display/display_list_context.h"
#include "viewkit/view/view3d.h"

namespace {

// A text file begins with the digits of its header; binary files with bytes.
int is_text_file(FILE *fp) {
    char head[15];
    size_t const n = fread(head, 1, sizeof head, fp);
    rewind(fp);
    if (n == sizeof head && memcmp(head, "OBRI BinaryFile", sizeof head) == 0)
        return 0;
    size_t i = 0;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < n && ((head[i] >= '0' && head[i] <= '9') || head[i] == '-');
}

bool read_size(char const *text, int &v) {
    char *end = nullptr;
    long const n = strtol(text, &end, 10);
    if (end == text || *end != '\0' || n <= 0 || n > 10000)
        return false;
    v = (int)n;
    return true;
}

// Every body displayed in a display-list context with one raster view, fitted and drawn.
outcome draw_bodies(ENTITY_LIST &tops, int width, int height, char const *out, int &written) {
    written = 0;
    display_list_context *context = nullptr;
    API_BEGIN
        context = new display_list_context;
        raster_driver *driver = nullptr;
        view3d *view = raster_view(width, height, driver);
        context->add_view(view);
        tops.init();
        while (ENTITY *e = tops.next())
            if (is_BODY(e))
                context->add(e, 1);
        zoom_all_in_view(view, 1.0, 1);
        written = write_raster_ppm(*driver, out);
    API_END
    delete context;
    return result;
}

int run_draw(int argc, char **argv);
obri_command const draw_cmd("draw", "FILE OUT.ppm [width height]", run_draw);

int run_draw(int argc, char **argv) {
    if (argc != 3 && argc != 5)
        return obri_usage(draw_cmd);
    int width = 400, height = 300;
    if (argc == 5 && (!read_size(argv[3], width) || !read_size(argv[4], height)))
        return obri_usage(draw_cmd);
    api_start_modeller(0);
    FILE *fp = fopen(argv[1], "rb");
    ENTITY_LIST tops;
    // A file that cannot be opened reaches the restore as no file, which names the error.
    outcome const r = api_restore_entity_list(fp, fp != nullptr && is_text_file(fp), tops);
    if (fp != nullptr)
        fclose(fp);
    if (!r.ok())
        return obri_fail(r.error_number());
    int written = 0;
    outcome const drawn = draw_bodies(tops, width, height, argv[2], written);
    if (!drawn.ok())
        return obri_fail(drawn.error_number());
    if (!written) {
        fprintf(stderr, "error: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace
