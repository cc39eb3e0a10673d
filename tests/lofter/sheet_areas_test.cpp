// The areas of skin, loft and net sheets by the mass properties, with their exact parameter
// curves: against the closed form where the sheet is a known surface (cylinders and frusta
// through circles, a prism through squares, planes through straight sections, a pyramid's
// frustum), also asked to 1e-13, and always against the area with every parameter curve fitted
// to its edge as it was before the curves on parameter lines were made exact (the fit held on
// the parameter line where the curve is one), within 1e-12 relative (the sweeps' table is in
// the pathkit tests); and a net of lines in a plane, whose surface lies within resabs of its
// square, against a second integration of that surface.

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/net_wires_grid.h"
#include "bench/skin_wires_sections.h"
#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/lofter/lofter_test_support.h"
#include "tests/support/pcurve_checks.h"
#include "tests/support/surface_area.h"

namespace {

using namespace lofter_test;

double area_of(BODY *b, double accuracy = 1e-6) {
    double achieved = 0.0;
    return ent_area_prop(b, accuracy, achieved).area();
}

// Every coedge's parameter curve replaced by the fit of its edge on the face's surface, held
// at the constant parameter where the exact curve is a parameter line.
void refit_pcurves(BODY *b) {
    ENTITY_LIST faces;
    get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) {
        FACE *f = (FACE *)faces[i];
        surface const &s = f->geometry()->equation();
        for (COEDGE *c : obri_test::face_coedges(f)) {
            if (c->geometry() == nullptr)
                continue;
            EDGE *e = c->edge();
            std::unique_ptr<curve> k(e->geometry()->trans_curve(NULL_REF, c->sense() != e->sense()));
            double const es = e->start_param(), ef = e->end_param();
            double const t0 = c->sense() == 0 ? es : -ef, t1 = c->sense() == 0 ? ef : -es;
            k->limit(interval(t0, t1));
            pcurve fitted(*k, s, resfit * 0.1);
            ASSERT_NE(fitted.cur(), nullptr);
            bs2_curve const exact = c->geometry()->equation().cur();
            double value = 0.0;
            int flag = 0, dir = -1;
            if (obri_test::on_parameter_line(c))
                dir = bs2_curve_constant_u(exact, value, flag) ? 0 : bs2_curve_constant_v(exact, value, flag) ? 1 : -1;
            if (dir >= 0) {
                int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
                position *P = nullptr;
                double *w = nullptr, *kv = nullptr;
                bs2_curve_to_array(fitted.cur(), degree, rational, form, n, P, w, nk, kv);
                for (int j = 0; j < n; ++j)
                    P[j] = dir == 0 ? position(value, P[j].y(), 0.0) : position(P[j].x(), value, 0.0);
                bs2_curve held =
                    bs2_curve_from_ctrlpts(degree, rational, form == 1, form == 2, n, P, w, resnor, nk, kv, resnor);
                delete[] P;
                delete[] w;
                delete[] kv;
                ASSERT_NE(held, nullptr);
                fitted = pcurve(held, resfit * 0.1, s);
            }
            EXPECT_LT(obri_test::pcurve_gap(c), 1e-10);
            c->set_geometry(new PCURVE(fitted));
        }
    }
}

// A planar face bounded by the coedges of a closed wire of the given edges (anticlockwise
// about +z), and the coedges in loop order.
struct plane_face {
    BODY *body = nullptr;
    std::vector<COEDGE *> coedges;
};

plane_face face_of(std::vector<EDGE *> const &edges, double z) {
    plane_face f;
    COEDGE *first = nullptr, *last = nullptr;
    int const n = (int)edges.size();
    for (int i = 0; i < n; ++i) {
        last = new COEDGE(edges[i], 0, last, i == n - 1 ? first : nullptr);
        if (i == 0)
            first = last;
        f.coedges.push_back(last);
    }
    if (n == 1) {
        first->set_next(first);
        first->set_previous(first);
    }
    auto *face = new FACE(new LOOP(first, nullptr), nullptr, new PLANE(position(0, 0, z), unit_vector(0, 0, 1)), 0);
    f.body = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
    return f;
}

plane_face square_face(double half, double z) {
    position const p[4] = {position(-half, -half, z), position(half, -half, z), position(half, half, z),
                           position(-half, half, z)};
    VERTEX *v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = new_vertex(p[k]);
    std::vector<EDGE *> edges;
    for (int k = 0; k < 4; ++k)
        edges.push_back(line_edge(v[k], v[(k + 1) % 4]));
    return face_of(edges, z);
}

// The disc of radius r at height z bounded by n arcs of equal angle (one periodic edge for 1).
plane_face disc_face(double r, double z, int n) {
    VERTEX *v[8];
    for (int k = 0; k < n; ++k)
        v[k] = new_vertex(position(r * cos(2 * pi * k / n), r * sin(2 * pi * k / n), z));
    std::vector<EDGE *> edges;
    for (int k = 0; k < n; ++k) {
        auto *e = new EDGE(v[k], v[(k + 1) % n], new ELLIPSE(position(0, 0, z), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0),
                           0);
        if (n > 1)
            e->set_param_range(interval(2 * pi * k / n, 2 * pi * (k + 1) / n));
        v[k]->add_edge(e);
        if (n > 1)
            v[(k + 1) % n]->add_edge(e);
        edges.push_back(e);
    }
    return face_of(edges, z);
}

BODY *skin(std::vector<BODY *> const &in, int arc_length = 0) {
    BODY *body = nullptr;
    EXPECT_EQ(0, trapped([&] { zk_skin_wires((int)in.size(), in.data(), body, arc_length, 0, 0, 0); }));
    drop(in);
    return body;
}

BODY *loft(plane_face a, plane_face b, double factor) {
    Loft_Connected_Coedge_List s[2] = {{(int)a.coedges.size(), a.coedges.data(), 0, factor},
                                       {(int)b.coedges.size(), b.coedges.data(), 0, factor}};
    BODY *body = nullptr;
    EXPECT_EQ(0, trapped([&] { body = zk_loft_coedges(2, s, 0, 0, 0, 0, 0); }));
    drop({a.body, b.body});
    return body;
}

BODY *net(std::vector<BODY *> const &v, std::vector<BODY *> const &u) {
    BODY *body = nullptr;
    EXPECT_EQ(0, trapped([&] { zk_net_wires((int)v.size(), v.data(), (int)u.size(), u.data(), body, 0, 1e-3); }));
    drop(v);
    drop(u);
    return body;
}

BODY *segment(position const &a, position const &b) { return polyline({a, b}, false); }

struct area_case {
    char const *name;
    std::function<BODY *()> make;
    double closed_form;  // NaN: none, the refitted curves' area stands for it
    // How far the fitted curves may move the area: 1e-12 relative, but the take-off loft's
    // fits (to 1e-7 along its edges) move it by about 1.2e-11.
    double fitted_tolerance = 1e-12;
};

class SheetAreas : public LofterTest, public ::testing::WithParamInterface<int> {};

std::vector<area_case> const &area_cases() {
    double const nan = NAN;
    static std::vector<area_case> const cases = {
        {"SkinTwoCirclesIsACylinder", [] { return skin({circle(position(0, 0, 0), 1), circle(position(0, 0, 3), 1)}); },
         2 * pi * 3},
        {"SkinThreeCirclesUnevenlyApartIsACylinder",
         [] {
             return skin({circle(position(0, 0, 0), 1.5), circle(position(0, 0, 1), 1.5), circle(position(0, 0, 3), 1.5)});
         },
         2 * pi * 1.5 * 3},
        {"SkinTwoCirclesIsAFrustum", [] { return skin({circle(position(0, 0, 0), 1), circle(position(0, 0, 3), 2)}); },
         pi * (1 + 2) * sqrt(9.0 + 1.0)},
        {"SkinSquaresIsAPrism", [] { return skin({polygon(4, 1, 0), polygon(4, 1, 2)}); }, 4 * sqrt(2.0) * 2},
        {"SkinParallelSegmentsIsAPlane",
         [] {
             return skin({segment(position(0, 0, 0), position(2, 0, 0)), segment(position(0, 1, 0), position(2, 1, 0)),
                          segment(position(0, 3, 0), position(2, 3, 0))});
         },
         2.0 * 3.0},
        {"SkinOpenPolylinesInAPlane",
         [] {
             std::vector<BODY *> in;
             for (double y : {0.0, 1.0, 3.0})
                 in.push_back(polyline({position(0, y, 0), position(1, y, 0), position(2.5, y, 0)}, false));
             return skin(in);
         },
         2.5 * 3.0},
        {"LoftDiscsIsACylinder", [] { return loft(disc_face(1, 0, 1), disc_face(1, 3, 1), 0.0); }, 2 * pi * 3},
        {"LoftSquaresIsAPyramidsFrustum", [] { return loft(square_face(1, 0), square_face(0.5, 2), 0.0); },
         4 * 0.5 * (2 + 1) * sqrt(4.25)},
        {"SkinOfArcSections",
         [] {
             std::vector<BODY *> in;
             for (int i = 0; i < skin_sections::sections; ++i)
                 in.push_back(skin_sections::section_body(i));
             return skin(in);
         },
         nan},
        {"SkinOfArcSectionsByArcLength",
         [] {
             std::vector<BODY *> in;
             for (int i = 0; i < skin_sections::sections; ++i)
                 in.push_back(skin_sections::section_body(i));
             return skin(in, 1);
         },
         nan},
        {"LoftArcDiscsWithTakeOff", [] { return loft(disc_face(2, 0, 3), disc_face(1.2, 3, 3), 1.0); }, nan, 2e-11},
        {"NetOfWavySplines",
         [] {
             std::vector<BODY *> v, u;
             for (int k = 0; k < 5; ++k) {
                 v.push_back(net_grid::net_wire(true, k));
                 u.push_back(net_grid::net_wire(false, k));
             }
             return net(v, u);
         },
         nan},
    };
    return cases;
}

TEST_P(SheetAreas, ByTheExactParameterCurves) {
    area_case const &k = area_cases()[GetParam()];
    trial([&] {
        BODY *body = k.make();
        ASSERT_NE(body, nullptr);
        double const area = area_of(body);
        if (!isnan(k.closed_form)) {
            EXPECT_NEAR(area, k.closed_form, 1e-12 * k.closed_form);
            EXPECT_NEAR(area_of(body, 1e-13), k.closed_form, 1e-12 * k.closed_form);
        }
        refit_pcurves(body);
        double const fitted = area_of(body);
        EXPECT_NEAR(area, fitted, k.fitted_tolerance * area);
        drop({body});
    });
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetAreas, ::testing::Range(0, (int)area_cases().size()),
                         [](::testing::TestParamInfo<int> const &i) { return std::string(area_cases()[i.param].name); });

}  // namespace

namespace {

using namespace lofter_test;

// The area of the face's own surface over its parameter box (20 x 20 cells of 5 x 5 points), a
// second method beside the mass properties' boundary integrals.
double gauss_area(surface const &s) { return obri_test::parameter_box_area(s, 20, 5); }

// A 3 x 3 net of straight lines over the square [0, 2] x [0, 2] in z = 0. The net surface goes
// through the crossings as the curve-curve intersection finds them, within resabs (the rows at
// y = 1 and 2 a resabs off along the U lines), so it lies in the plane and inside the square,
// short of its far side by under resabs: its area 4 - 1e-6, which the mass properties give to
// 1e-12 of the surface's own (asked to 1e-6 or to 1e-13 alike). The planar net is the square.
TEST_F(LofterTest, NetOfPlanarLinesLiesWithinResabsOfTheSquare) {
    auto family = [](bool along_x) {
        std::vector<BODY *> w;
        for (int k = 0; k < 3; ++k)
            w.push_back(along_x ? segment(position(0, k, 0), position(2, k, 0))
                                : segment(position(k, 0, 0), position(k, 2, 0)));
        return w;
    };
    trial([&] {
        BODY *body = net(family(true), family(false));
        ASSERT_NE(body, nullptr);
        ENTITY_LIST faces;
        get_faces(body, faces);
        ASSERT_EQ(faces.count(), 1);
        FACE *f = (FACE *)faces[0];
        surface const &s = f->geometry()->equation();
        interval const U = s.param_range_u(), V = s.param_range_v();
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j) {
                position const p = s.eval_position(par_pos(U.interpolate(i / 16.0), V.interpolate(j / 16.0)));
                EXPECT_LT(fabs(p.z()), 1e-12);
                for (double c : {p.x(), p.y()}) {
                    EXPECT_GT(c, -resabs);
                    EXPECT_LT(c, 2 + resabs);
                }
            }
        // The boundary runs along the square's sides within resabs.
        for (COEDGE *c : obri_test::face_coedges(f)) {
            EXPECT_LT(obri_test::pcurve_gap(c), 1e-10);
            curve const &k = c->edge()->geometry()->equation();
            interval const r = c->edge()->param_range();
            for (int q = 0; q <= 8; ++q) {
                position const p = k.eval_position(r.interpolate(q / 8.0));
                double const off = fmin(fmin(fabs(p.x()), fabs(p.x() - 2)), fmin(fabs(p.y()), fabs(p.y() - 2)));
                EXPECT_LT(off, resabs);
            }
        }
        double const second = gauss_area(s);
        EXPECT_NEAR(second, 4.0, 8 * resabs);  // the perimeter times resabs
        for (double asked : {1e-6, 1e-13}) {
            double achieved = 1.0;
            double const a = ent_area_prop(body, asked, achieved).area();
            EXPECT_LE(achieved, asked);
            EXPECT_NEAR(a, second, 1e-12 * second) << asked;
        }
        drop({body});

        std::vector<BODY *> const v = family(true), u = family(false);
        BODY *planar = nullptr;
        int made = 0;
        ASSERT_EQ(0, trapped([&] { made = zk_net_simplify_planar(3, v.data(), 3, u.data(), planar, 0); }));
        ASSERT_EQ(made, 1);
        EXPECT_NEAR(area_of(planar), 4.0, 1e-14);
        drop(v);
        drop(u);
        drop({planar});
    });
}

}  // namespace

namespace {

using namespace lofter_test;

// Skins of large circles: a band of radius 1e6 and height 1e9, and a flat ring between radii 7e7
// and 7e7 + 7, against their closed forms, at the default accuracy and at 1e-10. On the seam
// of such a skin (closed, not periodic, its ends apart by the kernel's 2π, 1.4e-8 at radius
// 1e6) the point routine found a seam point's parameters on the other side than its coedge's,
// now and then along the seam, and gave its strip the opposite sign: the band came out 15.6 %
// short and the ring 8.3 %, with their integrals claimed converged.
TEST_F(LofterTest, SkinsOfLargeCirclesHaveTheAreaOfTheirClosedForm) {
    struct large_skin {
        char const *name;
        double r0, z0, r1, z1;
        double area;
    } const skins[] = {
        {"band", 1e6, 0, 1e6, 1e9, 2 * pi * 1e6 * 1e9},
        {"ring", 7e7, 0, 7e7 + 7, 0, pi * (2 * 7e7 * 7 + 49)},
    };
    for (large_skin const &k : skins) {
        SCOPED_TRACE(k.name);
        trial([&] {
            BODY *body = skin({circle(position(0, 0, k.z0), k.r0), circle(position(0, 0, k.z1), k.r1)});
            ASSERT_NE(body, nullptr);
            for (double asked : {1e-6, 1e-10}) {
                double achieved = 1.0;
                double const a = ent_area_prop(body, asked, achieved).area();
                EXPECT_NEAR(k.area, a, asked * k.area) << asked;
                // The accuracy it reports covers its error (beyond the 2.2e-15 by which the
                // kernel's 2π turns each circle past a whole turn).
                EXPECT_LE(fabs(a - k.area) / k.area, std::max(achieved, 1e-14)) << asked;
            }
            drop({body});
        });
    }
}

}  // namespace
