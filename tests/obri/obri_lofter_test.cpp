// obri skin: the wire bodies of a file skinned into one sheet, simplified or not.

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/obri/obri_command.h"
#include "tests/support/modeller_fixture.h"

namespace {

BODY *circle_at(double z, double r = 1.0) {
    VERTEX *v = new VERTEX(new APOINT(position(r, 0, z)));
    auto *e = new EDGE(v, v, new ELLIPSE(position(0, 0, z), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), 0);
    v->add_edge(e);
    auto *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    auto *w = new WIRE(c, nullptr);
    c->set_wire(w);
    return new BODY(w);
}

class ObriSkin : public obri_test::command_test<ModellerTest> {
protected:
    // Two circles of radius r at heights 0 and 1 saved to band_circles.txt and skinned by the
    // command into band.txt.
    void skin_band_of(double r) { skin_of(r, 1.0, r); }
    // The skin of the circle of radius r at height 0 and that of radius r1 at height z1, saved
    // to band.txt.
    void skin_of(double r, double z1, double r1) {
        ENTITY_LIST list;
        entity_test::operation([&] {
            list.add(circle_at(0.0, r));
            list.add(circle_at(z1, r1));
        });
        std::string const in = path("band_circles.txt");
        FILE *fp = fopen(in.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
        fclose(fp);
        for (int i = 0; i < list.count(); ++i)
            api_del_entity(list[i]);
        int status = -1;
        run("skin " + in + " " + path("band.txt"), status);
        ASSERT_EQ(0, status) << err;
    }
};

// Circles of one coedge each: one stripe, a cylinder face when simplified, else a skin face.
TEST_F(ObriSkin, ThreeCirclesGiveACylinderSimplifiedElseASplineFace) {
    ENTITY_LIST list;
    entity_test::operation([&] {
        for (double z : {0.0, 1.0, 2.0})
            list.add(circle_at(z));
    });
    std::string const in = path("circles.txt");
    FILE *fp = fopen(in.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
    fclose(fp);
    int status = -1;
    std::string out = run("skin " + in + " " + path("one.txt") + " --simplify", status);
    EXPECT_EQ(0, status) << err;
    EXPECT_EQ("faces 1\n", out);
    out = run("info " + path("one.txt"), status);
    EXPECT_EQ(0, status);
    EXPECT_NE(std::string::npos, out.find("type cone-surface 1\n")) << out;
    out = run("skin " + in + " " + path("three.txt"), status);
    EXPECT_EQ(0, status) << err;
    EXPECT_EQ("faces 1\n", out);
    out = run("info " + path("three.txt"), status);
    EXPECT_NE(std::string::npos, out.find("type spline-surface 1\n")) << out;
    // Both are open tubes: sheets, not solids.
    for (char const *made : {"one.txt", "three.txt"}) {
        out = run("info " + path(made), status);
        EXPECT_NE(std::string::npos, out.find("body 1: sheet body, lumps 1, shells 1, faces 1")) << made << out;
    }
    // A missing file is an error.
    run("skin " + path("none.txt") + " " + path("x.txt"), status);
    EXPECT_EQ(1, status);
    for (int i = 0; i < list.count(); ++i)
        api_del_entity(list[i]);
}

// Skins no face can hold are refused with the skinning module's error and nothing written: two
// equal circles at one height (no area between them), two circles one apart so large that a
// circle's ends no longer meet within resabs, and two of radius resabs. The message says which,
// and runs on into the place without its own full stop.
TEST_F(ObriSkin, CoincidentAndOversizedSectionsAreRefused) {
    struct refusal {
        char const *name;
        double z1, r;
        char const *error;
    };
    for (refusal const &k :
         {refusal{"equal.txt", 0.0, 1.0,
                  "error: SECTIONS_COINCIDE: Two consecutive sections coincide, or a section has no size: "},
          refusal{"huge.txt", 1.0, 1e8,
                  "error: SECTION_OFF_VERTEX: A section's curve ends off its vertices: the section is too large for "
                  "the tolerances: "},
          refusal{"tiny.txt", 1.0, 1e-6,
                  "error: SECTION_TOO_SMALL: A section's curve ends off its vertices: the section is too small for "
                  "the tolerances: "}}) {
        SCOPED_TRACE(k.name);
        ENTITY_LIST list;
        entity_test::operation([&] {
            list.add(circle_at(0.0, k.r));
            list.add(circle_at(k.z1, k.r));
        });
        std::string const in = path(k.name);
        FILE *fp = fopen(in.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
        fclose(fp);
        for (char const *option : {"", " --simplify"}) {
            int status = -1;
            std::string const out = run("skin " + in + " " + path("made.txt") + option, status);
            EXPECT_EQ(1, status) << out;
            EXPECT_EQ("", out);
            EXPECT_EQ(std::string(k.error) + "skinning the 2 wire bodies of " + in + "\n", err);
            FILE *made = fopen(path("made.txt").c_str(), "rb");
            EXPECT_EQ(nullptr, made);
            if (made)
                fclose(made);
        }
        for (int i = 0; i < list.count(); ++i)
            api_del_entity(list[i]);
    }
}

// Whether the segment from p towards the eye (parallel: the ray along e) meets the band
// x² + y² = r², 0 <= z <= 1 away from p itself.
bool band_hides(position const &p, vector const &e, bool bounded, double r) {
    double const A = e.x() * e.x() + e.y() * e.y();
    double const B = 2 * (p.x() * e.x() + p.y() * e.y());
    double const C = p.x() * p.x() + p.y() * p.y() - r * r;
    double const D = B * B - 4 * A * C;
    if (A < 1e-300 || D < 0)
        return false;
    for (double t : {(-B - sqrt(D)) / (2 * A), (-B + sqrt(D)) / (2 * A)}) {
        // Away from p by more than the rounding of its own root.
        if (t * sqrt(e % e) <= 1e-7 * r || (bounded && t >= 1 - 1e-9))
            continue;
        double const z = p.z() + t * e.z();
        if (z >= -1e-9 && z <= 1 + 1e-9)
            return true;
    }
    return false;
}

// The script of the skin of two circles one apart: faceted up to radius 6.9e7; from about 6.92e7
// the faceter closes no loop round it (its 2 pi brings the circle's end more than resabs from its
// start), and the face is named as one that cannot be faceted (it was left out with exit 0); the
// line printed says the script holds none of the faces. So too for the flat ring between the
// circles of radii 7e7 and 7e7 + 7 (its faceting overflowed, SIGFPE_FAULT).
TEST_F(ObriSkin, ScriptOfASkinNamesAFaceThatCannotBeFaceted) {
    struct row {
        double r, z1, r1;
        int status;
        char const *error;
    } const rows[] = {
        {1.0, 1.0, 1.0, 0, ""},
        {6.9e7, 1.0, 6.9e7, 0, ""},
        {7e7, 1.0, 7e7, 1, "error: TESS_NO_MESH: face could not be faceted: entity 1, face 1\n"},
        {7e7, 0.0, 7e7 + 7, 1, "error: TESS_NO_MESH: face could not be faceted: entity 1, face 1\n"},
    };
    for (row const &c : rows) {
        SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.z1) + " " + std::to_string(c.r1));
        skin_of(c.r, c.z1, c.r1);
        ASSERT_FALSE(HasFatalFailure());
        int status = -1;
        std::string const out = run("rwscript " + path("band.txt") + " " + path("band.rw"), status);
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.status == 0 ? "1 entities written\n" : "1 entities written with 0 of their 1 faces\n", out);
        EXPECT_EQ(c.error, err);
        std::string const script = obri_test::read_file(path("band.rw"));
        EXPECT_EQ(script.find("Triangle ") != std::string::npos || script.find("Quad ") != std::string::npos,
                  c.status == 0);
    }
}

// The hidden lines of the skin of two circles one apart, from radius 1 to the largest the
// skinner makes, from eyes that scale with it: the circles' pieces as exact rays say at five
// points of each (away from where the rays change their answer), and the two silhouettes
// (none from the axis) the band's rulings, wholly visible, of the band's height in length.
TEST_F(ObriSkin, HiddenLinesOfLargeSkinsAgreeWithTheRays) {
    constexpr double two_pi = 6.2831853071796;
    struct view {
        double x, y, z;  // the eye as a multiple of the radius
        bool perspective;
    };
    // (3, 2, 1.3) rather than (3, 2, 1): at radius 1 that eye would lie in the top circle's plane.
    view const views[] = {{3, 0, 0.5, false}, {3, 0, 0.5, true}, {3, 2, 1.3, false}, {3, 2, 1.3, true}, {0, 0, 5, true}};
    for (double r : {1.0, 1e3, 1e6, 1e7, 7e7}) {
        SCOPED_TRACE(r);
        skin_band_of(r);
        ASSERT_FALSE(HasFatalFailure());
        int status = -1;
        std::string out;
        for (view const &v : views) {
            position const eye(v.x * r, v.y * r, v.z * r);
            char eye_text[100];
            snprintf(eye_text, sizeof eye_text, "%.17g,%.17g,%.17g", eye.x(), eye.y(), eye.z());
            SCOPED_TRACE(std::string(eye_text) + (v.perspective ? " perspective" : " parallel"));
            out = run(std::string("hidden ") + path("band.txt") + " " + eye_text + " 0,0,0" +
                          (v.perspective ? " --perspective" : ""),
                      status);
            ASSERT_EQ(0, status) << err;
            // The result edges: "edge I KIND", then "  START END KIND VISIBILITY" lines.
            struct piece {
                double a, b;
                bool hidden;
            };
            struct result {
                bool silhouette;
                std::vector<piece> pieces;
            };
            std::vector<result> results;
            char const *at = out.c_str();
            while (*at) {
                char const *nl = strchr(at, '\n');
                std::string const line(at, nl ? nl - at : strlen(at));
                at = nl ? nl + 1 : at + line.size();
                char kind[32], vis[32];
                double a, b;
                int index;
                if (sscanf(line.c_str(), "edge %d %31s", &index, kind) == 2)
                    results.push_back({strcmp(kind, "silhouette") == 0, {}});
                else if (!results.empty() && sscanf(line.c_str(), " %lf %lf %31s %31s", &a, &b, kind, vis) == 4)
                    results.back().pieces.push_back({a, b, strcmp(vis, "hidden") == 0});
            }
            // The circles (whole turns) in the order of the sections; the seam; the silhouettes.
            int circles = 0, silhouettes = 0;
            for (result const &e : results) {
                ASSERT_FALSE(e.pieces.empty());
                double const end = e.pieces.back().b;
                if (e.silhouette) {
                    ++silhouettes;
                    EXPECT_NEAR(1.0, end - e.pieces.front().a, 1e-3);
                    for (piece const &p : e.pieces)
                        EXPECT_FALSE(p.hidden);
                    continue;
                }
                if (fabs(end - two_pi) > 1e-9)
                    continue;
                double const z = circles++;
                for (piece const &p : e.pieces)
                    for (double f : {0.02, 0.25, 0.5, 0.75, 0.98}) {
                        auto hidden = [&](double t) {
                            position const m(r * cos(t), r * sin(t), z);
                            return band_hides(m, v.perspective ? eye - m : eye - position(0, 0, 0), v.perspective, r);
                        };
                        double const t = p.a + f * (p.b - p.a);
                        bool const truth = hidden(t);
                        if (truth != hidden(t - 1e-4) || truth != hidden(t + 1e-4))
                            continue;
                        EXPECT_EQ(truth, p.hidden) << "circle " << z << " at " << t;
                    }
            }
            EXPECT_EQ(2, circles);
            EXPECT_EQ(v.x == 0 && v.y == 0 ? 0 : 2, silhouettes) << out;
        }
    }
}

}  // namespace
