/*
 * Reads text files into bodies and checks both outcomes: a good file must give a body with the
 * expected counts, geometry and volume, and a damaged one must give a named error and no body. The
 * damaged texts are made in memory by splitting a good data file into lines, swapping a line or a
 * numbered record, and joining the lines again. The text then goes through the fixture's read_text
 * with a scale, which yields the outcome, the body and a flag for a file left open. Tests that get
 * a body delete it themselves.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/romulus/romulus_fixture.h"

using rom_test::data_file;
using rom_test::rom_error;

namespace {

// Splits at newlines and drops them. "a\nb\n" and "a\nb" both give two lines, since a final
// newline opens no further line; an empty text gives none.
std::vector<std::string> lines_of(std::string const &text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        // On a last line without a newline nl is npos, and nl - at is then so large a length that
        // substr stops at the end of the text.
        size_t const nl = text.find('\n', at);
        out.push_back(text.substr(at, nl - at));
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return out;
}

// Ends every line with a newline, so a text that had no final newline comes back with one.
std::string joined(std::vector<std::string> const &lines) {
    std::string s;
    for (auto const &l : lines)
        s += l + "\n";
    return s;
}

// The file with the line that starts with the record number replaced by the record given.
std::string with_record(std::string const &text, int recno, std::string const &record) {
    auto lines = lines_of(text);
    // The space keeps a search for record 2 from matching a line such as "21 1 0 2".
    std::string const key = std::to_string(recno) + " ";
    // The records follow the line of schema counts, and the search must start after it: the
    // cylinder's header has a line "21 14", which a search for record 21 from the top would change
    // instead. The lines matched below are the count lines of cube.xmt and cylinder.xmt, so a text
    // with other counts needs its own line added here.
    int schema_end = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "1 1 6 24 24 12 12 6 8 1" || lines[i] == "1 3 4 4 2 2 3 2 1")
            schema_end = int(i);
    for (size_t i = size_t(schema_end) + 1; i < lines.size(); ++i)
        if (lines[i].rfind(key, 0) == 0) {
            lines[i] = key + record;
            return joined(lines);
        }
    // ADD_FAILURE marks the test as failed without ending it, so a text must still be returned.
    ADD_FAILURE() << "no record " << recno;
    return text;
}

// Replaces the first line that equals from as a whole, leading spaces included. The replacement
// may hold newlines and so become several lines.
std::string with_line(std::string const &text, std::string const &from, std::string const &to) {
    auto lines = lines_of(text);
    for (auto &l : lines)
        if (l == from) {
            l = to;
            return joined(lines);
        }
    ADD_FAILURE() << "no line " << from;
    return text;
}

double volume_of(BODY *b) {
    int count = 0;
    // The volume of a closed body does not depend on the projection plane, so a tilted plane off
    // the origin must give the same number as any other.
    plane const proj(position(0.1, 0.2, -0.3), normalise(vector(1, 2, 3)));
    return body_mass_pr(b, proj, 2, 1e-8, count).volume();
}

}  // namespace

// The good files: counts, geometry times the scale, and volume.
struct good_case {
    char const *file;
    // Passed to read_text. Lengths are expected to grow by it and the volume by its cube.
    double scale;
    int lumps, shells, faces, edges, vertices;
    double volume;  // at scale 1; 0: the curved bodies, checked by their geometry below
};

class RomulusGood : public RomulusTest, public ::testing::WithParamInterface<good_case> {};

TEST_P(RomulusGood, BodyAsWritten) {
    good_case const &g = GetParam();
    BODY *body = nullptr;
    // Starts at true, so the check below holds only if read_text clears it.
    bool left_open = true;
    outcome r = read_text(data_file(g.file), g.scale, body, &left_open);
    // ASSERT rather than EXPECT, because the lines below follow the body's pointers and must not
    // run without one.
    ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(left_open) << "the reader closes the file after the data";
    rom_test::counts const c = rom_test::count_body(body);
    EXPECT_EQ(c.lumps, g.lumps);
    EXPECT_EQ(c.shells, g.shells);
    EXPECT_EQ(c.faces, g.faces);
    EXPECT_EQ(c.edges, g.edges);
    EXPECT_EQ(c.vertices, g.vertices);
    if (g.volume > 0) {  // the planar bodies: mass properties
        // The unit cube at scale 2 is expected at 1 * 2 * 2 * 2 = 8. The 8 in the tolerance is
        // fixed, so the cube has a tolerance of 8e-6 at both scales.
        EXPECT_NEAR(volume_of(body), g.volume * g.scale * g.scale * g.scale, 1e-6 * g.volume * 8);
    }
    // Every point lies on each surface of its faces: the equations were scaled alike.
    for (SHELL *s = body->lump()->shell(); s; s = s->next())
        for (FACE *f = s->face(); f; f = f->next()) {
            ASSERT_NE(f->geometry(), nullptr);
            // One point is tested for each face: the start vertex of the first coedge in its first
            // loop. If the points were scaled and the surfaces not, the cylinder at scale 2 would
            // have a point at (2, 0, 0) against a side of radius 1.
            COEDGE *ce = f->loop()->start();
            position const p = ce->edge()->start()->geometry()->coords();
            EXPECT_TRUE(f->geometry()->equation().test_point_tol(p, 1e-9)) << g.file;
            // An edge may have no curve, as in isolated_vertex.xmt, and is then passed over.
            if (EDGE *e = ce->edge(); e->geometry()) {
                EXPECT_TRUE(e->geometry()->equation().test_point_tol(p, 1e-9)) << g.file;
            }
        }
    EXPECT_TRUE(api_del_entity(body).ok());
}

// The cylinder's counts are a side and two caps, with two circular edges that each close on one
// vertex. two_shells.xmt has twice the cube's faces, edges and vertices in a single lump.
INSTANTIATE_TEST_SUITE_P(Files, RomulusGood,
                         ::testing::Values(good_case{"cube.xmt", 1, 1, 1, 6, 12, 8, 1},
                                           good_case{"cube.xmt", 2, 1, 1, 6, 12, 8, 1},
                                           good_case{"cube_gp.xmt", 1, 1, 1, 6, 12, 8, 1},
                                           good_case{"two_shells.xmt", 1, 1, 2, 12, 24, 16, 3},
                                           good_case{"cylinder.xmt", 1, 1, 1, 3, 2, 2, 0},
                                           good_case{"cylinder.xmt", 2, 1, 1, 3, 2, 2, 0},
                                           good_case{"intersection.xmt", 1, 1, 1, 3, 2, 2, 0},
                                           good_case{"intersection.xmt", 2, 1, 1, 3, 2, 2, 0},
                                           // Index 0 of the schema is a type like any other.
                                           good_case{"ed_first.xmt", 1, 1, 1, 3, 2, 2, 0},
                                           // No edge-use, curve or track types: the loop is the
                                           // curveless closed edge of its one vertex.
                                           good_case{"isolated_vertex.xmt", 3, 1, 1, 1, 1, 1, 0}));

// The cylinder's faces and edges, by closed form: a cone of radius 1 x scale between planes 2 x
// scale apart, bounded by circles of that radius; the intersection track gives the same circle.
class RomulusCylinder : public RomulusTest, public ::testing::WithParamInterface<std::tuple<char const *, double>> {};

TEST_P(RomulusCylinder, ScaledGeometry) {
    auto const [file, s] = GetParam();
    BODY *body = nullptr;
    ASSERT_TRUE(read_text(data_file(file), s, body).ok());
    // The faces are taken by their order in the shell: side, bottom, top. A file that lists them
    // otherwise would not fit the casts below.
    FACE *side = body->lump()->shell()->face();
    // The dynamic cast must succeed before the equation is taken as a cone, since the static cast
    // makes no check of its own.
    ASSERT_NE(dynamic_cast<CONE *>(side->geometry()), nullptr);
    auto const &c = static_cast<cone const &>(side->geometry()->equation());
    EXPECT_NEAR(c.base.major_axis.len(), s, 1e-12);
    EXPECT_EQ(c.base.radius_ratio, 1);
    // With a sine of 0 and a cosine of 1 the cone does not taper, which makes it a cylinder.
    EXPECT_EQ(c.sine_angle, 0);
    EXPECT_EQ(c.cosine_angle, 1);
    FACE *bottom = side->next(), *top = bottom->next();
    auto const &pb = static_cast<plane const &>(bottom->geometry()->equation());
    auto const &pt = static_cast<plane const &>(top->geometry()->equation());
    // % is the dot product, so this measures the gap along the top's normal wherever in their
    // planes the two root points lie. It fixes the direction too: a normal pointing from top to
    // bottom would give -2 * s.
    EXPECT_NEAR((pt.root_point - pb.root_point) % pt.normal, 2 * s, 1e-12);
    // Each circle edge: radius s about the axis, at height 0 or 2 s.
    for (LOOP *l = side->loop(); l; l = l->next()) {
        EDGE *e = l->start()->edge();
        ASSERT_NE(e->geometry(), nullptr);
        // t / 3 picks the points at 0, 1/3 and 5/6 of the parameter range. The end of the range is
        // left out, because on a closed circle it is the start point again.
        for (double t : {0.0, 1.0, 2.5}) {
            interval const r = e->param_range();
            position const p = e->geometry()->equation().eval_position(r.start_pt() + t / 3 * r.length());
            EXPECT_NEAR(hypot(p.x(), p.y()), s, 1e-9);
            EXPECT_TRUE(fabs(p.z()) < 1e-9 || fabs(p.z() - 2 * s) < 1e-9) << p.z();
        }
        // A range of 2 * pi shows that the one edge goes once round the circle and is not an arc
        // of it.
        EXPECT_NEAR(e->param_range().length(), 2 * M_PI, 1e-9);
    }
    EXPECT_TRUE(api_del_entity(body).ok());
}

INSTANTIATE_TEST_SUITE_P(Files, RomulusCylinder,
                         ::testing::Combine(::testing::Values("cylinder.xmt", "intersection.xmt", "ed_first.xmt"),
                                            ::testing::Values(1.0, 2.0)));

// Files made from a good one by one change: each fails with its error, no body, nothing left
// behind, the tables empty, the file as the reader left it.
struct bad_case {
    // Selects the change in bad_file and also becomes the test's name, so it must be unique and
    // made of letters, digits and underscores.
    char const *name;
    // The name of the expected error, which rom_error turns into the number to compare.
    char const *ident;
    // Tells when the fault is found: a record number used twice stops the read with the file open,
    // while a pointer to the wrong type of record is found once the file is closed.
    bool left_open;
};

namespace {
// Builds the damaged text of one case. A name without a branch gives an empty text, which
// FailsCleanly refuses, so a case added to the list needs a branch here too.
std::string bad_file(std::string const &name) {
    std::string const cube = data_file("cube.xmt");
    std::string const cyl = data_file("cylinder.xmt");
    if (name == "nrec_types_negative")
        return with_line(cube, "9", "-1");
    if (name == "count_negative")
        return with_line(cube, "1 1 6 24 24 12 12 6 8 1", "1 1 6 24 -1 12 12 6 8 1");
    if (name == "count_huge")
        return with_line(cube, "1 1 6 24 24 12 12 6 8 1", "1 1 6 24 1000000000 12 12 6 8 1");
    // The count line holds one number more than there are record types, ten for the cube's nine.
    // The last is the number of objects, here raised from 1 to 2.
    if (name == "two_objects")
        return with_line(cube, "1 1 6 24 24 12 12 6 8 1", "1 1 6 24 24 12 12 6 8 2");
    if (name == "prop_count_huge")
        return with_line(cube, "  CO 2 3", "  CO 2 1000000000");
    if (name == "pointer_zero")
        return with_record(cyl, 5, "0 9 5 9");
    // The cylinder has 21 records, so 22 is the first number past the end.
    if (name == "pointer_past")
        return with_record(cyl, 5, "22 9 5 9");
    // In range, but of the wrong type: the counts 1 3 4 4 2 2 3 2 give records 13 and 14 to the
    // fifth type, while the points are records 20 and 21.
    if (name == "pointer_other_type")
        return with_record(cyl, 5, "13 9 5 9");
    // Record 5 leads to 7 by its third field and record 7 leads to itself, so a walk from 5 goes
    // 5, 7, 7 and never returns to its start.
    if (name == "bv_cycle")
        return with_record(with_record(cyl, 5, "20 9 7 9"), 7, "20 11 7 11");
    // The count of 101 is followed by 101 values, so the record is long but not cut short.
    if (name == "eq_101") {
        std::string eq = "17 2 101";
        for (int i = 0; i < 101; ++i)
            eq += " 1";
        // with_record writes the "17 " itself, so those three characters are dropped here.
        return with_record(cyl, 17, eq.substr(3));
    }
    // Standard scanf takes "nan" as a number, so a conversion that succeeds is not enough to
    // accept a coordinate.
    if (name == "nan_coordinate")
        return with_record(cyl, 20, "nan 0 0");
    // A count of -1 in the schema means that each record states its own. Record 20 then states 0
    // and record 21 states 3, so both can be read, but point 20 is left without coordinates.
    if (name == "count_zero_read")
        return with_record(with_record(with_line(cyl, "  CO 2 3", "  CO 2 -1"), 20, "0"), 21, "3 1 0 2");
    // Record 20 now appears twice and 21 not at all, while the number of lines still agrees with
    // the counts.
    if (name == "record_twice")
        return with_line(cyl, "21 1 0 2", "20 1 0 2");
    if (name == "record_zero")
        return with_line(cyl, "21 1 0 2", "0 1 0 2");
    if (name == "assembly")
        return with_line(with_line(cyl, "BY 0", "AS 0"), "1 3 4 4 2 2 3 2 1", "1 3 4 4 2 2 3 2 1");
    // The renamed type reads like any other; the missing BY shows once the data is in and the file
    // closed.
    if (name == "no_by")
        return with_line(cyl, "BY 0", "BX 0");
    // The type and count of the property stay as they were, so the records still read and the
    // fault is the absent name.
    if (name == "missing_fa_sf")
        return with_line(cyl, "  SF 3 1", "  XX 3 1");
    return {};
}
}  // namespace

class RomulusBad : public RomulusTest, public ::testing::WithParamInterface<bad_case> {};

TEST_P(RomulusBad, FailsCleanly) {
    bad_case const &b = GetParam();
    std::string const text = bad_file(b.name);
    ASSERT_FALSE(text.empty());
    BODY *body = nullptr;
    bool left_open = false;
    outcome r = read_text(text, 1, body, &left_open);
    EXPECT_EQ(r.error_number(), rom_error(b.ident)) << b.name << ": " << find_err_ident(r.error_number());
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(left_open, b.left_open) << b.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RomulusBad,
    ::testing::Values(bad_case{"nrec_types_negative", "ROM_READ_FAILED", true},
                      bad_case{"count_negative", "ROM_READ_FAILED", true},
                      bad_case{"count_huge", "ROM_READ_FAILED", true}, bad_case{"two_objects", "ROM_TOO_MANY", true},
                      bad_case{"prop_count_huge", "ROM_READ_FAILED", true},
                      bad_case{"pointer_zero", "ROM_BAD_RECORD", false},
                      bad_case{"pointer_past", "ROM_BAD_RECORD", false},
                      bad_case{"pointer_other_type", "ROM_BAD_RECORD", false},
                      bad_case{"bv_cycle", "ROM_BAD_RECORD", false}, bad_case{"eq_101", "ROM_READ_FAILED", false},
                      bad_case{"nan_coordinate", "ROM_READ_FAILED", true},
                      bad_case{"count_zero_read", "ROM_BAD_RECORD", false},
                      bad_case{"record_twice", "ROM_BAD_RECORD", true},
                      bad_case{"record_zero", "ROM_BAD_RECORD", true}, bad_case{"assembly", "ROM_ASSEMBLY", true},
                      bad_case{"no_by", "ROM_BAD_RECORD", false},
                      bad_case{"missing_fa_sf", "ROM_NO_PROP", false}),
    [](auto const &info) { return std::string(info.param.name); });

// A file cut between any two fields fails to read, leaves the file open and leaves nothing behind.
TEST_F(RomulusTest, CutFilesFailToRead) {
    for (char const *name : {"cube.xmt", "cylinder.xmt"}) {
        std::string const text = data_file(name);
        // Cut between fields, so that no number is shortened into another.
        for (size_t n = 0; n + 1 < text.size(); ++n) {
            // The cuts fall on spaces and newlines, the text's last character excepted: a cut
            // there would drop just the final newline and leave every field in place.
            if (text[n] != ' ' && text[n] != '\n')
                continue;
            BODY *body = nullptr;
            bool left_open = false;
            outcome r = read_text(text.substr(0, n), 1, body, &left_open);
            EXPECT_EQ(r.error_number(), rom_error("ROM_READ_FAILED")) << name << " cut at " << n;
            EXPECT_EQ(body, nullptr);
            EXPECT_TRUE(left_open);
        }
    }
}

TEST_F(RomulusTest, ReadFailureMessagesAtLevel20) {
    std::string const text = data_file("cylinder.xmt");
    struct cut {
        // The file ends just after the first place where this text occurs, so the read that comes
        // next is the one to fail. A leading newline ties the text to the start of a line.
        char const *after;
        char const *message;
    } const cuts[] = {
        {"end of header\n", "scanf failed reading the number of record types\n"},
        {"end of header\n8\n", "scanf failed reading the number of records and properties\n"},
        {"21 14\n", "scanf failed reading the schema name, version, and update\n"},
        {"CYLINDER 1 0\n", "scanf failed reading the number of characters in a name\n"},
        {"CYLINDER 1 0\n8\n", "scanf failed reading the schema name\n"},
        {"BY", "scanf failed reading the schema count\n"},
        {"FA 3\n", "scanf failed while reading a schema property name\n"},
        {"FA 3\n  RV", "scanf failed while reading a schema property type\n"},
        {"FA 3\n  RV 1", "scanf failed while reading a schema property count\n"},
        {"1 3 4 4 2 2 3 2 1\n", "scanf failed trying to read recno\n"},
        {"\n2 0 17 ", "scanf failed trying to read var_cnt\n"},
        {"\n2 0 17 2 5", "scanf failed in read pointer\n"},
        {"\n9 13", "scanf failed in read integer\n"},
        {"\n15 2 7 0 0", "scanf failed in read real\n"},
    };
    for (cut const &c : cuts) {
        size_t const at = text.find(c.after);
        ASSERT_NE(at, std::string::npos) << c.after;
        rom_test::captured_text out;
        // Takes the debug output of this one read. The debug file and level are put back before
        // the checks, since out lasts no longer than this pass of the loop.
        FILE *was = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        read_romulus_module_header.level = DEBUG_FLOW;
        BODY *body = nullptr;
        outcome r = read_text(text.substr(0, at + strlen(c.after)), 1, body);
        read_romulus_module_header.level = 0;
        set_debug_file_ptr(was);
        EXPECT_EQ(r.error_number(), rom_error("ROM_READ_FAILED"));
        // Searched for rather than compared, so other debug output around the message does no
        // harm.
        EXPECT_NE(out.text().find(c.message), std::string::npos) << c.message << "in\n" << out.text();
    }
}

// A text value runs on while a newline follows one of its tokens; the value after it still reads.
TEST_F(RomulusTest, TextRunsOnOverNewlines) {
    // The tokens more and lines still belong to the text, and the 2 after a space is the next
    // value. A reader that ended the text at the first newline would take "more" for that value.
    std::string const text = with_line(data_file("cube.xmt"), "3 0 81 1 9 face0 2", "3 0 81 1 9 face0\nmore\nlines 2");
    BODY *body = nullptr;
    outcome const r = read_text(text, 1, body);
    ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
    EXPECT_EQ(rom_test::count_body(body).faces, 6);
    EXPECT_TRUE(api_del_entity(body).ok());
}

// FA "RV" 1 reverses the face; any other value leaves it forward.
TEST_F(RomulusTest, FaceSenseFromRv) {
    // The second number of record 3 is the face's RV. The values 2 and -1 show that the reader
    // tests for 1 itself, not for a positive or a non-zero value.
    for (int rv : {0, 1, 2, -1}) {
        std::string const text =
            with_line(data_file("cube.xmt"), "3 0 81 1 9 face0 2", "3 " + std::to_string(rv) + " 81 1 9 face0 2");
        BODY *body = nullptr;
        ASSERT_TRUE(read_text(text, 1, body).ok());
        FACE *f = body->lump()->shell()->face();
        EXPECT_EQ(f->sense(), rv == 1 ? 1 : 0) << rv;
        for (f = f->next(); f; f = f->next())
            EXPECT_EQ(f->sense(), 0);
        EXPECT_TRUE(api_del_entity(body).ok());
    }
}

// Two isolated vertex records on one point share one curveless edge.
TEST_F(RomulusTest, IsolatedVerticesOnOnePointShareAnEdge) {
    // Seven records. Faces 2 and 3 both lie on surface 6, whose values 0 0 0 2 are a sphere of
    // radius 2 about the origin. Face 2 lists one VR, record 4, and face 3 lists record 5; both
    // name point 7 at (2, 0, 0), which is on the sphere. The zeros in records 4 and 5 stand where
    // a pointer to an edge record would be, and the schema has no such type.
    std::string const text = "two faces of one sphere\n\nbounded at one point\nby hand\nend\n5\n7 11\nSPHERE 1 0\n8\n"
                             "BY 0\nFA 3\n RV 1 1\n SF 3 1\n VR 3 -1\nVR 4\n PT 3 1\n BE 3 1\n BV 3 1\n FE 3 1\n"
                             "SF 2\n TY 1 1\n EQ 2 -1\nPT 1\n CO 2 3\n1 2 2 1 1 1\n"
                             "1\n2 0 6 1 4\n3 1 6 1 5\n4 7 0 4 0\n5 7 0 5 0\n6 5 4 0 0 0 2\n7 2 0 0\n";
    BODY *body = nullptr;
    outcome const r = read_text(text, 1, body);
    ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
    rom_test::counts const c = rom_test::count_body(body);
    EXPECT_EQ(c.faces, 2);
    EXPECT_EQ(c.edges, 1);
    EXPECT_EQ(c.vertices, 1);
    FACE *f = body->lump()->shell()->face();
    // The pointers are compared, so two equal edges at the same place would not pass.
    EXPECT_EQ(f->loop()->start()->edge(), f->next()->loop()->start()->edge());
    EXPECT_EQ(f->loop()->start()->edge()->geometry(), nullptr);
    EXPECT_TRUE(api_del_entity(body).ok());
}

// Of two properties of one name the later counts.
TEST_F(RomulusTest, LaterPropertyOfOneNameCounts) {
    std::string text = with_line(data_file("cylinder.xmt"), "PT 1", "PT 2");
    // The lower-case name counts as the same name, so PT now has CO twice with three values each.
    text = with_line(text, "  CO 2 3", "  CO 2 3\n  co 2 3");
    // The first three values of each point go to the first property and the last three to the
    // second. A reader that kept the first would put the vertex at (9, 9, 9) instead of (1, 0, 0).
    text = with_line(with_line(text, "20 1 0 0", "20 9 9 9 1 0 0"), "21 1 0 2", "21 9 9 9 1 0 2");
    BODY *body = nullptr;
    outcome const r = read_text(text, 1, body);
    ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
    VERTEX *v = body->lump()->shell()->face()->loop()->start()->edge()->start();
    EXPECT_EQ((v->geometry()->coords() - position(1, 0, 0)).len(), 0);
    EXPECT_TRUE(api_del_entity(body).ok());
}
