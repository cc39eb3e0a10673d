// The vertex blend in the save file: the record of the flat square token by token at the
// versions whose layout differs, round trips of every kind of side and every circle form, old
// records, sharing, the debug printout, the registry and damaged records.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/kernel/kerngeom/d3_vbl/vbl_test_support.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/test_helpers.h"

using namespace vbl_test;
using curve_test::set_versions;
using obri_test::written;
using curve_test::text_file;
using splsur_test::restored_definition;
using splsur_test::saved_text;

namespace {

using VblSavresTest = VblTest;

// Splits on whitespace, so later comparisons ignore how the writer breaks its lines and see just
// the sequence of words and numbers.
std::vector<std::string> tokens(std::string const &text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

// Two tokens that strtod reads to their last character are compared as numbers, with an allowance
// of 4e-16 (1 + |y|): 4e-16 at zero, 8e-16 at one, a few units in the last place. Anything else,
// such as "plane", must match as text. The pointer tests against the start keep out a token from
// which no number was read.
void expect_same_token(std::string const &a, std::string const &b, size_t k) {
    char *ea = nullptr, *eb = nullptr;
    double const x = strtod(a.c_str(), &ea), y = strtod(b.c_str(), &eb);
    if (*ea == 0 && *eb == 0 && ea != a.c_str() && eb != b.c_str())
        EXPECT_NEAR(x, y, 4e-16 * (1.0 + fabs(y))) << "token " << k;
    else
        EXPECT_EQ(a, b) << "token " << k;
}

position at(VBL_SURF const &s, par_pos const &p) {
    position P;
    s.eval(p, P);
    return P;
}

// Writes the definition as a shared subtype at a version and reads it back over a spline.
spline round_trip(VBL_SURF const *s, int version, std::string *text = nullptr) {
    // The version is set before anything is written, and stays set for the read below, so the
    // record is read by the layout it was written in.
    set_versions(version);
    text_file f;
    // The table is started afresh for this save, so the definition is written out in full and not
    // as a reference to one saved earlier.
    init_subtype_io_table();
    save_subtype(s);
    empty_subtype_io_table();
    std::string const b = f.bytes();
    if (text)
        *text = b;
    return restored_definition();
}

// The octant with side 1 a circle of the given form: 0 cylinder, 1 torus, 2 pipe, 3 given
// twist.
open_vbl *octant_form(int form) {
    // Forms 2 and 3 are built by the octant's own arguments; form 1 changes side 1 of the plain
    // octant afterwards. Form 0, or a number outside 1 to 3, gives the plain octant.
    if (form == 2)
        return octant(true);
    if (form == 3)
        return octant(false, vector(0.0, 0.0, 0.3));
    open_vbl *s = octant();
    if (form == 1)
        s->set_geometry(1, quarter_circle(position(1, 0, 0), unit_vector(0, 0, 1)), 0.0, HALF_PI,
                        position(0, 0, -0.5), 1.0, 0, 1, 1);
    return s;
}

// A definition held by a spline, as the save file's sharing table expects.
struct held {
    std::string name;
    // Borrowed access to the definition that sp holds: nothing here deletes it, and it is to be
    // used only while the held lives. It is declared before sp because sp is built from the same
    // pointer.
    open_vbl *s;
    spline sp;
    held(std::string n, open_vbl *d) : name(std::move(n)), s(d), sp(d) {}
};

// Eight blends, made new at every call, so an approximation made in one pass of a test does not
// carry over into the next.
std::vector<std::unique_ptr<held>> every_kind() {
    std::vector<std::unique_ptr<held>> v;
    v.push_back(std::make_unique<held>("square of planes", flat_square()));
    for (int f = 0; f < 4; ++f)
        v.push_back(std::make_unique<held>("octant form " + std::to_string(f), octant_form(f)));
    v.push_back(std::make_unique<held>("octant with a pcurve", octant_cross_pcurve(0.8)));
    v.push_back(std::make_unique<held>("five sides with a point", five_sided()));
    v.push_back(std::make_unique<held>("cross plane", square_cross_plane()));
    return v;
}

// The middle of the parameter range and one point in each quadrant around it, at unequal
// distances, so that swapped or mirrored parameters would show up as different positions.
std::vector<par_pos> interior_points() {
    return {par_pos(0, 0), par_pos(0.3, 0.2), par_pos(-0.4, 0.1), par_pos(0.2, -0.5), par_pos(-0.1, -0.3)};
}

}  // namespace

// The expected record is put together from the side count, then for each side a fixed head and its
// curve, then the grid size and fit. Versions 300 and 200 share the layout with words; 199, just
// below the change, has numbers in their place.
TEST_F(VblSavresTest, FlatSquareRecordAtEachLayout) {
    std::unique_ptr<open_vbl> s(flat_square());
    struct layout_case {
        int version;
        std::vector<std::string> head;  // the side's tokens before its curve
    } const cases[] = {
        {300, {"plane", "non_cross", "0", "0", "0", "non_smooth", "non_smooth", "1", "0", "0", "0", "0", "1"}},
        {200, {"plane", "non_cross", "0", "0", "0", "non_smooth", "non_smooth", "1", "0", "0", "0", "0", "1"}},
        {199, {"1", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1"}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.version);
        std::vector<std::string> const got = tokens(saved_text(c.version, [&] { s->save_data(); }));
        std::vector<std::string> want{"4"};
        for (int i = 0; i < 4; ++i) {
            want.insert(want.end(), c.head.begin(), c.head.end());
            double t0 = 0, t1 = 0;
            // The curve comes back as an object to be freed here; its parameter ends are not
            // needed. Saving it at the same version supplies the expected tokens, so the test does
            // not fix the curve's own layout.
            std::unique_ptr<curve> cu(s->boundary(i)->cur(t0, t1));
            std::vector<std::string> const ct = tokens(saved_text(c.version, [&] { save_curve(cu.get()); }));
            want.insert(want.end(), ct.begin(), ct.end());
        }
        // No approximation was made, so the grid size is 0 and the fit is -1.
        want.push_back("0");
        want.push_back("-1");
        EXPECT_EQ(got, want);
        if (c.version >= 200) {
            // Token 0 is the side count and tokens 1 to 13 are the first side's head, so token 14
            // opens its curve.
            EXPECT_EQ(got[14], "straight");
        }
    }
}

// Saves each blend, restores it, compares the two as geometry, then saves the restored one and
// compares the records. Version 105 is left out because its reader changes the sides and remakes
// the approximation; the two tests after this one take it.
TEST_F(VblSavresTest, RoundTripsOfEveryKindAndForm) {
    for (int version : {300, 200, 199, 106, 104}) {
        for (auto &h : every_kind()) {
            SCOPED_TRACE(h->name + " at " + std::to_string(version));
            open_vbl *s = h->s;
            // Set up and approximated, so that the record is what the restored one writes.
            ASSERT_NE(s->make_sur(0.05), nullptr);
            std::string first;
            spline back = round_trip(s, version, &first);
            ASSERT_NE(back.get_spl_sur(), nullptr);
            ASSERT_STREQ(back.get_spl_sur()->type_name(), "vertexblendsur");
            // The cast relies on the type name checked just above. The pointer stays good only
            // while back lives, since that spline holds the definition.
            VBL_SURF const *r = static_cast<VBL_SURF const *>(back.get_spl_sur());
            ASSERT_EQ(r->n(), s->n());
            // One pass with the saved grid and fit.
            ASSERT_NE(r->sur(), nullptr);
            // Exact equality: the grid and fit are taken from the record, not measured again on
            // reading.
            EXPECT_EQ(r->approx_grid_size(), s->approx_grid_size());
            EXPECT_EQ(r->fitol(), s->fitol());
            for (int i = 0; i < s->n(); ++i)
                EXPECT_EQ(r->boundary(i)->type(), s->boundary(i)->type()) << i;
            for (par_pos const &p : interior_points())
                expect_near(at(*r, p), at(*s, p), 1e-12);
            std::string second;
            spline again = round_trip(r, version, &second);
            std::vector<std::string> const t2 = tokens(second), t1 = tokens(first);
            // The sizes must agree before the loop below, which indexes both lists by the length
            // of the first.
            ASSERT_EQ(t2.size(), t1.size());
            // Unit vectors are normalised again on reading: numbers may move in the last bit.
            for (size_t k = 0; k < t1.size(); ++k)
                expect_same_token(t2[k], t1[k], k);
        }
    }
}

// The cylinder, torus, pipe and given-twist forms each go through version 105. Form, range and
// radius must come back exactly, so the text has to carry each double in full. The cross flag is
// compared with 1, not with the original, because the reader sets it.
TEST_F(VblSavresTest, AtVersion105TheCarriedFormsComeBack) {
    for (int form = 0; form < 4; ++form) {
        SCOPED_TRACE(form);
        held h("form", octant_form(form));
        open_vbl *s = h.s;
        // The reader of 105 makes every circle a cross curve.
        for (int i = 0; i < 3; ++i) {
            BDY_GEOM const *b = s->boundary(i);
            ASSERT_EQ(b->type(), 2);
        }
        // The original is approximated at 0.05, the tolerance the reader of 105 uses, so both
        // records end with a grid made in the same way.
        s->make_sur(0.05);
        std::string text;
        spline back = round_trip(s, 105, &text);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        VBL_SURF const *r = static_cast<VBL_SURF const *>(back.get_spl_sur());
        // Always remade at 0.05.
        EXPECT_NE(r->sur(), nullptr);
        EXPECT_EQ(r->approx_grid_size(), 9);
        for (int i = 0; i < 3; ++i) {
            auto const *a = static_cast<BDY_GEOM_CIRCLE const *>(s->boundary(i));
            auto const *b = static_cast<BDY_GEOM_CIRCLE const *>(r->boundary(i));
            ASSERT_EQ(b->type(), 2);
            EXPECT_EQ(b->form(), a->form());
            EXPECT_EQ(b->cross_curve(), 1);
            EXPECT_EQ(b->start(), a->start());
            EXPECT_EQ(b->end(), a->end());
            EXPECT_EQ(b->radius(), a->radius());
            // The torus centre is compared for the torus form alone and the two twists for the
            // given-twist form alone, as those are the forms that use them.
            if (a->form() == BDY_GEOM_CIRCLE::torus)
                expect_near(b->centre_of_torus(), a->centre_of_torus(), 0.0);
            if (a->form() == BDY_GEOM_CIRCLE::given_twist) {
                expect_near(b->given_twist0(), a->given_twist0(), 0.0);
                expect_near(b->given_twist1(), a->given_twist1(), 0.0);
            }
        }
        // Written again, the record is the same but for the measured fit.
        std::string again;
        spline b2 = round_trip(r, 105, &again);
        std::vector<std::string> t1 = tokens(text), t2 = tokens(again);
        ASSERT_EQ(t1.size(), t2.size());
        // Takes off the fit and the token that closes the record. The grid size stays in the
        // comparison.
        t1.resize(t1.size() - 2);
        t2.resize(t2.size() - 2);
        EXPECT_EQ(t1, t2);
    }
}

// Covers what the octant forms leave out at version 105: a pcurve side, planes and a collapsed
// side. Type and fullness must survive for all sides, and a second save must repeat the record up
// to its approximation.
TEST_F(VblSavresTest, AtVersion105EveryKindReadsBackItsRecord) {
    std::vector<std::unique_ptr<held>> kinds;
    kinds.push_back(std::make_unique<held>("pcurve", octant_cross_pcurve(1.0)));
    kinds.push_back(std::make_unique<held>("planes, circles and a point", five_sided()));
    kinds.push_back(std::make_unique<held>("planes", flat_square()));
    for (auto &h : kinds) {
        SCOPED_TRACE(h->name);
        h->s->make_sur(0.05);
        std::string text, again;
        spline back = round_trip(h->s, 105, &text);
        VBL_SURF const *r = static_cast<VBL_SURF const *>(back.get_spl_sur());
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->n(), h->s->n());
        for (int i = 0; i < r->n(); ++i) {
            EXPECT_EQ(r->boundary(i)->type(), h->s->boundary(i)->type()) << i;
            EXPECT_EQ(r->boundary(i)->fullness(), h->s->boundary(i)->fullness()) << i;
            // Type 0 is the pcurve side, whose cross flag is carried by the record. A circle's
            // flag could not be compared this way, since the reader of 105 sets it whatever it
            // was.
            if (r->boundary(i)->type() == 0) {
                EXPECT_EQ(r->boundary(i)->cross_curve(), h->s->boundary(i)->cross_curve()) << i;
            }
        }
        spline b2 = round_trip(r, 105, &again);
        std::vector<std::string> t1 = tokens(text), t2 = tokens(again);
        ASSERT_EQ(t1.size(), t2.size());
        // Here the grid size goes too, along with the fit and the closing token, so the two
        // records may end with different approximations. The rest is compared with the last-bit
        // allowance for numbers.
        t1.resize(t1.size() - 3);
        t2.resize(t2.size() - 3);
        for (size_t k = 0; k < t1.size(); ++k)
            expect_same_token(t2[k], t1[k], k);
    }
}

// Saves an octant that make_sur was never called on. Counted from the end, the record has the
// closing token, the fit -1 and the grid 0; reading it must still leave an approximation in place.
TEST_F(VblSavresTest, WithoutApproximationTheRecordEndsZeroAndRestoreMakesOne) {
    held h("octant", octant());
    std::string text;
    spline back = round_trip(h.s, 300, &text);
    std::vector<std::string> const t = tokens(text);
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[t.size() - 3], "0");
    EXPECT_EQ(t[t.size() - 2], "-1");
    VBL_SURF const *r = static_cast<VBL_SURF const *>(back.get_spl_sur());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->sur(), nullptr);
    EXPECT_EQ(r->approx_grid_size(), 9);
    // The restored fit is a measured one: it has left the -1 of the record and lies within the
    // 0.05 asked for.
    EXPECT_GE(r->fitol(), 0.0);
    EXPECT_LE(r->fitol(), 0.05);
}

// A kind's number is its place in the order of registration, from 0. The same numbers stand for
// the kinds in old records, such as 1 for a plane at version 199, so a further kind must be
// registered after these four to leave them unchanged.
TEST_F(VblSavresTest, RegistryNumbersFollowTheOrderOfRegistration) {
    struct kind_case {
        char const *name;
        int number;
    } const cases[] = {{"pcurve", 0}, {"plane", 1}, {"circle", 2}, {"degenerate", 3}};
    for (auto const &c : cases)
        EXPECT_EQ(BDY_GEOM_kind_number(c.name), c.number) << c.name;
    // Newest first.
    BDY_GEOM_restore_def const *d = BDY_GEOM_restore_defs();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name(), "degenerate");
    EXPECT_STREQ(d->next()->next()->next()->name(), "pcurve");
    EXPECT_EQ(d->next()->next()->next()->next(), nullptr);
}

TEST_F(VblSavresTest, DebugPrintout) {
    std::unique_ptr<open_vbl> s(flat_square());
    // The range's own printout is taken first and set into the expected text, so this test does
    // not fix how an interval prints. The leader "L " goes before each line but the first.
    std::string const range = written([&](FILE *fp) { s->vbl_param_range().debug("L ", fp); });
    std::string const text = written([&](FILE *fp) { s->debug("L ", 1, fp); });
    EXPECT_EQ(text, "vertex blend surface\nL number of sides 4\nL range:\nL " + range + "\n");
    // With a null file the call just has to return; no output is compared.
    s->debug("L ", 1, nullptr);
}

// One table spans both saves, so the first spline writes the definition and the second writes a
// reference to it. Read back under one table again, both splines must end up with the same
// definition object, not two equal ones.
TEST_F(VblSavresTest, TwoSplinesShareOneRecord) {
    open_vbl *def = octant();
    def->make_sur(0.05);
    spline a(def), b(def);
    EXPECT_STREQ(a.type_name(), "vertexblendsur-spline");
    set_versions(300);
    text_file f;
    init_subtype_io_table();
    a.save();
    b.save();
    empty_subtype_io_table();
    std::string const text = f.bytes();
    std::vector<std::string> const t = tokens(text);
    int defs = 0, refs = 0;
    for (std::string const &w : t) {
        // Each comparison adds 0 or 1. Tokens are compared whole, so a surface's
        // "vertexblendsur-spline" does not count as a definition.
        defs += w == "vertexblendsur";
        refs += w == "ref";
    }
    EXPECT_EQ(defs, 1);
    EXPECT_EQ(refs, 1);
    init_subtype_io_table();
    // The order matters: ra is initialised first and reads the definition, which the reference
    // read for rb then finds in the table.
    std::unique_ptr<surface> ra(restore_surface()), rb(restore_surface());
    empty_subtype_io_table();
    ASSERT_NE(ra, nullptr);
    ASSERT_NE(rb, nullptr);
    spl_sur const *da = static_cast<spline const *>(ra.get())->get_spl_sur();
    spl_sur const *db = static_cast<spline const *>(rb.get())->get_spl_sur();
    ASSERT_NE(da, nullptr);
    EXPECT_EQ(da, db);
    EXPECT_STREQ(da->type_name(), "vertexblendsur");
}

namespace {

// A model of one spline surface over a vertex blend, saved as a text file at a version.
std::string blend_model(VBL_SURF *def, int version) {
    // The caller hands over a new definition and does not free it: the spline made here takes it
    // into the SPLINE entity, which is lost again once the text has been taken.
    ENTITY_LIST list;
    SPLINE *e = nullptr;
    entity_test::operation([&] { e = new SPLINE(spline(def)); });
    list.add(e);
    // Splits the version into its two numbers: 300 gives 3 and 0, 108 gives 1 and 8. The call
    // after saving takes the setting back, so that later saves are not made at this version.
    set_save_file_version(version / 100, version % 100);
    std::string const text = savres_test::saved(list, 1);
    set_save_file_version(0, -1);
    entity_test::operation([&] { e->lose(); });
    return text;
}

// The text with the first word after the blend's record name that equals from made to.
std::string edited(std::string text, std::string const &from, std::string const &to) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Searching from the record's name leaves the file's header and the entity's own data alone.
    // If the name is missing, the loop does not run and the failure at the end is reported.
    size_t const start = text.find("vertexblendsur");
    EXPECT_NE(start, std::string::npos);
    // The first pass stands on the record's name itself, not on a match. A word shorter than the
    // name's 14 letters ends inside it, where no space follows, so the search moves on; keep from
    // shorter than that.
    for (size_t at = start; at != std::string::npos && at < text.size(); at = text.find(from, at + 1)) {
        size_t const end = at + from.size();
        // A match needs white space on both sides, so that "4" is not found inside "0.4" or "1"
        // inside "-1".
        if (at > 0 && space(text[at - 1]) && end < text.size() && space(text[end])) {
            text.replace(at, from.size(), to);
            return text;
        }
    }
    ADD_FAILURE() << "no word " << from;
    return text;
}

int bdy_error() { return obri_test::error_number("kernel/kerngeom/d3_vbl", "UNRECOGNIZED_BDY_GEOM"); }

}  // namespace

// Each bad file differs from a good one in a single word. The good ones are restored first, which
// shows that a refusal comes from that word. A refused file must give the expected error and also
// leave the list empty.
TEST_F(VblSavresTest, DamagedRecordsAreRefused) {
    std::string const square = blend_model(flat_square(), 300);
    std::string const square108 = blend_model(flat_square(), 108);
    std::string const octant300 = blend_model(octant(), 300);
    // The good files restore.
    for (std::string const *good : {&square, &square108, &octant300}) {
        ENTITY_LIST list;
        EXPECT_EQ(savres_test::restored(*good, 1, list), 0);
        EXPECT_EQ(list.count(), 1);
        entity_test::operation([&] {
            for (ENTITY *e : savres_test::live(list))
                e->lose();
        });
    }
    // In the square's record the first lone "4" is the side count. At version 108 the first lone
    // "1" is the kind of the first side, as in the layout checked for 199. A side count outside
    // the accepted range gives the same error as a missing integer.
    struct bad_case {
        char const *what;
        std::string file;
        int error;
    } const cases[] = {
        {"side named ellipse", edited(square, "plane", "ellipse"), bdy_error()},
        {"old kind code 7", edited(square108, "1", "7"), bdy_error()},
        {"no sides", edited(square, "4", "0"), RESTORE_NO_INT},
        {"minus one side", edited(square, "4", "-1"), RESTORE_NO_INT},
        {"5000 sides", edited(square, "4", "5000"), RESTORE_NO_INT},
        {"unknown circle form", edited(octant300, "cylinder", "spiral"), bdy_error()},
    };
    for (auto const &c : cases) {
        ENTITY_LIST list;
        EXPECT_EQ(savres_test::restored(c.file, 1, list), c.error) << c.what;
        EXPECT_EQ(list.count(), 0) << c.what;
    }
}

// The same checks for an offset blend, whose record carries a distance ahead of the sides. The
// distance 1 is written as "1", which gives the text to search for and replace.
TEST_F(VblSavresTest, DamagedOffsetRecordsAreRefused) {
    std::unique_ptr<open_vbl> base(flat_square());
    std::string const good = blend_model(base->offset(1.0), 300);
    size_t const at = good.find("offsetvbsur 1 ");
    ASSERT_NE(at, std::string::npos);
    {
        ENTITY_LIST list;
        EXPECT_EQ(savres_test::restored(good, 1, list), 0);
        EXPECT_EQ(list.count(), 1);
        entity_test::operation([&] {
            for (ENTITY *e : savres_test::live(list))
                e->lose();
        });
    }
    auto with = [&](std::string const &distance, std::string const &sides) {
        std::string t = good;
        // The 14 characters replaced are "offsetvbsur 1 ", including the space after the distance,
        // which is put back.
        t.replace(at, 14, "offsetvbsur " + distance + " ");
        // Looked up again in the edited text because a distance such as "1e999" moves what
        // follows. Matching "4 plane" finds the side count next to the first side's kind, and just
        // the one character is replaced.
        size_t const n = t.find("4 plane", at);
        EXPECT_NE(n, std::string::npos);
        t.replace(n, 1, sides);
        return t;
    };
    struct bad_case {
        char const *what;
        std::string file;
        int error;
    } const cases[] = {
        {"distance past the largest double", with("1e999", "4"), RESTORE_NO_REAL},
        {"distance not a number", with("abc", "4"), RESTORE_NO_REAL},
        {"no sides", with("1", "0"), RESTORE_NO_INT},
        {"5000 sides", with("1", "5000"), RESTORE_NO_INT},
    };
    for (auto const &c : cases) {
        ENTITY_LIST list;
        EXPECT_EQ(savres_test::restored(c.file, 1, list), c.error) << c.what;
        EXPECT_EQ(list.count(), 0) << c.what;
    }
}

// Cuts the file before each space or line end between the blend's name and the end marker.
// Wherever the text stops, the restore must report some error and leave no entity in the list;
// which error it is does not matter here.
TEST_F(VblSavresTest, FileCutAtEveryTokenOfTheBlendIsRefused) {
    std::string const file = blend_model(octant(), 300);
    size_t const from = file.find("vertexblendsur");
    ASSERT_NE(from, std::string::npos);
    size_t const to = file.find("End-of-", from);
    int cuts = 0;
    // Should the marker not be found, to is the largest size_t and the file's length ends the
    // loop.
    for (size_t k = from; k < to && k < file.size(); ++k) {
        if (file[k] != ' ' && file[k] != '\n')
            continue;
        ENTITY_LIST list;
        EXPECT_NE(savres_test::restored(file.substr(0, k), 1, list), 0) << k;
        EXPECT_EQ(list.count(), 0) << k;
        ++cuts;
    }
    // Guards against a loop that made few cuts or none, which would otherwise pass without testing
    // much.
    EXPECT_GT(cuts, 50);
}

namespace {

// A record of version 105 of the octant's three circles: fullness, flag and torus centre per
// side, as an old file has them.
void write_octant_105(double const fullness[3], int const flag[3]) {
    std::unique_ptr<open_vbl> o(octant());
    {
        write_int(3);
        for (int i = 0; i < 3; ++i) {
            // The octant's sides are circles; they are viewed through the plane class just for
            // their base curve and range.
            auto const *c = static_cast<BDY_GEOM_PLANE const *>(o->boundary(i));
            write_int(2);
            write_real(fullness[i]);
            save_curve(c->base_curve_of());
            write_int(flag[i]);
            // The torus centre is present in the record only when the flag is set, so a reader has
            // to test the flag before reading on. Side i gets the height -0.25 (i + 1), which
            // differs from side to side and shows which one was read: side 1 gives -0.5.
            if (flag[i] != 0)
                write_position(position(0, 0, -0.25 * (i + 1)));
            write_real(c->start());
            write_real(c->end());
            write_int(0);
        }
        // Grid size 0 and fit -1: the old record has no approximation.
        write_int(0);
        write_real(-1.0);
    }
}

}  // namespace

// Hand-written data goes straight to restore_data, so the record has no type name or closing
// token. The fullness 0.37 must come back as 1 while 0 and 1 stay as they are, and a set flag must
// turn the circle into a torus form.
TEST_F(VblSavresTest, OldRecordsOfVersion105) {
    double const fullness[3] = {0.37, 0.0, 1.0};
    int const flag[3] = {0, 1, 0};
    set_versions(105);
    text_file f;
    write_octant_105(fullness, flag);
    // The text itself is not needed; the call stands between writing and reading the same file, as
    // it does in round_trip.
    f.bytes();
    VBL_SURF *v = new VBL_SURF;
    // The spline takes hold of the empty definition before it is filled, so that a failed
    // assertion further down does not leave it without an owner.
    spline hold(v);
    v->restore_data();
    ASSERT_EQ(v->n(), 3);
    struct old_case {
        double fullness;
        int form;
    } const want[3] = {{1.0, BDY_GEOM_CIRCLE::cylinder}, {0.0, BDY_GEOM_CIRCLE::torus}, {1.0, BDY_GEOM_CIRCLE::cylinder}};
    for (int i = 0; i < 3; ++i) {
        auto const *c = static_cast<BDY_GEOM_CIRCLE const *>(v->boundary(i));
        ASSERT_EQ(c->type(), 2);
        EXPECT_EQ(c->fullness(), want[i].fullness) << i;
        EXPECT_EQ(c->form(), want[i].form) << i;
        EXPECT_EQ(c->cross_curve(), 1);
        EXPECT_EQ(c->smooth0(), 1);
        EXPECT_EQ(c->smooth1(), 1);
    }
    auto const *t = static_cast<BDY_GEOM_CIRCLE const *>(v->boundary(1));
    expect_near(t->centre_of_torus(), position(0, 0, -0.5), 0.0);
    // Remade at 0.05.
    EXPECT_NE(v->sur(), nullptr);
}

// A quarter circle given with a pcurve on the cylinder must be restored as a circle side of the
// pipe form. The pcurve must run over 0 to 1 in both directions, with its sense kept: forward
// starts at v = 0, reversed at v = π/2.
TEST_F(VblSavresTest, PipeSideRestoresItsCurveOnTheUnitRange) {
    cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0);
    ellipse const eq = quarter_circle(position(1, 0, 0), unit_vector(0, 0, 1));
    for (int reversed = 0; reversed < 2; ++reversed) {
        SCOPED_TRACE(reversed);
        double achieved = 0.0;
        pcurve pc(bs2_curve_make_line(par_pos(0.0, 0.0), par_pos(0.0, HALF_PI), 0.0, achieved), 0.0, cyl);
        if (reversed)
            pc.negate();
        std::unique_ptr<BDY_GEOM> side(make_BDY_GEOM(0, eq, 0.0, HALF_PI, pc));
        set_versions(300);
        text_file f;
        side->save();
        std::string const text = f.bytes();
        EXPECT_NE(text.find(reversed ? "reversed" : "forward"), std::string::npos);
        std::unique_ptr<BDY_GEOM> back(BDY_GEOM_restore());
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->type(), 2);
        auto const *c = static_cast<BDY_GEOM_CIRCLE const *>(back.get());
        ASSERT_EQ(c->form(), BDY_GEOM_CIRCLE::pipe);
        ASSERT_NE(c->pipe_pcurve_of(), nullptr);
        interval const r = c->pipe_pcurve_of()->param_range();
        EXPECT_NEAR(r.start_pt(), 0.0, 1e-12);
        EXPECT_NEAR(r.end_pt(), 1.0, 1e-12);
        // The line from (0, 0) to (0, π/2) on the cylinder, run backwards when reversed.
        par_pos const start = c->pipe_pcurve_of()->eval_position(0.0);
        EXPECT_NEAR(start.u, 0.0, 1e-12);
        EXPECT_NEAR(start.v, reversed ? HALF_PI : 0.0, 1e-9);
    }
}

// The last accepted grid sizes, 2 and 500, are kept and their neighbours 1 and 501 are not. A size
// outside the range does not refuse the record: the saved grid and fit are dropped and the
// approximation is made anew.
TEST_F(VblSavresTest, SavedGridSizeOutsideItsRangeIsRebuilt) {
    held h("octant", octant());
    h.s->make_sur(0.05);
    std::string text;
    {
        // The block frees the restored spline at once; only the record's text is wanted.
        spline b = round_trip(h.s, 300, &text);
    }
    std::vector<std::string> t = tokens(text);
    // ... grid fit "}" at the end of the record.
    ASSERT_GE(t.size(), 4u);
    ASSERT_EQ(t[t.size() - 1], "}");
    ASSERT_EQ(t[t.size() - 3], "9");
    struct grid_case {
        char const *grid;
        int rebuilt;  // 1: remade at 0.05 with grid 9 and the measured fit
    } const cases[] = {{"100000", 1}, {"501", 1}, {"1", 1}, {"-3", 1}, {"500", 0}, {"2", 0}, {"13", 0}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.grid);
        // Both tokens are overwritten in each case, so nothing is left from the case before. The
        // fit 0.0123 is a marker: finding it afterwards shows that the saved values were used.
        t[t.size() - 3] = c.grid;
        t[t.size() - 2] = "0.0123";
        std::string joined;
        for (std::string const &w : t)
            joined += w + " ";
        set_versions(300);
        FILE *fp = tmpfile();
        fputs(joined.c_str(), fp);
        // The stream has just been written, so it has to be repositioned before it can be read,
        // and the reading must start at the first token.
        rewind(fp);
        QtxFile in(fp);
        set_savres_file(&in);
        spline back = restored_definition();
        // The global file pointer is cleared before fp is closed and before in goes out of scope,
        // so that it does not point to a dead reader.
        set_savres_file(nullptr);
        fclose(fp);
        VBL_SURF const *r = static_cast<VBL_SURF const *>(back.get_spl_sur());
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->sur(), nullptr);
        if (c.rebuilt) {
            EXPECT_EQ(r->approx_grid_size(), 9);
            // Exact, because the original was approximated at the same 0.05 and the rebuilt
            // surface must measure the same fit.
            EXPECT_EQ(r->fitol(), h.s->fitol());
        } else {
            EXPECT_EQ(r->approx_grid_size(), atoi(c.grid));
            EXPECT_EQ(r->fitol(), 0.0123);
        }
    }
}
