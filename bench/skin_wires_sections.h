#pragma once
// The sections the skinning benchmarks share: five closed sections of four circular arcs each,
// every arc in a plane of its own (the sections are not planar), on rising, widening and
// turning rings; and OBRI's round through them by zk_skin_wires.

#include <math.h>

#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "lofter/lofter.h"

namespace skin_sections {

constexpr double pi = 3.14159265358979323846;
constexpr int sections = 5, arcs = 4;

// Corner k of section i and the point halfway along the arc from it to corner k + 1.
inline position corner(int i, int k) {
    double const a = k * pi / 2 + 0.15 * i, r = 3.0 + 0.4 * sin(1.3 * i);
    return position(r * cos(a), r * sin(a), 2.0 * i + ((k & 1) ? 0.6 : 0.0));
}
inline position halfway(int i, int k) {
    double const a = (k + 0.5) * pi / 2 + 0.15 * i, r = 3.3 + 0.4 * sin(1.3 * i);
    return position(r * cos(a), r * sin(a), 2.0 * i + 0.3);
}

// The circle through three points: centre, unit normal (p, q, s anticlockwise) and radius.
inline void circle_through(position const &p, position const &q, position const &s, position &centre,
                           unit_vector &normal, double &radius) {
    vector const a = q - p, b = s - p, n = a * b;
    double const nn = n % n;
    centre = p + ((a % a) * (b * n) + (b % b) * (n * a)) / (2.0 * nn);
    normal = normalise(n);
    radius = (p - centre).len();
}

// Section i as a closed wire body of four arc edges.
inline BODY *section_body(int i) {
    VERTEX *v[arcs];
    for (int k = 0; k < arcs; ++k)
        v[k] = new VERTEX(new APOINT(corner(i, k)));
    COEDGE *first = nullptr, *last = nullptr;
    for (int k = 0; k < arcs; ++k) {
        position const p = corner(i, k), m = halfway(i, k), q = corner(i, (k + 1) % arcs);
        position c;
        unit_vector n;
        double r = 0;
        circle_through(p, m, q, c, n, r);
        auto *e = new EDGE(v[k], v[(k + 1) % arcs], new ELLIPSE(c, n, p - c, 1.0), 0);
        v[k]->add_edge(e);
        last = new COEDGE(e, 0, last, k == arcs - 1 ? first : nullptr);
        if (k == 0)
            first = last;
    }
    auto *w = new WIRE(first, nullptr);
    COEDGE *c = first;
    do {
        c->set_wire(w);
        c = c->next();
    } while (c != first);
    return new BODY(w);
}

// One round: the sections and the sheet through them, in a board undone afterwards; the
// sheet's area when asked (-1 when the skin fails), and its face count.
inline double obri_round(bool measure, int *faces = nullptr) {
    double area = -1.0;
    open_bulletin_board(0);
    BODY *in[sections];
    for (int i = 0; i < sections; ++i)
        in[i] = section_body(i);
    BODY *sheet = nullptr;
    int err = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        zk_skin_wires(sections, in, sheet, 0, 0, 0, 0);
    EXCEPTION_CATCH(false)
        err = error_no;
        error_no = 0;
    EXCEPTION_END
    if (err == 0 && sheet && measure) {
        double achieved = 0.0;
        area = ent_area_prop(sheet, 1e-6, achieved).area();
        if (faces) {
            int n = 0;
            for (FACE *f = sheet->lump()->shell()->face_list(); f; f = f->next_in_list())
                ++n;
            *faces = n;
        }
    }
    close_bulletin_board(0, 1);
    return area;
}

}  // namespace skin_sections
