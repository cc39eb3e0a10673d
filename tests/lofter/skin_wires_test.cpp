// Sheets skinned through section wires: the faces and their joins counted over a table of
// sections, the geometry checked against cylinders and frustums, the traces, the failure on a
// surface whose u and v directions run together, and the sections left as they were.

#include <gtest/gtest.h>

#include <math.h>

#include <functional>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/zk_husk/utils/silhouette_edges.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "tests/lofter/lofter_test_support.h"
#include "tests/support/save_files.h"
#include "tests/support/pcurve_checks.h"
#include "outside/buildkit/buildkit.h"

namespace {

using namespace lofter_test;

struct census {
    int faces = 0, spline_faces = 0, cone_faces = 0, reversed_faces = 0;
    int shared_edges = 0, unpartnered_shared = 0, vertices = 0;
};

census count(BODY *b) {
    census c;
    ENTITY_LIST faces, edges, verts;
    get_faces(b, faces);
    get_edges(b, edges);
    get_vertices(b, verts);
    c.faces = faces.count();
    for (int i = 0; i < faces.count(); ++i) {
        FACE *f = (FACE *)faces[i];
        surface const &s = f->geometry()->equation();
        c.spline_faces += dynamic_cast<spline const *>(&s) != nullptr;
        c.cone_faces += dynamic_cast<cone const *>(&s) != nullptr;
        c.reversed_faces += f->sense() == 1;
    }
    for (int i = 0; i < edges.count(); ++i) {
        COEDGE *co = ((EDGE *)edges[i])->coedge();
        COEDGE *p = co ? co->partner() : nullptr;
        if (p && p != co) {
            ++c.shared_edges;
            if (p->partner() != co || p->edge() != co->edge())
                ++c.unpartnered_shared;
        }
    }
    c.vertices = verts.count();
    return c;
}

double area_of(BODY *b) {
    double achieved = 0.0;
    return ent_area_prop(b, 1e-6, achieved).area();
}

// Distance from p to the nearest face surface of the body.
double off_skin(BODY *b, position const &p) {
    ENTITY_LIST faces;
    get_faces(b, faces);
    double best = 1e30;
    for (int i = 0; i < faces.count(); ++i) {
        position foot;
        ((FACE *)faces[i])->geometry()->equation().point_perp(p, foot);
        best = fmin(best, (foot - p).len());
    }
    return best;
}

// Every coedge's pcurve follows its edge within 1e-10 at 50 points and runs its way; on spline
// faces made from sections each is a straight parameter line. The area is the same when the
// curves are fitted afresh.
void expect_pcurves_on_edges(BODY *body, bool lines) {
    ENTITY_LIST faces;
    get_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i) {
        FACE *f = (FACE *)faces[i];
        bool const spl = dynamic_cast<spline const *>(&f->geometry()->equation()) != nullptr;
        for (COEDGE *c : obri_test::face_coedges(f)) {
            if (c->geometry() == nullptr)
                continue;
            EXPECT_LT(obri_test::pcurve_gap(c), 1e-10) << "face " << i;
            if (spl && lines) {
                EXPECT_TRUE(obri_test::on_parameter_line(c)) << "face " << i;
            }
        }
    }
    double const exact = area_of(body);
    zk_add_pcurves_to_entity(body);
    EXPECT_NEAR(exact, area_of(body), 1e-12 * exact);
}

BODY *open_polyline(double y, double z) {
    return polyline({position(0, y, 0), position(1, y, z), position(2, y, 0)}, false);
}

// A triangle in the plane x = k, with one corner at the origin in every section: at corner 0
// (the stripes meet there at the seam) or corner 1 (between the first two stripes).
BODY *fan_triangle(double k, int shared_at) {
    std::vector<position> p = {position(k, 2, 1), position(k, 3, -1)};
    p.insert(p.begin() + (shared_at == 0 ? 0 : 1), position(0, 0, 0));
    return polyline(p, true);
}

struct skin_case {
    char const *name;
    std::function<std::vector<BODY *>()> make;
    int simplify;
    int faces, shared_edges, spline_faces, cone_faces;
    int vertices;  // -1 unchecked
};

class SkinWiresTable : public LofterTest, public ::testing::WithParamInterface<skin_case> {};

TEST_P(SkinWiresTable, FacesAndJoins) {
    skin_case const &k = GetParam();
    trial([&] {
        std::vector<BODY *> in = k.make();
        std::vector<std::string> before;
        for (BODY *w : in)
            before.push_back(saved(w));
        BODY *body = nullptr;
        int const err = trapped([&] { zk_skin_wires((int)in.size(), in.data(), body, 0, 0, 0, k.simplify); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(nullptr, body);
        census const c = count(body);
        EXPECT_EQ(k.faces, c.faces);
        EXPECT_EQ(k.shared_edges, c.shared_edges);
        EXPECT_EQ(0, c.unpartnered_shared);
        EXPECT_EQ(k.spline_faces, c.spline_faces);
        EXPECT_EQ(k.cone_faces, c.cone_faces);
        if (k.vertices >= 0) {
            EXPECT_EQ(k.vertices, c.vertices);
        }
        if (k.simplify == 0) {
            EXPECT_EQ(c.faces, c.reversed_faces);  // reversed once
        }
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(before[i], saved(in[i])) << "section " << i << " changed";
            for (COEDGE *co : coedges(in[i]))
                EXPECT_LT(off_skin(body, coedge_start_pt(co)), resfit);
        }
        expect_pcurves_on_edges(body, k.simplify == 0);
        drop(in);
        drop({body});
    });
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SkinWiresTable,
    ::testing::Values(
        skin_case{"ClosedTriangles",
                  [] {
                      return std::vector<BODY *>{polygon(3, 1, 0), polygon(3, 1.5, 1), polygon(3, 1, 2)};
                  },
                  0, 3, 3, 3, 0, 6},
        skin_case{"OpenPolylines",
                  [] { return std::vector<BODY *>{open_polyline(0, 1), open_polyline(1, 0.5), open_polyline(2, 1)}; },
                  0, 2, 1, 2, 0, 6},
        skin_case{"SharedVertexAtSeam",
                  [] {
                      return std::vector<BODY *>{fan_triangle(-1, 0), fan_triangle(0.5, 0), fan_triangle(2, 0)};
                  },
                  0, 3, 2, 3, 0, 5},
        skin_case{"SharedVertexBetweenStripes",
                  [] {
                      return std::vector<BODY *>{fan_triangle(-1, 1), fan_triangle(0.5, 1), fan_triangle(2, 1)};
                  },
                  0, 3, 2, 3, 0, 5},
        skin_case{"OneCoedgeCircles",
                  [] {
                      return std::vector<BODY *>{circle(position(0, 0, 0), 1), circle(position(0, 0, 1), 1.5),
                                                 circle(position(0, 0, 2), 1)};
                  },
                  0, 1, 1, 1, 0, -1},
        skin_case{"PlanarNoSimplify",
                  [] {
                      return std::vector<BODY *>{polyline({position(0, 0, 0), position(2, 0, 0)}, false),
                                                 polyline({position(0, 1, 0), position(2, 1, 0)}, false),
                                                 polyline({position(0, 3, 0), position(2, 3, 0)}, false)};
                  },
                  0, 1, 0, 1, 0, 4},
        skin_case{"EqualCirclesSimplified",
                  [] {
                      return std::vector<BODY *>{circle(position(0, 0, 0), 1), circle(position(0, 0, 1), 1),
                                                 circle(position(0, 0, 2), 1)};
                  },
                  1, 1, 0, 0, 1, -1}),
    [](::testing::TestParamInfo<skin_case> const &i) { return std::string(i.param.name); });

struct area_case {
    double r0, r1;
    int simplify;
};

class SkinWiresArea : public LofterTest, public ::testing::WithParamInterface<area_case> {};

// Coaxial circles of linearly changing radius: a frustum (a cylinder for equal radii), area
// pi (r0 + r2) times the slant height.
TEST_P(SkinWiresArea, FrustumArea) {
    area_case const &k = GetParam();
    trial([&] {
        double const h = 2.0, rm = 0.5 * (k.r0 + k.r1);
        std::vector<BODY *> in = {circle(position(0, 0, 0), k.r0), circle(position(0, 0, 1), rm),
                                  circle(position(0, 0, h), k.r1)};
        BODY *body = nullptr;
        int const err = trapped([&] { zk_skin_wires(3, in.data(), body, 0, 0, 0, k.simplify); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(nullptr, body);
        double const slant = sqrt(h * h + (k.r1 - k.r0) * (k.r1 - k.r0));
        EXPECT_NEAR(pi * (k.r0 + k.r1) * slant, area_of(body), 1e-3 * pi * (k.r0 + k.r1) * slant);
        for (int i = 0; i < 12; ++i) {
            double const a = 2 * pi * i / 12, t = i / 11.0, r = k.r0 + t * (k.r1 - k.r0);
            EXPECT_LT(off_skin(body, position(r * cos(a), r * sin(a), t * h)), 1e-3) << i;
        }
        drop(in);
        drop({body});
    });
}

INSTANTIATE_TEST_SUITE_P(Radii, SkinWiresArea,
                         ::testing::Values(area_case{1, 1, 1}, area_case{1, 2, 1}, area_case{2, 1, 1}, area_case{1, 1, 0},
                                           area_case{1, 2, 0}));

TEST_F(LofterTest, SkinWiresParallelUVFailsWithoutBody) {
    trial([&] {
        std::vector<BODY *> in = {polyline({position(0, 0, 0), position(1, 0, 0)}, false),
                                  polyline({position(2, 0, 0), position(3, 0, 0)}, false)};
        BODY *body = reinterpret_cast<BODY *>(in[0]);
        int const err = trapped([&] { zk_skin_wires(2, in.data(), body, 0, 0, 0, 0); });
        EXPECT_EQ(BAD_UV_SKIN_DIR, err);
        EXPECT_STREQ("Surface U and V are in the same or opposite direction.", find_err_mess(err));
        EXPECT_EQ(nullptr, body);
        drop(in);
    });
}

TEST_F(LofterTest, SkinWiresNoSectionsRaises) {
    BODY *body = nullptr;
    EXPECT_NE(0, trapped([&] { zk_skin_wires(0, nullptr, body, 0, 0, 0, 0); }));
    EXPECT_EQ(nullptr, body);
}

TEST_F(LofterTest, SkinWiresTraces) {
    trial([&] {
        std::vector<BODY *> in = {polygon(3, 1, 0), polygon(3, 1, 1)};
        BODY *body = nullptr;
        std::string const calls = skin_trace(10, [&] { zk_skin_wires(2, in.data(), body, 0, 0, 0, 0); });
        size_t n = 0;
        for (size_t at = calls.find("Checking the Tangency accross the border.\nSurfaces are g1 : ");
             at != std::string::npos;
             at = calls.find("Checking the Tangency accross the border.\nSurfaces are g1 : ", at + 1))
            ++n;
        EXPECT_EQ(3u, n);  // two joins and the seam
        EXPECT_EQ(std::string::npos, calls.find("Calling routine zk_skin_wires.\n"));
        drop({body});
        std::string const details = skin_trace(30, [&] { zk_skin_wires(2, in.data(), body, 0, 0, 0, 0); });
        size_t const at = details.find("Calling routine zk_skin_wires.\nInput arguments are : \nnumber of wires : 2\n"
                                       "Wires are : \n\t");
        ASSERT_NE(std::string::npos, at);
        EXPECT_EQ(0u, details.find("Calling routine"));
        drop({body});
        drop(in);
    });
}

// The application's interrupt checker, raising on the n-th poll of the skin (0: never).
int skin_polls = 0, raise_at = 0;
void counting_checker(char const *name) {
    if (std::string(name ? name : "") != "zk_skin_wires")
        return;
    if (++skin_polls == raise_at)
        sys_error(API_FAILED);
}

class SkinWiresInterrupt : public LofterTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        set_obri_interrupt_checker(nullptr);
        LofterTest::TearDown();
    }
};

// Three triangles: a poll after each of the three curves of each stripe, after each stripe and
// at the end. An interrupt anywhere leaves no body (and, under the sanitizers, nothing held).
TEST_P(SkinWiresInterrupt, PolledAndLeavesNoBody) {
    skin_polls = 0;
    raise_at = GetParam();
    set_obri_interrupt_checker(counting_checker);
    trial([&] {
        std::vector<BODY *> in = {polygon(3, 1, 0), polygon(3, 1.5, 1), polygon(3, 1, 2)};
        BODY *body = nullptr;
        int const err = trapped([&] { zk_skin_wires(3, in.data(), body, 0, 0, 0, 0); });
        if (raise_at == 0) {
            EXPECT_EQ(0, err);
            EXPECT_EQ(13, skin_polls);
            ASSERT_NE(nullptr, body);
            drop({body});
        } else {
            EXPECT_EQ(API_FAILED, err);
            EXPECT_EQ(raise_at, skin_polls);
            EXPECT_EQ(nullptr, body);
        }
        drop(in);
    });
}

// Never; the first curve; the end of the first stripe; inside and at the end of the second
// stripe (a sheet begun); the last poll.
INSTANTIATE_TEST_SUITE_P(Polls, SkinWiresInterrupt, ::testing::Values(0, 1, 4, 6, 8, 13));

struct ring {
    double z, r;
};

// Coaxial circles skinned without simplification, each pair or triple a frustum (radius linear
// in z), its area the closed form pi (r0 + r1) times the slant height; the circles lie on the
// skin. The side where the sections start lies on both ends of the skin's u range.
TEST_F(LofterTest, SkinnedCirclePairsAndTriplesAreFrusta) {
    std::vector<std::vector<ring>> const cases = {
        {{0, 1}, {1, 2}},   {{0, 0.5}, {1, 1}}, {{0, 1}, {2, 2}},   {{0, 1}, {1, 1.9}},          {{0, 1}, {1, 3}},
        {{0, 2}, {1, 4}},   {{0, 3}, {1, 1}},   {{0, 2}, {3, 0.5}}, {{-1, 1.25}, {0.5, 0.75}},   {{0, 1}, {1, 1}},
        {{0, 1}, {1, 2}, {2, 3}}, {{0, 0.5}, {1, 1}, {2, 1.5}}, {{0, 1}, {0.5, 1.5}, {1, 2}}, {{0, 2}, {1, 1.5}, {3, 0.5}},
    };
    for (std::vector<ring> const &c : cases) {
        std::string what;
        for (ring const &k : c)
            what += " (" + std::to_string(k.z) + ": " + std::to_string(k.r) + ")";
        SCOPED_TRACE(what);
        trial([&] {
            std::vector<BODY *> in;
            for (ring const &k : c)
                in.push_back(circle(position(0, 0, k.z), k.r));
            BODY *body = nullptr;
            int const err = trapped([&] { zk_skin_wires((int)in.size(), in.data(), body, 0, 0, 0, 0); });
            ASSERT_EQ(0, err) << find_err_ident(err);
            ASSERT_NE(nullptr, body);
            ring const &a = c.front(), &b = c.back();
            double const slant = sqrt((b.z - a.z) * (b.z - a.z) + (b.r - a.r) * (b.r - a.r));
            double const want = pi * (a.r + b.r) * slant;
            EXPECT_NEAR(area_of(body), want, 1e-4 * want);
            for (ring const &k : c)
                for (int i = 0; i < 8; ++i) {
                    double const t = 2 * pi * i / 8;
                    EXPECT_LT(off_skin(body, position(k.r * cos(t), k.r * sin(t), k.z)), 1e-6) << i;
                }
            drop(in);
            drop({body});
        });
    }
}

// Three circles whose radii bulge: the skin bows out beyond the two frusta through them.
TEST_F(LofterTest, SkinnedBulgingCirclesLieOutsideTheirFrusta) {
    trial([&] {
        std::vector<BODY *> in = {circle(position(0, 0, 0), 1), circle(position(0, 0, 1), 2), circle(position(0, 0, 2), 1)};
        BODY *body = nullptr;
        int const err = trapped([&] { zk_skin_wires(3, in.data(), body, 0, 0, 0, 0); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(nullptr, body);
        double const frusta = 2 * pi * 3 * sqrt(2.0);
        EXPECT_GT(area_of(body), frusta);
        EXPECT_LT(area_of(body), 1.5 * frusta);
        drop(in);
        drop({body});
    });
}

// Skinned sheets through circles about z, skinned up and down so that they look both ways, seen
// along x: the outline is where the view is tangent to the sheet, whichever way the face looks.
// By symmetry it lies in the plane x = 0, on the sheet, through the sections' points at y = ±r;
// through equal circles it is the cylinder's two lines.
TEST_F(LofterTest, SkinnedSheetsOfEitherSenseHaveTheirOutlines) {
    struct Case {
        char const *what;
        double r0, r1;
    };
    for (Case const &c : {Case{"equal circles", 1, 1}, Case{"bulging circles", 1, 1.5}}) {
        double looks[2] = {0, 0};
        for (bool down : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (down ? ", skinned downwards" : ", skinned upwards"));
            trial([&] {
                std::vector<BODY *> in = {circle(position(0, 0, 0), c.r0), circle(position(0, 0, 1), c.r1),
                                          circle(position(0, 0, 2), c.r0)};
                if (down)
                    std::swap(in[0], in[2]);
                BODY *body = nullptr;
                int const err = trapped([&] { zk_skin_wires(3, in.data(), body, 0, 0, 0, 0); });
                ASSERT_EQ(0, err) << find_err_ident(err);
                ENTITY_LIST faces;
                get_faces(body, faces);
                ASSERT_EQ(faces.count(), 1);
                FACE *face = static_cast<FACE *>(faces[0]);
                surface const &sf = face->geometry()->equation();
                ASSERT_EQ(sf.type(), 10) << "a spline sheet";
                // Which way the face looks, at its point (r1, 0, 1).
                position const side(c.r1, 0, 1);
                looks[down] = (face->sense() ? -1.0 : 1.0) * (sf.point_normal(side) % x_axis);
                ENTITY_LIST list;
                outcome const r = api_silhouette_edges(face, NULL_REF, position(10, 0, 1), position(0, 0, 1), 0, &list);
                ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
                ASSERT_EQ(list.count(), 2);
                double ysum = 0;
                for (int i = 0; i < list.count(); ++i) {
                    EDGE *e = static_cast<EDGE *>(list[i]);
                    position const a = vertex_pos(e->start()), b = vertex_pos(e->end());
                    EXPECT_NEAR(fmin(a.z(), b.z()), 0.0, 1e-6);
                    EXPECT_NEAR(fmax(a.z(), b.z()), 2.0, 1e-6);
                    EXPECT_NEAR(fabs(a.y()), c.r0, 1e-6);
                    EXPECT_NEAR(fabs(b.y()), c.r0, 1e-6);
                    curve const &k = e->geometry()->equation();
                    interval const range = e->param_range();
                    for (int j = 0; j <= 8; ++j) {
                        position const p = k.eval_position(range.interpolate(j / 8.0));
                        EXPECT_NEAR(p.x(), 0.0, 1e-6) << j;
                        EXPECT_LT(off_skin(body, p), 1e-6) << j;
                        EXPECT_LT(fabs(sf.point_normal(p) % x_axis), 1e-4) << j;
                        if (c.r0 == c.r1) {
                            EXPECT_NEAR(fabs(p.y()), 1.0, 1e-6) << j;
                        }
                    }
                    position const m = k.eval_position(k.param(position(0, a.y() > 0 ? c.r1 : -c.r1, 1)));
                    EXPECT_NEAR(fabs(m.y()), c.r1, 1e-4);
                    EXPECT_NEAR(m.z(), 1.0, 1e-4);
                    ysum += a.y();
                }
                EXPECT_NEAR(ysum, 0.0, 1e-6) << "one on each side";
                drop(in);
                drop({body});
            });
        }
        EXPECT_LT(looks[0] * looks[1], 0.0) << "the two skins look opposite ways";
    }
}

}  // namespace

