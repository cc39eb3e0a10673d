#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "intersct/kerndata/raytest/point_in_body.h"
#include "intersct/kerndata/raytest/ray_vertex_edge.h"
#include "intersct/kerndata/raytest/raytest_errmod.h"
#include "intersct/zk_husk/query/edges_around_vertex.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"
#include "tests/intersct/meshsupport/mesh_faces.h"

namespace {

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

class PointInBody : public CrossingsTest {
protected:
    int hits_base = 0;
    void SetUp() override {
        CrossingsTest::SetUp();
        hits_base = hits_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(hits_in_use(), hits_base) << "hits left";
        CrossingsTest::TearDown();
    }
};

// The closed forms of the test solids: a signed distance (negative inside) in the solid's own
// frame, exact for the block, sphere and torus and for the solids of revolution through their
// profiles in the meridian half-plane.
struct profile {
    std::vector<std::pair<double, double>> pts;  // (rho, z), the axis side last to first
};

double segment_distance(double px, double pz, double ax, double az, double bx, double bz) {
    double const dx = bx - ax, dz = bz - az;
    double f = ((px - ax) * dx + (pz - az) * dz) / (dx * dx + dz * dz);
    f = std::clamp(f, 0.0, 1.0);
    return hypot(px - (ax + f * dx), pz - (az + f * dz));
}

// The solid of revolution of (0, 0), (r0, 0), (r1, h), (0, h).
double revolved_distance(position const &p, double r0, double r1, double h) {
    double const rho = hypot(p.x(), p.y()), z = p.z();
    double d = segment_distance(rho, z, 0, 0, r0, 0);
    d = std::min(d, segment_distance(rho, z, r0, 0, r1, h));
    d = std::min(d, segment_distance(rho, z, r1, h, 0, h));
    double const radius_at = r0 + (r1 - r0) * z / h;
    bool const inside = z > 0 && z < h && rho < radius_at;
    return inside ? -d : d;
}

// The answer a point at a signed distance from a body (negative inside) must give: on within
// resabs.
point_body_containment by_distance(double dist) {
    return fabs(dist) <= resabs ? point_body_boundary : dist < 0 ? point_body_inside : point_body_outside;
}

double block_distance(position const &p, position const &lo, position const &hi) {
    double outside = 0, inside = 1e300;
    for (int a = 0; a < 3; ++a) {
        double const below = lo.coordinate(a) - p.coordinate(a), above = p.coordinate(a) - hi.coordinate(a);
        double const m = std::max(below, above);
        if (m > 0)
            outside += m * m;
        inside = std::min(inside, -m);
    }
    return outside > 0 ? sqrt(outside) : -inside;
}

// A lemon (major radius R < 0, tube |r| > -R) about the z axis: the solid of revolution of the
// disc about (R, 0) in the meridian half-plane, bounded by its arc; beyond the arc's ends (the
// apexes on the axis) the nearest boundary point is an apex.
double lemon_distance(position const &p, double R, double r) {
    double const rho = hypot(p.x(), p.y()), z = p.z();
    double const to_centre = hypot(rho - R, z);
    if (to_centre <= r)
        return to_centre - r;
    if (R + r * (rho - R) / to_centre >= 0.0)
        return to_centre - r;
    double const h = sqrt(r * r - R * R);
    return std::min(hypot(rho, z - h), hypot(rho, z + h));
}

struct solid {
    std::string name;
    std::function<BODY *(transf const *)> make;
    std::function<double(position const &)> distance;
    box bounds;  // in the solid's frame
};

std::vector<solid> solids() {
    using namespace obri_test;
    position const lo(0, 0, 0), hi(2, 3, 4);
    return {
        {"block", [=](transf const *t) {
             BODY *b = make_block_body(lo, hi).body;
             if (t)
                 b->set_transform(new TRANSFORM(*t));
             return b;
         },
         [=](position const &p) { return block_distance(p, lo, hi); }, box(lo, hi)},
        {"cylinder", [](transf const *t) { return make_cylinder_body(1, 2, t).body; },
         [](position const &p) { return revolved_distance(p, 1, 1, 2); }, box(position(-1, -1, 0), position(1, 1, 2))},
        {"frustum", [](transf const *t) { return make_cone_body(2, 1, 3, t).body; },
         [](position const &p) { return revolved_distance(p, 2, 1, 3); }, box(position(-2, -2, 0), position(2, 2, 3))},
        {"sphere", [](transf const *t) { return make_sphere_body(2, t).body; },
         [](position const &p) { return (p - position(0, 0, 0)).len() - 2.0; },
         box(position(-2, -2, -2), position(2, 2, 2))},
        {"torus", [](transf const *t) { return make_torus_body(3, 1, t).body; },
         [](position const &p) { return hypot(hypot(p.x(), p.y()) - 3.0, p.z()) - 1.0; },
         box(position(-4, -4, -1), position(4, 4, 1))},
        {"lemon", [](transf const *t) { return make_torus_body(-0.5, 1, t).body; },
         [](position const &p) { return lemon_distance(p, -0.5, 1); },
         box(position(-0.5, -0.5, -0.87), position(0.5, 0.5, 0.87))},
        {"spindle", [](transf const *t) { return make_torus_body(0, 1, t).body; },
         [](position const &p) { return (p - position(0, 0, 0)).len() - 1.0; },
         box(position(-1, -1, -1), position(1, 1, 1))},
    };
}

transf placement() { return rotate_transf(0.7, vector(1, 2, 3)) * translate_transf(vector(3, -2, 5)); }

int expected_of(double d, double band) {
    if (d < -band)
        return point_body_inside;
    if (d > band)
        return point_body_outside;
    return -1;
}

TEST_F(PointInBody, ClosedFormTable) {
    std::vector<solid> const all = solids();
    transf const T = placement();
    std::vector<BODY *> plain, placed;
    in_board([&] {
        for (solid const &s : all) {
            plain.push_back(s.make(nullptr));
            placed.push_back(s.make(&T));
        }
    });
    struct Case {
        int solid;
        position p;
        point_body_containment want;
    };
    double const slant = 2.0 - 1.5 / 3.0;  // the frustum's radius at z = 1.5
    // The frustum's outward normal in the meridian plane.
    double const nx = 3.0 / sqrt(10.0), nz = 1.0 / sqrt(10.0);
    Case const cases[] = {
        {0, position(1, 1, 1), point_body_inside},
        {0, position(0, 1, 1), point_body_boundary},
        {0, position(3, 1, 1), point_body_outside},
        {0, position(2, 3, 4), point_body_boundary},
        {0, position(2, 1.5, 0), point_body_boundary},
        {0, position(1, 3, 4), point_body_boundary},
        {0, position(0, 0, 0), point_body_boundary},
        {1, position(0, 0, 1), point_body_inside},
        {1, position(0, 0, 0.001), point_body_inside},
        {1, position(0, 0, 1.999), point_body_inside},
        {1, position(0, 0, 0), point_body_boundary},
        {1, position(0, 0, 2), point_body_boundary},
        {1, position(0, 0, 2.5), point_body_outside},
        {1, position(0, 0, -0.5), point_body_outside},
        {1, position(1, 0, 2), point_body_boundary},
        {1, position(-1, 0, 1), point_body_boundary},
        {1, position(0.6, 0.8, 1), point_body_boundary},
        {2, position(slant, 0, 1.5), point_body_boundary},
        {2, position(0, slant, 1.5), point_body_boundary},
        {2, position(slant - 0.01 * nx, 0, 1.5 - 0.01 * nz), point_body_inside},
        {2, position(slant + 0.01 * nx, 0, 1.5 + 0.01 * nz), point_body_outside},
        {2, position(0, -slant + 0.01 * nx, 1.5 - 0.01 * nz), point_body_inside},
        {2, position(0, -slant - 0.01 * nx, 1.5 + 0.01 * nz), point_body_outside},
        {3, position(0, 0, 1.999), point_body_inside},
        {3, position(0, 0, 2), point_body_boundary},
        {3, position(0, 0, 2.001), point_body_outside},
        {3, position(0, 0, 0), point_body_inside},
        {3, position(2, 0, 0), point_body_boundary},
        {4, position(3, 0, 0), point_body_inside},
        {4, position(0, 0, 0), point_body_outside},
        {4, position(4, 0, 0), point_body_boundary},
        {4, position(2, 0, 0), point_body_boundary},
        {4, position(0, -4, 0), point_body_boundary},
        {4, position(0, 3, 0.999), point_body_inside},
        {4, position(0, 3, 1.001), point_body_outside},
        {5, position(0, 0, 0), point_body_inside},
        {5, position(0, 0, 0.8), point_body_inside},
        {5, position(0, 0, -0.8), point_body_inside},
        {5, position(0.2, 0, 0.6), point_body_inside},
        {5, position(0, -0.2, -0.6), point_body_inside},
        {5, position(0.49, 0, 0), point_body_inside},
        {5, position(0, 0, 0.9), point_body_outside},
        {5, position(0.3, 0, 0.7), point_body_outside},
        {5, position(0.51, 0, 0), point_body_outside},
        {5, position(0.5, 0, 0), point_body_boundary},
        {5, position(0, 0.3, 0.6), point_body_boundary},
        {6, position(0, 0, 0), point_body_inside},
        {6, position(0, 0, 0.99), point_body_inside},
        {6, position(0.6, 0, -0.7), point_body_inside},
        {6, position(0, 0, 1.01), point_body_outside},
        {6, position(0, 0, 1), point_body_boundary},
        {6, position(0.6, 0, 0.8), point_body_boundary},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(all[c.solid].name + " at (" + std::to_string(c.p.x()) + ", " + std::to_string(c.p.y()) + ", " +
                     std::to_string(c.p.z()) + ")");
        EXPECT_EQ(point_in_body(c.p, plain[c.solid]), c.want);
        EXPECT_EQ(point_in_body(c.p * T, placed[c.solid]), c.want) << "placed";
        point_containment got = point_unknown;
        ASSERT_TRUE(api_point_in_body(c.p * T, placed[c.solid], got).ok());
        EXPECT_EQ((int)got, (int)c.want) << "api";
    }
}

// Seeded points against the closed forms, off a band of 10 resabs about the boundary; and
// points resabs/2 either side of the boundary are on.
TEST_F(PointInBody, SeededPointsAgreeWithClosedForms) {
    std::vector<solid> const all = solids();
    transf const T = placement();
    std::vector<BODY *> plain, placed;
    in_board([&] {
        for (solid const &s : all) {
            plain.push_back(s.make(nullptr));
            placed.push_back(s.make(&T));
        }
    });
    std::mt19937 gen(20261230);
    double const band = 10.0 * resabs;
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        box const b = enlarge_box(all[i].bounds, 0.5);
        std::uniform_real_distribution<double> ux(b.x_range().start_pt(), b.x_range().end_pt());
        std::uniform_real_distribution<double> uy(b.y_range().start_pt(), b.y_range().end_pt());
        std::uniform_real_distribution<double> uz(b.z_range().start_pt(), b.z_range().end_pt());
        int disagree = 0, checked = 0;
        for (int k = 0; k < 1000; ++k) {
            position const p(ux(gen), uy(gen), uz(gen));
            int const want = expected_of(all[i].distance(p), band);
            if (want < 0)
                continue;
            ++checked;
            BODY *body = (k % 2) ? placed[i] : plain[i];
            position const q = (k % 2) ? p * T : p;
            int const got = point_in_body(q, body);
            if (got != want) {
                ++disagree;
                ADD_FAILURE() << "point " << p.x() << " " << p.y() << " " << p.z() << " got " << got << " want "
                              << want;
            }
            if (k % 50 == 0) {
                point_containment api = point_unknown;
                ASSERT_TRUE(api_point_in_body(q, body, api).ok());
                EXPECT_EQ((int)api, got);
            }
        }
        EXPECT_EQ(disagree, 0);
        EXPECT_GT(checked, 900);
    }
}

// Points half a resabs off the boundary along its normal, either way, are on.
TEST_F(PointInBody, NearTheBoundaryIsOn) {
    std::vector<solid> const all = solids();
    std::vector<BODY *> bodies;
    in_board([&] {
        for (solid const &s : all)
            bodies.push_back(s.make(nullptr));
    });
    double const h = 0.5 * resabs;
    struct Near {
        int solid;
        position p;
        vector normal;
    };
    std::vector<Near> near = {
        {0, position(1, 1.5, 4), vector(0, 0, 1)},     {0, position(0, 1.2, 2.5), vector(-1, 0, 0)},
        {0, position(1.3, 3, 0.7), vector(0, 1, 0)},   {1, position(0.3, 0.1, 2), vector(0, 0, 1)},
        {1, position(0, 1, 0.5), vector(0, 1, 0)},      {1, position(-0.6, -0.8, 1.3), vector(-0.6, -0.8, 0)},
        {3, position(0, 0, 2), vector(0, 0, 1)},        {3, position(2 / sqrt(3.0), 2 / sqrt(3.0), -2 / sqrt(3.0)),
                                                         vector(1, 1, -1) / sqrt(3.0)},
        {4, position(0, -4, 0), vector(0, -1, 0)},     {4, position(3, 0, 1), vector(0, 0, 1)},
        {4, position(-2, 0, 0), vector(1, 0, 0)},
    };
    for (Near const &n : near)
        for (double s : {-h, h}) {
            position const p = n.p + s * n.normal;
            EXPECT_EQ(point_in_body(p, bodies[n.solid]), point_body_boundary)
                << all[n.solid].name << " " << p.x() << " " << p.y() << " " << p.z();
        }
}

// Boundary points of each solid with their outward normals, moved off the boundary by a
// fraction of resabs: within resabs the point is on, beyond it inside or outside by the side.
TEST_F(PointInBody, TheBandIsResabsWide) {
    BODY *bodies[4] = {};
    in_board([&] {
        bodies[0] = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body;
        bodies[1] = obri_test::make_cylinder_body(1, 2).body;
        bodies[2] = obri_test::make_sphere_body(2).body;
        bodies[3] = obri_test::make_torus_body(3, 1).body;
    });
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0, 1);
    double const hi[3] = {2, 3, 4};
    for (int k = 0; k < 120; ++k) {
        double const a = 6.2831853071796 * u(gen), c = u(gen);
        struct sample {
            position p;
            vector n;
        } samples[4];
        {
            int const face = k % 6, ax = face / 2;
            double v[3] = {0.1 + 1.8 * u(gen), 0.1 + 2.8 * u(gen), 0.1 + 3.8 * u(gen)};
            double nn[3] = {0, 0, 0};
            v[ax] = face % 2 ? hi[ax] : 0;
            nn[ax] = face % 2 ? 1 : -1;
            samples[0] = {position(v[0], v[1], v[2]), vector(nn[0], nn[1], nn[2])};
        }
        if (k % 3 == 0) {
            samples[1] = {position(cos(a), sin(a), 0.05 + 1.9 * c), vector(cos(a), sin(a), 0)};
        } else {
            double const r = 0.95 * sqrt(c);
            samples[1] = {position(r * cos(a), r * sin(a), k % 3 == 1 ? 0 : 2), vector(0, 0, k % 3 == 1 ? -1 : 1)};
        }
        double const z = 2 * c - 1, q = sqrt(1 - z * z);
        samples[2] = {position(2 * q * cos(a), 2 * q * sin(a), 2 * z), vector(q * cos(a), q * sin(a), z)};
        double const t = 6.2831853071796 * c;
        vector const tube(cos(t) * cos(a), cos(t) * sin(a), sin(t));
        samples[3] = {position(3 * cos(a), 3 * sin(a), 0) + tube, tube};
        for (int s = 0; s < 4; ++s)
            for (double f : {-1.1, -0.9, 0.9, 1.1}) {
                position const p = samples[s].p + f * resabs * samples[s].n;
                point_body_containment const want = fabs(f) < 1 ? point_body_boundary
                                                    : f < 0     ? point_body_inside
                                                                : point_body_outside;
                EXPECT_EQ(point_in_body(p, bodies[s]), want) << "solid " << s << " offset " << f << " resabs";
            }
    }
}

// At every corner of a block, points along the 26 directions of a cube's faces, edges and
// corners, 0.5, 0.8 and 0.99 resabs off the corner (on) and 1.1 to 2.5 resabs off (on, inside
// or outside by their distance from the block): the zone is resabs wide by distance, at a
// corner as along a face, for the block as it is, turned and moved, and scaled down and up
// (resabs is a distance in model space, whatever the body's own space).
TEST_F(PointInBody, CornersAreOnByTheirDistance) {
    position const lo(0, 0, 0), hi(2, 3, 4);
    transf const turned = placement();
    struct placing {
        char const *name;
        transf T;
        bool placed;
    } const placings[] = {
        {"as made", transf(), false},
        {"turned and moved", turned, true},
        {"scaled by 0.4", scale_transf(0.4) * turned, true},
        {"scaled by 2.5", scale_transf(2.5) * turned, true},
        {"scaled by 10", scale_transf(10) * turned, true},
    };
    std::vector<vector> directions;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                if (i || j || k)
                    directions.push_back(vector(i, j, k) / sqrt((double)(i * i + j * j + k * k)));
    ASSERT_EQ(directions.size(), 26u);
    for (placing const &pl : placings) {
        BODY *body = nullptr;
        in_board([&] {
            body = obri_test::make_block_body(lo, hi).body;
            if (pl.placed)
                body->set_transform(new TRANSFORM(pl.T));
        });
        transf const back = pl.T.inverse();
        int wrong = 0;
        for (int v = 0; v < 8; ++v) {
            position const corner((v & 1) ? hi.x() : lo.x(), (v & 2) ? hi.y() : lo.y(), (v & 4) ? hi.z() : lo.z());
            position const at = corner * pl.T;
            for (vector const &d : directions)
                for (double k : {0.5, 0.8, 0.99, 1.1, 1.25, 1.4, 1.8, 2.5}) {
                    position const p = at + (k * resabs) * d;
                    // The distance in model space: the block's own, times the scale.
                    double const dist = block_distance(p * back, lo, hi) * pl.T.scaling();
                    point_body_containment const want = by_distance(dist);
                    if (k < 1) {
                        ASSERT_EQ(want, point_body_boundary);
                    }
                    point_body_containment const got = point_in_body(p, body);
                    if (got != want && ++wrong <= 10)
                        ADD_FAILURE() << pl.name << ": corner " << v << " direction " << d.x() << " " << d.y()
                                      << " " << d.z() << " at " << k << " resabs (distance " << dist / resabs
                                      << " resabs): " << point_body_containment_name(got) << ", not "
                                      << point_body_containment_name(want);
                }
        }
        EXPECT_EQ(wrong, 0) << pl.name;
    }
}

// Blocks of random sizes, turned and moved by random transforms, with points drawn within a few
// resabs of their vertices, edges and faces in random directions: each answer agrees with the
// point's distance from the block in model space, for blocks as made and scaled by 0.4, 2.5
// and 10. The seed of a failing block is printed. Only distances within a thousandth of resabs
// of resabs are not judged.
TEST_F(PointInBody, RandomBlocksNearTheirBoundaryAgreeWithTheirDistance) {
    // OBRI_CONTAINMENT_SEEDS=n runs seeds 1 to n (by hand: 300 found nothing more).
    char const *const asked = getenv("OBRI_CONTAINMENT_SEEDS");
    unsigned const seeds = asked ? (unsigned)atoi(asked) : 12;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        position const lo(-5 + 10 * unit(gen), -5 + 10 * unit(gen), -5 + 10 * unit(gen));
        position const hi = lo + vector(0.01 + 5 * unit(gen), 0.01 + 5 * unit(gen), 0.01 + 5 * unit(gen));
        vector const axis = normalise(vector(unit(gen) - 0.5, unit(gen) - 0.5, unit(gen) - 0.5) + vector(0, 0, 1e-3));
        transf const moved = seed % 3 == 0 ? transf()
                                           : rotate_transf(6 * unit(gen), axis) *
                                                 translate_transf(vector(20 * unit(gen), -20 * unit(gen), 3 * unit(gen)));
        double const scales[] = {1.0, 2.5, 10.0, 0.4};
        double const scale = scales[seed / 3 % 4];
        transf const T = scale == 1.0 ? moved : scale_transf(scale) * moved;
        BODY *body = nullptr;
        in_board([&] {
            body = obri_test::make_block_body(lo, hi).body;
            if (seed % 3 != 0 || scale != 1.0)
                body->set_transform(new TRANSFORM(T));
        });
        transf const back = T.inverse();
        int wrong = 0, judged = 0;
        for (int k = 0; k < 600; ++k) {
            // A boundary point: a vertex, a point of an edge or of a face, by the count of free
            // coordinates.
            int const free = k % 3;
            double c[3];
            for (int a = 0; a < 3; ++a)
                c[a] = unit(gen) < 0.5 ? lo.coordinate(a) : hi.coordinate(a);
            for (int f = 0; f < free; ++f) {
                int const a = (k / 3 + f) % 3;
                c[a] = lo.coordinate(a) + unit(gen) * (hi.coordinate(a) - lo.coordinate(a));
            }
            vector const d = normalise(vector(unit(gen) - 0.5, unit(gen) - 0.5, unit(gen) - 0.5) + vector(1e-9, 0, 0));
            position const p = position(c[0], c[1], c[2]) * T + (3 * resabs * unit(gen)) * d;
            double const dist = block_distance(p * back, lo, hi) * scale;
            if (fabs(dist) > 0.999 * resabs && fabs(dist) < 1.001 * resabs)
                continue;
            point_body_containment const want = by_distance(dist);
            point_body_containment const got = point_in_body(p, body);
            ++judged;
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "seed " << seed << " scale " << scale << " free " << free << ": point " << p.x() << " " << p.y() << " " << p.z()
                              << " (distance " << dist / resabs << " resabs): " << point_body_containment_name(got)
                              << ", not " << point_body_containment_name(want);
        }
        EXPECT_EQ(wrong, 0) << "seed " << seed;
        EXPECT_GT(judged, 400) << "seed " << seed;
    }
}

// Points drawn within 3 resabs of the circles of a cylinder and a frustum, of their vertices
// and of points all round, as made and scaled by 10: each answer agrees with the point's
// distance from the solid (its profile's) in model space, all but those within a thousandth of
// resabs of resabs. Near a vertex the rays towards the middles of the two circles may both
// graze a circle; just above a cap near its circle the ray crosses the cap within little more
// than resabs of the circle.
TEST_F(PointInBody, RoundSolidsNearTheirCirclesAgreeWithTheirDistance) {
    std::vector<solid> const all = solids();
    for (int which : {1, 2})
        for (double scale : {1.0, 10.0}) {
            transf const T = scale_transf(scale);
            BODY *body = nullptr;
            in_board([&] { body = all[which].make(scale == 1.0 ? nullptr : &T); });
            std::vector<position> vertices;
            for (FACE *f = body->lump()->shell()->first_face(); f; f = f->next())
                for (LOOP *l = f->loop(); l; l = l->next()) {
                    COEDGE *c = l->start();
                    do {
                        position const v = c->start()->geometry()->coords();
                        if (std::none_of(vertices.begin(), vertices.end(),
                                         [&](position const &q) { return (q - v).len() < resabs; }))
                            vertices.push_back(v);
                        c = c->next();
                    } while (c && c != l->start());
                }
            ASSERT_EQ(vertices.size(), 2u) << all[which].name;
            std::mt19937 gen(5);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            transf const back = T.inverse();
            int wrong = 0, judged = 0;
            // The circles' radii and heights.
            double const radius[2] = {which == 1 ? 1.0 : 2.0, 1.0}, height = which == 1 ? 2.0 : 3.0;
            for (int k = 0; k < 4000; ++k) {
                position at = vertices[k % 2];
                if (k % 4 >= 2) {
                    double const a = 6.2831853071796 * unit(gen);
                    int const top = k % 4 == 3;
                    at = position(radius[top] * cos(a), radius[top] * sin(a), top ? height : 0.0);
                }
                vector const d =
                    normalise(vector(unit(gen) - 0.5, unit(gen) - 0.5, unit(gen) - 0.5) + vector(1e-9, 0, 0));
                position const p = at * T + (3 * resabs * unit(gen)) * d;
                double const dist = all[which].distance(p * back) * scale;
                if (fabs(dist) > 0.999 * resabs && fabs(dist) < 1.001 * resabs)
                    continue;
                point_body_containment const want = by_distance(dist);
                point_body_containment const got = point_in_body(p, body);
                ++judged;
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << all[which].name << " scaled by " << scale << ": point " << p.x() << " " << p.y()
                                  << " " << p.z() << " (distance " << dist / resabs
                                  << " resabs): " << point_body_containment_name(got) << ", not "
                                  << point_body_containment_name(want);
            }
            EXPECT_EQ(wrong, 0) << all[which].name << " scaled by " << scale;
            EXPECT_GT(judged, 3900);
        }
}

// Points within resabs of two or three faces near a vertex, inside and out, are on; points
// just beyond resabs of a vertex, or of an edge near its end, are outside (their distances in
// resabs at the right). From there every ray into the block passes within resabs of the vertex.
TEST_F(PointInBody, NearAVertexIsOn) {
    BODY *unit = nullptr, *block = nullptr;
    in_board([&] {
        unit = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).body;
        block = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
    });
    struct near_vertex {
        BODY *body;
        position p;
        point_body_containment want;
    } const cases[] = {
        {block, position(4.0000008, 2.9999992, 8e-7), point_body_boundary},
        {unit, position(-8e-7, 8e-7, 8e-7), point_body_boundary},
        {unit, position(8e-7, -8e-7, 8e-7), point_body_boundary},
        {unit, position(-8e-7, 0.5, 0.5), point_body_boundary},
        {unit, position(9e-7, 9e-7, 0.9999991), point_body_boundary},
        {unit, position(0.9999991, 9e-7, 9e-7), point_body_boundary},
        {unit, position(1.0000005, 1.0000005, 1.0000005), point_body_boundary},  // 0.87
        {unit, position(1.0000008, 1.0000008, 1.0000008), point_body_outside},   // 1.39
        {unit, position(-8e-7, -8e-7, -8e-7), point_body_outside},               // 1.39
        {unit, position(1.00000062, 1.00000062, 1.00000062), point_body_outside},  // 1.07
        {unit, position(-7.2e-7, -7.2e-7, 1.00000072), point_body_outside},       // 1.25
        {block, position(4.00000075, 3.00000075, 2.00000075), point_body_outside},  // 1.30
        {unit, position(1.0000007943, -5.356e-7, 1.000000627), point_body_outside},  // 1.15
        {unit, position(-3.222e-7, 1.0000004037, -8.821e-7), point_body_outside},    // 1.02
        {unit, position(0.9999999123, 1.0000007486, 1.0000007659), point_body_outside},  // 1.07 from an edge
        {unit, position(8.77e-8, -7.486e-7, -7.659e-7), point_body_outside},  // 1.07 from an edge
    };
    for (near_vertex const &c : cases)
        EXPECT_EQ(point_in_body(c.p, c.body), c.want) << c.p.x() << " " << c.p.y() << " " << c.p.z();
}

// The api frame: a null body and a non-body are refused, the result left as it was.
TEST_F(PointInBody, ApiRefusesWhatIsNoBody) {
    obri_test::block_body b;
    in_board([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    point_containment r = point_boundary;
    outcome const null_body = api_point_in_body(position(0.5, 0.5, 0.5), nullptr, r);
    EXPECT_EQ(null_body.error_number(), NULL_BODY);
    EXPECT_EQ(r, point_boundary);
    outcome const face = api_point_in_body(position(0.5, 0.5, 0.5), reinterpret_cast<BODY *>(b.faces[0]), r);
    EXPECT_EQ(face.error_number(), NOT_BODY);
    EXPECT_EQ(r, point_boundary);
    ASSERT_TRUE(api_point_in_body(position(0.5, 0.5, 0.5), b.body, r).ok());
    EXPECT_EQ(r, point_inside);
}

// A face on a plane of null normal cannot say which side of it the point lies: wherever the
// containment asks that face (the point on it, or the ray aimed at its edge), the answer is the
// plane's error, never an answer that leaves the face out. Where the face plays no part (a point
// outside the box, a ray that passes far from it) the answer stands.
TEST_F(PointInBody, FaceOnAPlaneWithoutNormalFailsWhereItIsAsked) {
    obri_test::block_body high, low, scaled;
    in_board([&] {
        high = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        obri_test::give_null_normal(high.faces[1]);
        low = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        obri_test::give_null_normal(low.faces[0]);
        scaled = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        obri_test::give_null_normal(scaled.faces[1]);
        scaled.body->set_transform(new TRANSFORM(scale_transf(2.5)));
    });
    // The ray of a point inside aims at an edge of the shell's first face.
    position const target = find_shell_point(low.body->lump()->shell());
    ASSERT_NEAR(target.x(), 0.0, resabs);
    struct row {
        char const *what;
        BODY *body;
        position p;
        int error;
        point_containment answer;
    } const rows[] = {
        {"on the face", high.body, position(4, 1.5, 1), ZERO_PLANE_NORM, point_unknown},
        {"within resabs of the face", high.body, position(4 - 0.5 * resabs, 1, 0.5), ZERO_PLANE_NORM, point_unknown},
        {"inside, aimed at the face's edge", low.body, position(2, 1.5, 1), ZERO_PLANE_NORM, point_unknown},
        {"inside, near the face", low.body, position(0.1, 1.5, 1), ZERO_PLANE_NORM, point_unknown},
        {"inside, the ray away from the face", high.body, position(2, 1.5, 1), 0, point_inside},
        {"outside the box", high.body, position(5, 1.5, 1), 0, point_outside},
        // A scaled body is tested with resabs divided by the scale: the tolerance comes back
        // whether the test answers or fails.
        {"scaled, on the face", scaled.body, position(10, 3.75, 2.5), ZERO_PLANE_NORM, point_unknown},
        {"scaled, inside, the ray away from the face", scaled.body, position(5, 3.75, 2.5), 0, point_inside},
    };
    double const tolerance = resabs;
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        point_containment got = point_unknown;
        outcome const o = api_point_in_body(r.p, r.body, got);
        EXPECT_EQ(o.error_number(), r.error) << find_err_ident(o.error_number());
        EXPECT_EQ(got, r.answer);
        EXPECT_EQ(resabs, tolerance);
    }
}

TEST_F(PointInBody, OutsideTheBoxCastsNoRay) {
    BODY *block = nullptr;
    in_board([&] { block = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body; });
    int const before = containment_rays_cast();
    EXPECT_EQ(point_in_body(position(5, 1, 1), block), point_body_outside);
    EXPECT_EQ(point_in_body(position(1, 1, -1), block), point_body_outside);
    EXPECT_EQ(containment_rays_cast(), before);
    EXPECT_EQ(point_in_body(position(1, 1, 1), block), point_body_inside);
    EXPECT_EQ(containment_rays_cast(), before + 1);
}

// A wire of one straight edge from a to b.
WIRE *line_wire(position const &a, position const &b, int cont = 0) {
    VERTEX *va = new VERTEX(new APOINT(a));
    VERTEX *vb = new VERTEX(new APOINT(b));
    EDGE *e = new EDGE(va, vb, new STRAIGHT(a, normalise(b - a)), 0);
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    WIRE *w = new WIRE(c, nullptr);
    w->set_cont(cont);
    return w;
}

TEST_F(PointInBody, WiresOfBodiesAndShells) {
    BODY *body = nullptr;
    SHELL *bare = nullptr, *inner = nullptr, *empty = nullptr;
    in_board([&] {
        body = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body;
        body->set_wire(line_wire(position(3, 0, 0), position(5, 0, 0)));
        bare = new SHELL(nullptr, nullptr, nullptr);
        bare->set_wire(line_wire(position(0, 0, 0), position(1, 0, 0), 0));
        inner = new SHELL(nullptr, nullptr, nullptr);
        inner->set_wire(line_wire(position(0, 0, 0), position(1, 1, 1), 1));
        empty = new SHELL(nullptr, nullptr, nullptr);
    });
    // A point on the body's wire is on; beside it the box still holds the point, but the ray
    // finds it outside the block.
    EXPECT_EQ(point_in_body(position(4, 0, 0), body), point_body_boundary);
    EXPECT_EQ(point_in_body(position(4, 0.5, 0), body), point_body_outside);
    EXPECT_EQ(point_in_body(position(1, 1, 1), body), point_body_inside);
    // Face-less shells: on the wire, else what the wire holds; no wire, outside.
    EXPECT_EQ(point_in_shell(position(0.5, 0, 0), bare, shell_unboxed), point_body_boundary);
    EXPECT_EQ(point_in_shell(position(0.5, 0.5, 0), bare, shell_unboxed), point_body_outside);
    EXPECT_EQ(point_in_shell(position(0.5, 0.2, 0.7), inner, shell_unboxed), point_body_inside);
    EXPECT_EQ(point_in_shell(position(7, 7, 7), inner, shell_unboxed), point_body_inside);
    EXPECT_EQ(point_in_shell(position(7, 7, 7), inner, shell_boxed), point_body_outside);
    EXPECT_EQ(point_in_shell(position(0, 0, 0), empty, shell_unboxed), point_body_outside);
    EXPECT_EQ(point_on_wire(position(0.5, 0.5, 0.5), inner->wire()), 1);
    EXPECT_EQ(point_on_wire(position(1.5, 1.5, 1.5), inner->wire()), 0);
}

TEST_F(PointInBody, TargetPointAndFirstHit) {
    obri_test::block_body blk;
    in_board([&] { blk = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)); });
    SHELL *shell = blk.body->lump()->shell();
    // The aim is the middle of an edge of the block.
    position const target = find_shell_point(shell);
    double best = 1e300;
    for (EDGE *e : blk.edges) {
        position const mid = interpolate(0.5, e->start()->geometry()->coords(), e->end()->geometry()->coords());
        best = std::min(best, (mid - target).len());
    }
    EXPECT_LT(best, resabs);
    // A preferred position picks the edge whose box holds it.
    position const pick = find_shell_point(shell, position(2, 3, 1));
    EXPECT_NEAR(pick.x(), 2, resabs);
    EXPECT_NEAR(pick.y(), 3, resabs);
    EXPECT_NEAR(pick.z(), 2, resabs);
    // Within resabs of the target: on, for a lump of two shells too.
    EXPECT_EQ(point_in_shell(target + vector(0.3 * resabs, 0, 0), shell, shell_boxed), point_body_boundary);
    // A first hit at a parameter below resabs is on, whatever it hit.
    ray const r(position(1, 1, 1), unit_vector(1, 0, 0), resabs, 1);
    hit const close(blk.faces[0], hit_thru, 0.5 * resabs, cur_surf_outside, nullptr);
    EXPECT_EQ(ray_vs_hit(r, close), point_body_boundary);
    // Anything but a face, edge or vertex is refused, and the hits are freed.
    hit const odd(blk.body, hit_thru, 1.0, cur_surf_inside, nullptr);
    EXPECT_EQ(raised_by([&] { ray_vs_hit(r, odd); }), WRONG_ENTITY_TYPE);
}

// The face rule: the relation of the ray, and a double-sided face's containment alone.
TEST_F(PointInBody, FaceRuleTable) {
    FACE *face = nullptr;
    in_board([&] { face = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).faces[0]; });
    struct Row {
        curve_surf_rel rel;
        point_body_containment single, inside_double, outside_double;
    };
    Row const rows[] = {
        {cur_surf_unknown, point_body_unknown, point_body_unknown, point_body_unknown},
        {cur_surf_inside, point_body_inside, point_body_inside, point_body_outside},
        {cur_surf_in_tangent, point_body_inside, point_body_inside, point_body_outside},
        {cur_surf_outside, point_body_outside, point_body_inside, point_body_outside},
        {cur_surf_out_tangent, point_body_outside, point_body_inside, point_body_outside},
        {cur_surf_coincident, point_body_boundary, point_body_boundary, point_body_boundary},
        {cur_surf_dummy_coin, point_body_boundary, point_body_boundary, point_body_boundary},
    };
    for (Row const &row : rows) {
        hit const h(face, hit_thru, 1.0, row.rel, nullptr);
        in_board([&] {
            face->set_sides(0);
        });
        EXPECT_EQ(ray_vs_face(h, face), row.single) << row.rel;
        in_board([&] {
            face->set_sides(1);
            face->set_cont(1);
        });
        EXPECT_EQ(ray_vs_face(h, face), row.inside_double) << row.rel;
        in_board([&] { face->set_cont(0); });
        EXPECT_EQ(ray_vs_face(h, face), row.outside_double) << row.rel;
    }
    EXPECT_STREQ(point_body_containment_name(point_body_unknown), "unknown wrt");
    EXPECT_STREQ(point_body_containment_name(point_body_boundary), "on");
    EXPECT_STREQ(point_body_containment_name((point_body_containment)7), "?");
}

TEST_F(PointInBody, DoubleSidedShellsAimAtAnyFace) {
    obri_test::block_body blk;
    in_board([&] {
        blk = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4));
        for (FACE *f : blk.faces)
            f->set_sides(1);
        // One single-sided face left: only its edges are aimed at.
        blk.faces[5]->set_sides(0);
    });
    SHELL *shell = blk.body->lump()->shell();
    EXPECT_NEAR(find_shell_point(shell).z(), 4.0, resabs) << "an edge of the top face";
    in_board([&] { blk.faces[5]->set_sides(1); });
    position const any = find_shell_point(shell);
    EXPECT_NEAR(any.x(), 0.0, resabs) << "an edge of the first face";
}

TEST_F(PointInBody, EdgelessFacePoints) {
    obri_test::round_body sph, tor;
    FACE *pointed = nullptr;
    in_board([&] {
        sph = obri_test::make_sphere_body(2);
        tor = obri_test::make_torus_body(3, 1);
        // A sphere face with a point loop at the first candidate, (2, 0, 0).
        VERTEX *v = new VERTEX(new APOINT(position(2, 0, 0)));
        EDGE *e = new EDGE(v, v, nullptr, 0);
        COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
        c->set_next(c);
        c->set_previous(c);
        pointed = new FACE(new LOOP(c, nullptr), nullptr, new SPHERE(position(0, 0, 0), 2), 0);
    });
    position const s = find_face_point(sph.side);
    EXPECT_NEAR((s - position(2, 0, 0)).len(), 0, resabs);
    position const t = find_face_point(tor.side);
    EXPECT_NEAR((t - position(0, -4, 0)).len(), 0, resabs);
    // Turned by one radian about each axis: still on the sphere, off the vertex, at latitude 1.
    position const r = find_face_point(pointed);
    EXPECT_NEAR((r - position(0, 0, 0)).len(), 2.0, resabs);
    EXPECT_GT((r - position(2, 0, 0)).len(), 0.5);
    EXPECT_NEAR(fabs(r.z()), 2.0 * sin(1.0), 1e-9);
    EXPECT_NEAR(hypot(r.x(), r.y()), 2.0 * cos(1.0), 1e-9);
    // Faces without a surface rule: no surface, and a mesh surface.
    FACE *bare = nullptr, *mesh = nullptr;
    in_board([&] {
        bare = new FACE(nullptr, nullptr, nullptr, 0);
        tri3_msh_sur *m = mesh_faces::flat_mesh({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0)}, {0, 1, 2});
        mesh = new FACE(nullptr, nullptr, new MESHSURF(meshsurf(m)), 0);
        new BODY(new LUMP(new SHELL(mesh, nullptr, nullptr), nullptr));
    });
    EXPECT_EQ(raised_by([&] { find_face_point(bare); }), UNKNOWN_SURF);
    EXPECT_EQ(raised_by([&] { find_face_point(mesh); }), UNKNOWN_SURF);
}

// A lump that answers outside is passed over: the body goes on to its next lump.
TEST_F(PointInBody, EveryLumpIsAsked) {
    BODY *two = nullptr;
    in_board([&] {
        obri_test::block_body a = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        obri_test::block_body b = obri_test::make_block_body(position(3, 0, 0), position(4, 1, 1));
        LUMP *second = b.body->lump();
        b.body->set_lump(nullptr);
        second->set_body(a.body);
        a.body->lump()->set_next(second);
        a.body->set_bound(nullptr);
        two = a.body;
    });
    EXPECT_EQ(point_in_body(position(0.5, 0.5, 0.5), two), point_body_inside);
    EXPECT_EQ(point_in_body(position(3.5, 0.5, 0.5), two), point_body_inside);
    EXPECT_EQ(point_in_body(position(2, 0.5, 0.5), two), point_body_outside);
    EXPECT_EQ(point_in_body(position(4, 0.5, 0.5), two), point_body_boundary);
}

TEST_F(PointInBody, EdgesAroundAVertex) {
    obri_test::block_body blk;
    in_board([&] { blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    for (int v = 0; v < 8; ++v) {
        ENTITY_LIST edges;
        edges.add(blk.faces[0]);  // the caller's own entries stay
        zk_q_edges_around_vertex(blk.vertices[v], &edges);
        EXPECT_EQ(edges.count(), 4) << "vertex " << v;
        for (int i = 1; i < edges.count(); ++i) {
            EDGE *e = static_cast<EDGE *>(edges[i]);
            EXPECT_TRUE(e->start() == blk.vertices[v] || e->end() == blk.vertices[v]);
        }
    }
    zk_q_edges_around_vertex(nullptr, nullptr);
}

}  // namespace
