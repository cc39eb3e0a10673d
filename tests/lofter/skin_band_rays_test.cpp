// Rays at the spline face of the skin of two unit circles about the z axis at heights 0 and 2,
// the band x² + y² = 1, 0 <= z <= 2, against its closed form: chords through two points of the
// band at every angle between them, the near-tangent ones that dip 1e-5 to 1e-4 inside it
// included, and rays from a point of a boundary circle (as the hidden lines fire them). Each
// must hit the band where the chord meets it and nowhere else. The ray and spline test once
// merged every crossing within the spline's fit tolerance (1e-3) of the surface into one root,
// so that a steep chord's two crossings, far apart along it, came out as one or none; and a
// crossing found from the patch across the seam of the skin (closed, not periodic) was dropped.

#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <vector>

#include "intersct/interface/raytest_api.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

struct found {
    double t;
    int kind;  // what was hit: FACE_TYPE, EDGE_TYPE or VERTEX_TYPE
};

// The hits of a ray fired at the body, thin (radius resabs) unless asked.
std::vector<found> hits_of(BODY *band, position const &root, unit_vector const &d, double radius = resabs) {
    std::vector<found> out;
    hit *h = nullptr;
    EXPECT_TRUE(api_raytest_body(root, d, radius, 0, band, h).ok());
    for (hit *x = h; x; x = x->next) {
        EXPECT_EQ(hit_thru, x->hit_kind) << x->ray_param;
        out.push_back({(double)x->ray_param, x->entity_hit->identity(1)});
    }
    delete_hit_list(h);
    return out;
}

position on_band(double angle, double z) { return position(cos(angle), sin(angle), z); }

// What a hit at a point of the band (between its circles) names: the seam's edge at angle 0,
// where the skin's sides meet, the face elsewhere.
int kind_at(position const &X) { return X.x() > 0 && fabs(X.y()) < 1e-9 ? EDGE_TYPE : FACE_TYPE; }

// How far along the ray a hit at t may lie from the crossing at t0 at the band's point X: the
// distance resabs from the surface, across at the ray's angle to it (the normal is (x, y, 0)).
double slack(unit_vector const &d, position const &X) {
    double const across = fabs(d.x() * X.x() + d.y() * X.y());
    return resabs / (across > 1e-3 ? across : 1e-3);
}

// The chord from A to B fired from a little before A: two hits, at A and at B.
void expect_chord(BODY *band, position const &A, position const &B) {
    unit_vector const d = normalise(B - A);
    double const before = 0.05, L = (B - A).len();
    std::vector<found> const got = hits_of(band, A - before * d, d);
    ASSERT_EQ(2u, got.size()) << (got.empty() ? -1.0 : got[0].t);
    EXPECT_NEAR(before, got[0].t, slack(d, A));
    EXPECT_NEAR(before + L, got[1].t, slack(d, B));
    EXPECT_EQ(kind_at(A), got[0].kind);
    EXPECT_EQ(kind_at(B), got[1].kind);
}

class SkinBandRays : public LofterTest {
protected:
    BODY *band = nullptr;
    std::vector<BODY *> in;
    void make_band() {
        in = {circle(position(0, 0, 0), 1), circle(position(0, 0, 2), 1)};
        ASSERT_TRUE(api_skin_wires(2, in.data(), band, 0, 0, 0, 0).ok());
    }
    void drop_band() {
        drop({band});
        drop(in);
    }
};

// Chords from every 15 degrees round the band (and either side of the seam at 0), across
// angles from 0.01 (dipping 1.25e-5 inside the band) to half a turn, climbing steeply or
// gently, each way round.
TEST_F(SkinBandRays, ChordsAtEveryAngleHitTheBandAtBothEnds) {
    trial([&] {
        make_band();
        std::vector<double> starts = {-1e-4, 1e-4, 2 * pi - 1e-4};
        for (int k = 0; k < 24; ++k)
            starts.push_back(k * pi / 12);
        double const across[] = {0.01, 0.02, 0.03, 0.05, 0.1, 0.3, 1, 2, 3, pi};
        struct heights {
            double z0, z1;
        } const climbs[] = {{0.1, 1.9}, {1.7, 0.2}, {0.8, 1.2}, {1.3, 1.3}};
        for (double a : starts)
            for (double w : across)
                for (double sense : {1.0, -1.0})
                    for (heights const &h : climbs) {
                        SCOPED_TRACE(testing::Message() << "from " << a << " across " << sense * w << " z " << h.z0
                                                        << " to " << h.z1);
                        expect_chord(band, on_band(a, h.z0), on_band(a + sense * w, h.z1));
                    }
        drop_band();
    });
}

// 300 chords through two points of the band drawn at random (a fixed seed).
TEST_F(SkinBandRays, ChordsThroughRandomPointsHitTheBandAtBothEnds) {
    trial([&] {
        make_band();
        std::mt19937_64 draw(20270102);
        auto uniform = [&draw](double lo, double hi) { return lo + (hi - lo) * (double)(draw() >> 11) * 0x1p-53; };
        int kept = 0;
        while (kept < 300) {
            double const a = uniform(0, 2 * pi), b = uniform(0, 2 * pi);
            double const za = uniform(0.05, 1.95), zb = uniform(0.05, 1.95);
            // Chords that stay within 1e-5 of the band throughout are near the surface all along.
            if (1 - cos(0.5 * (b - a)) < 1e-5)
                continue;
            ++kept;
            SCOPED_TRACE(testing::Message() << "chord " << kept << " from " << a << ", " << za << " to " << b << ", "
                                            << zb);
            expect_chord(band, on_band(a, za), on_band(b, zb));
        }
        drop_band();
    });
}

// The two rays of the report: a steep chord through (1, 0.0011, 0.83) just past the seam, and
// one that crosses the band and then reaches the top circle from inside.
TEST_F(SkinBandRays, SteepChordsOfTheReport) {
    struct report_ray {
        position root;
        vector dir;
        double t[2];
        int kind[2];
    };
    // The crossings from x² + y² = 1 along the rays, worked out in closed form.
    auto crossings = [](position const &p, unit_vector const &d, double t[2]) {
        double const A = d.x() * d.x() + d.y() * d.y(), B = p.x() * d.x() + p.y() * d.y();
        double const C = p.x() * p.x() + p.y() * p.y() - 1;
        double const s = sqrt(B * B - A * C);
        t[0] = (-B - s) / A;
        t[1] = (-B + s) / A;
    };
    trial([&] {
        make_band();
        report_ray const rays[] = {
            {position(0.9343844295195782, -0.3734568223352144, 0.5018034406926747),
             vector(0.13122988044128403, 0.7491591015612348, 0.6492606248859774), {0, 0}, {FACE_TYPE, FACE_TYPE}},
            {position(-0.9325407743777505, -0.7534208428573521, 1.2728140727323944),
             vector(0.6544439454246971, -0.20713220290652248, 0.7271859272676056), {0, 0}, {FACE_TYPE, EDGE_TYPE}},
        };
        for (report_ray const &r : rays) {
            unit_vector const d = normalise(r.dir);
            double t[2];
            crossings(r.root, d, t);
            // The second ray leaves the band through its top circle: its second hit is where it
            // reaches z = 2, on the circle.
            double const expect[2] = {t[0], r.kind[1] == EDGE_TYPE ? (2 - r.root.z()) / d.z() : t[1]};
            SCOPED_TRACE(testing::Message() << "expected " << expect[0] << " " << expect[1]);
            std::vector<found> const got = hits_of(band, r.root, d);
            ASSERT_EQ(2u, got.size());
            for (int i = 0; i < 2; ++i) {
                EXPECT_NEAR(expect[i], got[i].t, slack(d, r.root + expect[i] * d)) << i;
                EXPECT_EQ(r.kind[i], got[i].kind) << i;
            }
        }
        drop_band();
    });
}

// From a point of the top or the bottom circle to a point of the band: the circle at the ray's
// root (its vertex where the root is the circle's start) and the band where the ray reaches it.
TEST_F(SkinBandRays, RaysFromABoundaryCircleHitItAndTheBand) {
    trial([&] {
        make_band();
        for (double z0 : {0.0, 2.0})
            for (double a : {0.0, 0.5, 1e-4, 2.0, pi, 4.5, 2 * pi - 1e-4})
                for (double w : {0.02, 0.05, 0.3, 1.0, 2.5, pi, -0.02, -0.3, -2.0})
                    for (double z1 : {0.3, 1.0, 1.7}) {
                        SCOPED_TRACE(testing::Message() << "from " << a << ", " << z0 << " across " << w << " to "
                                                        << z1);
                        position const A = on_band(a, z0), B = on_band(a + w, z1);
                        unit_vector const d = normalise(B - A);
                        std::vector<found> const got = hits_of(band, A, d);
                        ASSERT_EQ(2u, got.size());
                        EXPECT_NEAR(0.0, got[0].t, resabs);
                        EXPECT_EQ(a == 0.0 ? VERTEX_TYPE : EDGE_TYPE, got[0].kind);
                        EXPECT_NEAR((B - A).len(), got[1].t, slack(d, B));
                        EXPECT_EQ(kind_at(B), got[1].kind);
                    }
        drop_band();
    });
}

// Rays along -x at y = 0.3 passing a boundary circle just outside the band or just inside it:
// a thick ray (radius 1e-3) meets the circle where it passes within its radius, as on a face of
// the cylinder itself (whose surface goes on past the circle), a thin one only the band inside.
TEST_F(SkinBandRays, RaysPassingNearABoundaryCircleMeetItWithinTheirRadius) {
    struct pass {
        double off;  // from the circle's height, outwards from the band
        double radius;
        int kind;    // what both hits name; 0 for none
    } const passes[] = {
        {5e-4, 1e-3, EDGE_TYPE},  {9e-4, 1e-3, EDGE_TYPE},  {2e-6, 1e-3, EDGE_TYPE},   {-5e-4, 1e-3, EDGE_TYPE},
        {1.1e-3, 1e-3, 0},        {5e-4, resabs, 0},        {-5e-4, resabs, FACE_TYPE}, {-1.1e-3, 1e-3, FACE_TYPE},
    };
    trial([&] {
        make_band();
        double const x = sqrt(1 - 0.3 * 0.3);
        for (double z : {0.0, 2.0})
            for (pass const &p : passes) {
                double const h = z == 0 ? -p.off : z + p.off;
                SCOPED_TRACE(testing::Message() << "at height " << h << " radius " << p.radius);
                std::vector<found> const got = hits_of(band, position(2, 0.3, h), unit_vector(-1, 0, 0), p.radius);
                if (p.kind == 0) {
                    EXPECT_TRUE(got.empty());
                    continue;
                }
                ASSERT_EQ(2u, got.size());
                EXPECT_NEAR(2 - x, got[0].t, 1e-9);
                EXPECT_NEAR(2 + x, got[1].t, 1e-9);
                EXPECT_EQ(p.kind, got[0].kind);
                EXPECT_EQ(p.kind, got[1].kind);
            }
        drop_band();
    });
}

}  // namespace
