// Commands of the interaction library: "draw" pictures every body of a save file into a binary
// colour PNM file, in a parallel view from a direction (isometric, from (1, 1, 1), unless told)
// fitted to the bodies' box with a margin of 5 % of the picture round it. Where the hidden-line
// library can say what is seen, seen lines are white and hidden ones grey; where it cannot,
// every edge is drawn white.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "hidlines/hidlines.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/topology_gather.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/box.h"
#include "tools/obri/obri_command.h"
#include "tools/obri/raster_driver.h"
#include "viewkit/view/view3d.h"

namespace {

bool read_size(char const *text, int &v) {
    long n = 0;
    if (!obri_read_integer(text, 1, 10000, n))
        return false;
    v = (int)n;
    return true;
}

// "x,y,z": three finite numbers, not all 0, and nothing else.
bool read_direction(char const *text, vector &v) {
    double c[3];
    char const *at = text;
    for (int i = 0; i < 3; ++i) {
        at = obri_scan_number(at, c[i]);
        if (at == nullptr)
            return false;
        if (i < 2) {
            if (*at != ',')
                return false;
            ++at;
        }
    }
    double d[3];
    if (*at != '\0' || !obri_direction(c[0], c[1], c[2], d))
        return false;
    v = vector(d[0], d[1], d[2]);
    return true;
}

// Segments of straight curves need their ends only; curved ones are followed this finely.
constexpr int curve_steps = 64;

// The piece [a, b] of the edge's parameters, as a polyline in model space.
void draw_piece(view3d *view, EDGE *e, transf const *placed, double a, double b) {
    if (e == nullptr || e->geometry() == nullptr || !(b > a))
        return;
    curve const &c = e->geometry()->equation();
    bool const reversed = e->sense() == 1;
    int const steps = dynamic_cast<straight const *>(&c) ? 1 : curve_steps;
    std::vector<position> points;
    for (int i = 0; i <= steps; ++i) {
        double const t = a + (b - a) * i / steps;
        points.push_back(c.eval_position(reversed ? -t : t) * placed);
    }
    view->draw_polyline_3d_positions((int)points.size(), points.data(), 0);
}

transf const *placement(BODY *b) {
    TRANSFORM *t = b ? b->transform() : nullptr;
    return t ? &t->transform() : nullptr;
}

rgb_color const seen(1, 1, 1), hidden(0.5, 0.5, 0.5);

// The result edges of the hidden-line library: hidden pieces first, so that seen ones lie on
// top where they cross. Smooth pieces (between faces meeting tangentially) are left out.
void draw_hidden_lines(view3d *view, ENTITY_LIST &results) {
    for (int pass = 0; pass < 2; ++pass) {
        view->set_foreground_rgb(pass == 0 ? hidden : seen);
        for (int i = 0; i < results.count(); ++i) {
            PHL_EDGE const *r = static_cast<PHL_EDGE *>(results[i]);
            for (PHL_SEGMENT const *s = r->segment(); s; s = s->next()) {
                PHL_SEGMENT::PhlSegVis const v = s->visibility();
                bool const is_seen = v == PHL_SEGMENT::PHL_SEG_VISIBLE;
                bool const is_hidden = v == PHL_SEGMENT::PHL_SEG_HIDDEN || v == PHL_SEGMENT::PHL_SEG_OCCLUDED;
                if (pass == 0 ? is_hidden : is_seen)
                    draw_piece(view, r->edge(), placement(r->body()), s->start_pt(), s->end_pt());
            }
        }
    }
}

// Every edge of the bodies, seen or not.
void draw_all_edges(view3d *view, ENTITY_LIST &bodies) {
    view->set_foreground_rgb(seen);
    for (int i = 0; i < bodies.count(); ++i) {
        BODY *b = static_cast<BODY *>(bodies[i]);
        ENTITY_LIST faces, edges, vertices;
        body_face_edge_vert(b, faces, edges, vertices);
        for (int j = 0; j < edges.count(); ++j) {
            EDGE *e = static_cast<EDGE *>(edges[j]);
            if (e == nullptr)
                continue;
            interval const r = e->param_range();
            if (r.finite())
                draw_piece(view, e, placement(b), r.start_pt(), r.end_pt());
        }
    }
}

// The camera looks along -out at the middle of the box, parallel, its window the picture's
// aspect, as small as holds the box's projection inside the margins.
void aim(view3d *view, box const &b, vector const &out, int width, int height) {
    position const mid = interpolate(0.5, b.low(), b.high());
    unit_vector const o = normalise(out);
    // Up is the projection of z, or of y when looking along z.
    vector const z(0, 0, 1);
    vector up = z - (z % o) * o;
    if (up.len() < 1e-6) {
        vector const y(0, 1, 0);
        up = y - (y % o) * o;
    }
    unit_vector const u = normalise(up), r = normalise(u * o);
    double half_w = 0, half_h = 0, depth = 0;
    for (int k = 0; k < 8; ++k) {
        position const p((k & 1 ? b.high() : b.low()).x(), (k & 2 ? b.high() : b.low()).y(),
                         (k & 4 ? b.high() : b.low()).z());
        vector const d = p - mid;
        half_w = fmax(half_w, fabs(d % r));
        half_h = fmax(half_h, fabs(d % u));
        depth = fmax(depth, d.len());
    }
    // A box of no extent (a point) still gets a window.
    if (half_w <= 0 && half_h <= 0)
        half_w = half_h = 1;
    double const inner_w = 0.9 * width, inner_h = 0.9 * height;
    double const per_pixel = fmax(2 * half_w / inner_w, 2 * half_h / inner_h);
    double const distance = 2 * depth + 1;
    view->set_perspective(0);
    view->set_target(mid);
    view->set_eye(mid + distance * o);
    view->set_up(u);
    view->set_hither(0.025);
    view->set_yon(2 * distance + 1);
    view->set_width(per_pixel * width);
    view->set_height(per_pixel * height);
}

outcome draw_bodies(ENTITY_LIST &bodies, vector const &out, int width, int height, FILE *file, int &written) {
    written = 0;
    view3d *view = nullptr;
    API_BEGIN
        raster_driver *driver = nullptr;
        view = raster_view(width, height, driver);
        box all;
        for (int i = 0; i < bodies.count(); ++i) {
            BODY *b = static_cast<BODY *>(bodies[i]);
            all |= get_body_box(b, placement(b));
        }
        if (all.empty())
            all = box(position(-1, -1, -1), position(1, 1, 1));
        aim(view, all, out, width, height);
        driver->clear();
        ENTITY_LIST results;
        position const target = view->get_target(), eye = view->get_eye();
        outcome const hl = bodies.count() ? api_phl_compute(bodies, 0, eye, target, 0, results) : outcome(0);
        if (hl.ok() && results.count() > 0)
            draw_hidden_lines(view, results);
        else
            draw_all_edges(view, bodies);
        written = write_raster_ppm(*driver, file);
        file = nullptr;
    API_END
    if (file != nullptr)
        fclose(file);
    delete view;
    return result;
}

int run_draw(int argc, char **argv);
obri_command const draw_cmd("draw", "FILE OUT.ppm [width height] [--view x,y,z]", run_draw,
                            "  FILE           a save file (text or binary) of one or more bodies\n"
                            "  OUT.ppm        the picture written, a binary colour PNM file\n"
                            "  width height   its size in pixels, 1 to 10000 each (default 400 300)\n"
                            "  --view x,y,z   the direction the bodies are seen from, of any length but 0\n"
                            "                 (default 1,1,1)\n"
                            "Draws the bodies' edges in a parallel view fitted to their box with a margin of\n"
                            "5 %: seen lines white, hidden ones grey. Prints nothing.\n");

int run_draw(int argc, char **argv) {
    char const *args[4] = {};
    int n = 0;
    vector out(1, 1, 1);
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--view") == 0) {
            if (i + 1 >= argc || !read_direction(argv[++i], out))
                return obri_usage(draw_cmd);
        } else if (n < 4) {
            args[n++] = argv[i];
        } else {
            return obri_usage(draw_cmd);
        }
    }
    if (n != 2 && n != 4)
        return obri_usage(draw_cmd);
    int width = 400, height = 300;
    if (n == 4 && (!read_size(args[2], width) || !read_size(args[3], height)))
        return obri_usage(draw_cmd);
    api_start_modeller(0);
    ENTITY_LIST tops;
    if (int const e = obri_restore_file(args[0], tops))
        return e;
    ENTITY_LIST bodies;
    for (int i = 0; i < tops.count(); ++i)
        if (is_BODY(tops[i]))
            bodies.add(tops[i]);
    if (bodies.count() == 0)
        return obri_fail_own("NO_BODIES", "no bodies in %s", args[0]);
    obri_output file(args[1]);
    if (!file.ok())
        return 1;
    int written = 0;
    outcome const drawn = draw_bodies(bodies, out, width, height, file.stream("wb"), written);
    if (!drawn.ok())
        return obri_fail(drawn.error_number(), ("drawing the bodies of " + std::string(args[0])).c_str());
    if (!written)
        return obri_fail_own("CANNOT_WRITE", "cannot write %s", args[1]);
    return file.commit();
}

}  // namespace
