// The hidden lines of sheets and of parts of very different sizes, read from files: an open
// band seen through its open end, an open tapered square tube from just outside a face's plane,
// a tilted torus's outline, small cubes behind a large block with the eye plane just before it,
// a pin in a hole with occlusion on and off, and a closed shell of double-sided faces seen from
// inside. Every segment agrees with exact ray tests towards the eye wherever their answer holds
// for the line of sight turned by 1e-3 of a radian.

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/hidlines/segment_judge.h"

namespace hidlines_test {
namespace {

class SheetsAndSmallParts : public JudgedByRays {
public:
    // The bodies of a file of tests/hidlines/data (of examples/ when from_examples).
    void read(char const *name, bool from_examples = false) { read_bodies(name, bodies_, from_examples); }

    // The points of the results, n to a segment, that the rays contradict where their answer
    // holds for the line of sight turned by 1e-3; the first few described.
    std::string wrong_points(int n = 21) const {
        int wrong = 0, points = 0;
        std::string first;
        for (int i = 0; i < results_.count(); ++i) {
            PHL_EDGE const *r = static_cast<PHL_EDGE const *>(results_[i]);
            for (PHL_SEGMENT *s = r->segment(); s; s = s->next())
                for (int k = 0; k < n; ++k) {
                    double const f = (k + 0.5) / n;
                    double const t = s->start_pt() + f * (s->end_pt() - s->start_pt());
                    position const p = point_of(r, t);
                    int const h = decided_hidden(p, 1e-3);
                    ++points;
                    if (h < 0)
                        continue;
                    bool const given = s->visibility() == PHL_SEGMENT::PHL_SEG_HIDDEN;
                    if (given != (h == 1) && ++wrong <= 3) {
                        char at[200];
                        snprintf(at, sizeof at, " [edge %d at %.6g: %s, rays %s, (%.9g %.9g %.9g)]", i, t,
                                 given ? "hidden" : "seen", h ? "hidden" : "seen", p.x(), p.y(), p.z());
                        first += at;
                    }
                }
        }
        if (points == 0)
            return "no points";
        return wrong ? std::to_string(wrong) + " of " + std::to_string(points) + " wrong" + first : "";
    }
};

// A cylinder sheet of the radius about the z axis from z0 to z1.
solid band(double radius, double z0, double z1) {
    solid s{solid::cylinder, position(0, 0, z0), position(0, 0, z1), radius};
    s.sheet = true;
    return s;
}

solid flat(std::vector<position> const &corners) {
    solid s{solid::polygon, position(0, 0, 0), position(0, 0, 0)};
    s.profile = corners;
    return s;
}

// The four trapezoids from the square of side 2 about the z axis at z = 0 to that of side 1 at
// z = 1.5.
std::vector<solid> tapered_tube() {
    std::vector<solid> s;
    double const bx[4] = {-1, 1, 1, -1}, by[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        int const j = (k + 1) % 4;
        s.push_back(flat({position(bx[k], by[k], 0), position(bx[j], by[j], 0),
                          position(0.5 * bx[j], 0.5 * by[j], 1.5), position(0.5 * bx[k], 0.5 * by[k], 1.5)}));
    }
    return s;
}

// The band of two circles of radius 1.5 at z = 0 and 3, open at both ends (a spline skin, and
// the cone face of the simplified skin), seen along and from near its axis through its open
// bottom, tilted by 1e-6 to 2e-3, and from 33 degrees off it: a band has no ends, and every
// line of sight from the top circle leaves through the open bottom.
TEST_F(SheetsAndSmallParts, AnOpenBandSeenThroughItsOpenEnd) {
    struct view {
        position eye, target;
        int perspective;
    };
    std::vector<view> views = {
        {position(0.000525, 0, -15), position(0, 0, 1.5), 0},
        {position(-6.6408677776695271, -8.1431785142521917, -14.886928271304411),
         position(-0.061842335481244876, 0.46318199753081091, 1.718614743598833), 0},
    };
    for (double tilt : {1e-6, 1e-4, 2e-3})
        for (int perspective : {0, 1})
            views.push_back({position(16.5 * sin(tilt), 0.3 * 16.5 * sin(tilt), 1.5 - 16.5 * cos(tilt)),
                             position(0, 0, 1.5), perspective});
    for (char const *file : {"band-open-at-both-ends.txt", "band-open-at-both-ends-cone.txt"}) {
        read(file);
        solids_ = {band(1.5, 0, 3)};
        for (view const &v : views) {
            SCOPED_TRACE(testing::Message() << file << " eye " << v.eye.x() << " " << v.eye.y() << " " << v.eye.z()
                                            << (v.perspective ? " perspective" : " parallel"));
            ASSERT_TRUE(compute(v.eye, v.target, v.perspective).ok());
            EXPECT_EQ(wrong_points(), "");
        }
        TearDown();
        SetUp();
    }
}

// The open tube of four planar trapezoids (and its spline skin), from an eye 1e-6 to 3e-2
// outside the plane of its +y face and 0.1 inside (in the plane the lines of sight along that
// face are ties): its far bottom edge lies behind the -x trapezoid.
TEST_F(SheetsAndSmallParts, AnOpenTaperedTubeFromJustOutsideAFacesPlane) {
    position const eye0(-5.914637145328416, -0.025717983368616103, 3.080316227766017), target(0, 0.75, 0.75);
    // The +y face's plane: y + z / 3 = 1.
    vector const n(0, 1, 1 / 3.0);
    double const at0 = (eye0 - position(0, 0, 0)) % n - 1;
    for (char const *file : {"square-tube-tapered-open.txt", "square-tube-tapered-open-spline.txt"}) {
        read(file);
        solids_ = tapered_tube();
        for (double off : {1e-3, 1e-6, 1e-4, 3e-2, 0.1, -0.1}) {
            position const eye = eye0 + ((off * n.len() - at0) / (n % n)) * n;
            SCOPED_TRACE(testing::Message() << file << " off " << off);
            ASSERT_TRUE(compute(eye, target, 1).ok());
            EXPECT_EQ(wrong_points(), "");
        }
        TearDown();
        SetUp();
    }
}

// The outline of a torus of radii 3 and 1 about (0, 1, 1) seen obliquely, and of the example
// torus (radii 2 and 0.5 about z) from an eye: its hidden stretches lie where the rays say.
TEST_F(SheetsAndSmallParts, ATorusOutlinesHiddenStretchesLieWhereTheRaysSay) {
    {
        read("torus-tilted.txt");
        solid t{solid::torus, position(0, 0, 0), position(0, 0, 0), 3.0};
        t.minor = 1;
        t.placed = true;
        t.az = normalise(vector(0, 1, 1));
        t.ax = vector(1, 0, 0);
        t.ay = t.az * t.ax;
        solids_ = {t};
        ASSERT_TRUE(compute(position(29.928568485252082, -12.899570877697037, -15.465658821009985),
                            position(1.1028654690506914, -0.14640894342297073, -0.24816191458763245), 0)
                        .ok());
        EXPECT_EQ(wrong_points(100), "");
        TearDown();
        SetUp();
    }
    read("torus.txt", true);
    solid t{solid::torus, position(0, 0, 0), position(0, 0, 0), 2.0};
    t.minor = 0.5;
    solids_ = {t};
    ASSERT_TRUE(compute(position(15.859749288592358, 1.4338001601509944, -8.6773276322165032),
                        position(-0.69066194313620255, -0.075982447182061708, -0.1200164336851724), 1)
                    .ok());
    EXPECT_EQ(wrong_points(100), "");
}

// A block 1e4 on a side with two cubes of side 1e-3 at the middle of its top, seen from an eye
// whose plane lies 1.5e-6 to 1e-4 before the block's face x = 0: every line of sight from the
// small cubes runs through the block.
TEST_F(SheetsAndSmallParts, SmallPartsBehindALargeOneWithTheEyePlaneJustBeforeIt) {
    read("big-block-with-small-cubes-on-top.txt");
    solids_ = {{solid::box, position(0, 0, 0), position(1e4, 1e4, 1e4)},
               {solid::box, position(5000, 5000, 1e4), position(5000.001, 5000.001, 10000.001)},
               {solid::box, position(5000, 5000, 10001), position(5000.001, 5000.001, 10001.001)}};
    for (double before : {1.7321086022591108e-05, 1.5e-6, 5e-6, 5e-5, 1e-4}) {
        SCOPED_TRACE(testing::Message() << "before " << before);
        ASSERT_TRUE(compute(position(-before, -8660.2540378443864, 5000),
                            position(51961.524209745228 - before + 1.7321086022591108e-05, -8660.2540378443864, 5000),
                            1)
                        .ok());
        EXPECT_EQ(wrong_points(), "");
    }
}

// A plate with a hole of radius 1 and a pin of radius 0.5 on the hole's axis, not touching,
// seen along the axis from above and below, with occlusion off and on: the hole's far circle is
// seen through the gap.
TEST_F(SheetsAndSmallParts, APinInAHoleWithOcclusionOnAndOff) {
    read("pin-in-a-hole.txt");
    solid plate{solid::holed_box, position(0, 0, 0), position(4, 4, 1), 1.0};
    plate.axis = position(2, 2, 0);
    solid pin{solid::cylinder, position(0, 0, -1), position(0, 0, 2), 0.5};
    pin.axis = position(2, 2, 0);
    solids_ = {plate, pin};
    for (int occlusion : {0, 1})
        for (double z : {5.0, 19.7, -19.7})
            for (int perspective : {1, 0}) {
                SCOPED_TRACE(testing::Message() << "occlusion " << occlusion << " eye z " << z << " perspective "
                                                << perspective);
                set_occlusion_switch(occlusion);
                ASSERT_TRUE(compute(position(2, 2, z), position(2, 2, 0), perspective).ok());
                EXPECT_EQ(wrong_points(), "");
            }
}

// The example block with every face double-sided bounds no material: from an eye inside it
// every edge is seen, and from outside the faces hide as a solid's would.
TEST_F(SheetsAndSmallParts, AClosedShellOfDoubleSidedFacesSeenFromInside) {
    read("block-every-face-double-sided.txt");
    solid s{solid::box, position(0, 0, 0), position(4, 3, 2)};
    s.sheet = true;
    solids_ = {s};
    struct view {
        position eye, target;
        int perspective;
    };
    for (view const &v : {view{position(1, 1, 1), position(3, 1, 1), 1}, view{position(3.5, 2, 0.4), position(0, 0, 2), 1},
                          view{position(2, 1.5, 1), position(2, 1.5, 5), 1}, view{position(9, 7, 5), position(2, 1.5, 1), 1},
                          view{position(9, 7, 5), position(2, 1.5, 1), 0}}) {
        SCOPED_TRACE(testing::Message() << "eye " << v.eye.x() << " " << v.eye.y() << " " << v.eye.z());
        ASSERT_TRUE(compute(v.eye, v.target, v.perspective).ok());
        EXPECT_EQ(wrong_points(), "");
    }
}

}  // namespace
}  // namespace hidlines_test
