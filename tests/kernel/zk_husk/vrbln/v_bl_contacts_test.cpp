// Blend slices and their ordered lists: constructors and copies that own their evaluators, the
// contact points, the plane test, the printouts (pointers masked), and the list's edits,
// searches, reversal and copies.

#include <gtest/gtest.h>
#include <math.h>
#include <ctype.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace blend_test;

// Neither fixture adds anything to SplsurTest; the two names separate the tests of single slices
// from those of lists.
class SliceTest : public SplsurTest {};
class SliceListTest : public SplsurTest {};

// Every printed pointer ("0x" and hex digits, or "(nil)") as PTR.
std::string masked(std::string const &s) {
    // Addresses change from run to run, so texts holding them are compared after masking. For
    // example "next 0x1f4c, x" becomes "next PTR, x".
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 5, "(nil)") == 0) {
            out += "PTR";
            i += 5;
        } else if (s.compare(i, 2, "0x") == 0 && i + 2 < s.size() && isxdigit((unsigned char)s[i + 2])) {
            out += "PTR";
            // Skips the prefix and then the whole run of hex digits; the loop header does all the
            // work. The test above asks for one digit after "0x", so a bare "0x" is copied
            // unchanged.
            for (i += 2; i < s.size() && isxdigit((unsigned char)s[i]); ++i) {
            }
        } else {
            out += s[i++];
        }
    }
    return out;
}

// Formats with %p, the form the expected texts need, so the comparison does not depend on how the
// platform writes an address.
std::string pointer_text(void const *p) {
    char buf[64];
    snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// Keeps what obri_printf writes to standard output.
struct stdout_capture : output_callback {
    // Points at the caller's string, which has to outlive the callback's time in the output list.
    std::string *text;
    explicit stdout_capture(std::string *t) : output_callback(stdout), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

template <class F>
std::string printed(F f) {
    std::string out;
    add_obri_output_cb(new stdout_capture(&out));
    f();
    // Empties the whole output list, not just this entry. It has to happen before the function
    // returns, because the callback holds the address of the local string.
    get_output_callback_list().clear();
    return out;
}

// Makes a slice on the heap with just its parameter set. A list that accepts it owns it; otherwise
// the caller must free it.
v_bl_contacts *slice_at(double v) {
    v_bl_contacts *s = new v_bl_contacts;
    s->v = v;
    s->v_set = 1;
    return s;
}

// The v of every slice in chain order.
std::vector<double> chain_of(list_of_contacts const &l) {
    std::vector<double> vs;
    // Follows the next links and ignores the list's own count, so that the tests can check the two
    // against each other.
    for (v_bl_contacts const *p = l.beginning(); p != nullptr; p = p->next)
        vs.push_back(p->v);
    return vs;
}

// A marker's v, NaN for none.
double marker(v_bl_contacts const *s) { return s == nullptr ? NAN : s->v; }

// NaN in want stands for no marker. NaN compares unequal even to itself, so it needs isnan and not
// EXPECT_EQ. A null slice where a value is wanted is reported without being dereferenced.
void expect_marker(v_bl_contacts const *s, double want, char const *what) {
    if (isnan(want))
        EXPECT_EQ(s, nullptr) << what;
    else if (s == nullptr)
        ADD_FAILURE() << what << " is null, want " << want;
    else
        EXPECT_EQ(s->v, want) << what;
}

// The plane x = 0 (the left support of the rolling ball) and the line along z through (0, 0, 0).
plane const wall(position(0, 0, 0), unit_vector(1, 0, 0));

// ---- slices

TEST_F(SliceTest, TheDefaultSliceHoldsNothing) {
    v_bl_contacts s;
    EXPECT_EQ(s.v, 0.0);
    // Levels count from 0, which means positions without derivatives, so -1 says that not even the
    // positions are there.
    EXPECT_EQ(s.num_derivs, -1);
    EXPECT_EQ(s.v_set + s.plane_set + s.left_set + s.right_set, 0);
    EXPECT_EQ(s.left_svec, nullptr);
    EXPECT_EQ(s.right_svec, nullptr);
    EXPECT_EQ(s.left_cvec, nullptr);
    EXPECT_EQ(s.right_cvec, nullptr);
    EXPECT_EQ(s.next, nullptr);
    for (double r : {s.left_rad, s.left_rad_v, s.left_rad_vv, s.left_rad_vvv, s.right_rad, s.right_rad_v,
                     s.right_rad_vv, s.right_rad_vvv})
        EXPECT_EQ(r, 0.0);
    for (vector const &d : {s.plane_norm, s.left_dv, s.right_dvvv, s.left_norm_dvv, s.off_pt_dvvv})
        EXPECT_EQ(d.len(), 0.0);
    // Lengths cannot be negative, so the sum is zero exactly when both points are at the origin.
    EXPECT_EQ((s.plane_pt - position(0, 0, 0)).len() + (s.off_pt - position(0, 0, 0)).len(), 0.0);
}

// The empty save slice of a blend copies each evaluator its supports have, and only those.
TEST_F(SliceTest, TheBlendSliceCopiesTheSupportsEvaluators) {
    std::unique_ptr<straight> edge(limited_line(position(0, 2, 0), z_axis, -5, 15));
    struct support_case {
        char const *name;
        bool left_curve, right_curve;
    };
    support_case const table[] = {{"two surfaces", false, false}, {"a curve on the left", true, false},
                                  {"curves on both sides", true, true}};
    for (support_case const &k : table) {
        SCOPED_TRACE(k.name);
        // The cast gives both branches of the conditional one type; pointers to two different
        // derived classes have no common type of their own.
        blend_support *l = k.left_curve ? (blend_support *)new blend_support_curve(*edge, nullptr)
                                        : new blend_support_surface(wall, nullptr);
        blend_support *r = k.right_curve ? (blend_support *)new blend_support_curve(*edge, nullptr)
                                         : new blend_support_surface(plane(position(0, 0, 0), unit_vector(0, 1, 0)),
                                                                     nullptr);
        two_plane_ball b(l, r, *std::unique_ptr<straight>(limited_line(position(2, 2, 0), z_axis, -5, 15)),
                         interval(0, 10), 2.0, 2.0);
        // Built from the blend and not from another slice: it gets evaluators but no solved data,
        // hence the level of -1.
        v_bl_contacts s(&b);
        EXPECT_EQ(s.num_derivs, -1);
        struct side {
            blend_support *sup;
            SVEC *sv;
            CVEC *cv;
        };
        for (side const &e : {side{l, s.left_svec, s.left_cvec}, side{r, s.right_svec, s.right_cvec}}) {
            // Presence must agree in both directions: a missing evaluator fails the check, and so
            // does one the support does not have.
            EXPECT_EQ(e.sv != nullptr, e.sup->svec() != nullptr);
            EXPECT_EQ(e.cv != nullptr, e.sup->cvec() != nullptr);
            if (e.sv) {
                // The evaluator is a new object while the bounded surface under it is the same
                // one, so the copy can move its parameters without disturbing the support's
                // evaluator.
                EXPECT_NE(e.sv, e.sup->svec());
                EXPECT_EQ(e.sv->bsf(), e.sup->svec()->bsf());
            }
            if (e.cv) {
                EXPECT_NE(e.cv, e.sup->cvec());
                // The same rule for curves: a separate evaluator on a shared bounded curve.
                EXPECT_EQ(e.cv->bcu(), e.sup->cvec()->bcu());
            }
        }
    }
}

// A slice with a surface contact on the left and a curve contact on the right, both set.
struct filled_slice {
    // Member order matters. cc is built from line, and the evaluators in s refer to bsf and the
    // line, so s is declared last and destroyed first.
    std::unique_ptr<BOUNDED_SURFACE> bsf{BSF_make_bounded_surface(&wall, wall.param_range())};
    std::unique_ptr<straight> line{limited_line(position(0, 2, 0), z_axis, -5, 15)};
    curve_cursor cc{*line};
    v_bl_contacts s;
    filled_slice() {
        s.v = 1.5;
        s.v_set = 1;
        s.num_derivs = 2;
        s.plane_pt = position(2, 2, 1.5);
        // Length 2 on purpose of the checks below: a copy or a printout has to keep the vector as
        // given and not a unit version of it.
        s.plane_norm = vector(0, 0, 2);
        s.plane_set = 1;
        s.off_pt = position(2, 2, 1.5);
        // The evaluators come from new because the slice owns and deletes them.
        s.left_svec = new SVEC(bsf.get(), par_pos(0.25, 0.5));
        // The line starts at (0, 2, 0) and runs along z, so parameter 1.5 is the point (0, 2, 1.5)
        // that later tests expect on the right.
        s.right_cvec = new CVEC(cc.at(1.5));
        s.left_set = s.right_set = 1;
        // The two radii differ so that a mix-up of left and right shows.
        s.left_rad = 2.0;
        s.right_rad = 3.0;
        // One value from each of three groups is filled: a radius derivative, a contact derivative
        // and a second derivative of the offset point. The other derivatives keep their zeros.
        s.left_rad_v = 0.5;
        s.left_dv = vector(0, 0, 1);
        s.off_pt_dvv = vector(1, 2, 3);
    }
};

// Compares two separate slices exactly, with no tolerance, since a copy involves no arithmetic.
// next is left out because the copy constructors drop it. Passing the same slice twice fails once
// it holds an evaluator, as the last loop demands distinct ones.
void expect_same_slice(v_bl_contacts const &a, v_bl_contacts const &b) {
    EXPECT_EQ(a.v, b.v);
    EXPECT_EQ(a.num_derivs, b.num_derivs);
    EXPECT_EQ(a.v_set, b.v_set);
    EXPECT_EQ(a.plane_set, b.plane_set);
    EXPECT_EQ(a.left_set, b.left_set);
    EXPECT_EQ(a.right_set, b.right_set);
    EXPECT_EQ(a.left_rad, b.left_rad);
    EXPECT_EQ(a.right_rad, b.right_rad);
    EXPECT_EQ(a.left_rad_v, b.left_rad_v);
    EXPECT_EQ((a.plane_pt - b.plane_pt).len(), 0.0);
    EXPECT_EQ((a.plane_norm - b.plane_norm).len(), 0.0);
    EXPECT_EQ((a.left_dv - b.left_dv).len(), 0.0);
    EXPECT_EQ((a.off_pt_dvv - b.off_pt_dvv).len(), 0.0);
    EXPECT_EQ((a.left_pt() - b.left_pt()).len(), 0.0);
    EXPECT_EQ((a.right_pt() - b.right_pt()).len(), 0.0);
    // Void pointers let surface and curve evaluators share one loop, which looks at nothing but
    // their addresses.
    for (auto const &e : {std::pair<void const *, void const *>(a.left_svec, b.left_svec),
                          std::pair<void const *, void const *>(a.right_svec, b.right_svec),
                          std::pair<void const *, void const *>(a.left_cvec, b.left_cvec),
                          std::pair<void const *, void const *>(a.right_cvec, b.right_cvec)}) {
        // Both sides must have the evaluator or both must lack it.
        EXPECT_EQ(e.first == nullptr, e.second == nullptr);
        if (e.first != nullptr) {
            EXPECT_NE(e.first, e.second) << "an evaluator is shared";
        }
    }
}

// Every copy owns its own evaluators: the source can go first (the sanitizer build sees a
// double delete), and only assignment keeps next.
TEST_F(SliceTest, CopiesOwnTheirEvaluators) {
    filled_slice f;
    v_bl_contacts other;
    // Gives the source a link, so the checks can tell which kinds of copy carry it over.
    f.s.next = &other;
    {
        v_bl_contacts from_pointer(&f.s);
        expect_same_slice(from_pointer, f.s);
        EXPECT_EQ(from_pointer.next, nullptr);
    }
    {
        v_bl_contacts copied(f.s);
        expect_same_slice(copied, f.s);
        EXPECT_EQ(copied.next, nullptr);
    }
    {
        v_bl_contacts assigned;
        assigned.left_cvec = new CVEC(f.cc.at(0.0));  // released by the assignment
        // The target already holds a curve evaluator on the left, where the source has none, so
        // the result must end with null there and not with the old one.
        assigned = f.s;
        expect_same_slice(assigned, f.s);
        EXPECT_EQ(assigned.next, &other);
        // other lives on the stack, so the link is cut before assigned is destroyed.
        assigned.next = nullptr;
    }
    {
        std::unique_ptr<v_bl_contacts> src(new v_bl_contacts(&f.s));
        v_bl_contacts kept(*src);
        // Destroys the source before the copy is used. The evaluation below still works because
        // kept has its own SVEC, and the bounded surface it refers to belongs to f.
        src.reset();
        EXPECT_EQ((kept.left_pt() - wall.eval_position(par_pos(0.25, 0.5))).len(), 0.0);
    }
    // The cast chooses the constructor that takes a slice; a plain nullptr would fit the one that
    // takes a blend as well. A null source gives the same slice as the default constructor.
    v_bl_contacts none((v_bl_contacts *)nullptr);
    expect_same_slice(none, v_bl_contacts());
    f.s.next = nullptr;
}

TEST_F(SliceTest, AssigningASliceToItselfKeepsItsEvaluators) {
    filled_slice f;
    SVEC *const sv = f.s.left_svec;
    CVEC *const cv = f.s.right_cvec;
    // A second name for f.s, so the assignment gets its own target as the source.
    v_bl_contacts &same = f.s;
    f.s = same;
    // The pointers must be the very same ones. An assignment that released its evaluators before
    // copying would read freed objects here, and one that made new copies would change the
    // addresses.
    EXPECT_EQ(f.s.left_svec, sv);
    EXPECT_EQ(f.s.right_cvec, cv);
    EXPECT_EQ((f.s.right_pt() - position(0, 2, 1.5)).len(), 0.0);
}

TEST_F(SliceTest, DeleteChainFreesEverySliceAfterThisOne) {
    filled_slice f;
    // The head is on the stack and the slices behind it are on the heap, so delete_chain has to
    // start at next and leave the head alone.
    v_bl_contacts head;
    v_bl_contacts *p = &head;
    for (int k = 0; k < 4; ++k) {
        p->next = new v_bl_contacts(&f.s);  // each with evaluators to free
        p = p->next;
    }
    head.delete_chain();
    EXPECT_EQ(head.next, nullptr);
    head.delete_chain();  // nothing left
    EXPECT_EQ(head.next, nullptr);
}

TEST_F(SliceTest, ATransformOnlyInvalidatesTheLevel) {
    filled_slice f;
    v_bl_contacts before(&f.s);
    // The default transf is the identity, yet the level still drops to -1, so the slice no longer
    // counts as solved.
    f.s *= transf();
    EXPECT_EQ(f.s.num_derivs, -1);
    // Puts the level back so that the comparison covers the remaining fields, none of which may
    // have changed.
    f.s.num_derivs = before.num_derivs;
    expect_same_slice(f.s, before);
}

// The curve contact comes before the surface contact; a side with neither gives a default.
TEST_F(SliceTest, ContactPointsTakeTheCurveBeforeTheSurface) {
    filled_slice f;
    par_pos const uv(0.25, 0.5);
    // Left: surface only. Right: curve only; then both on the right.
    EXPECT_EQ((f.s.left_pt() - wall.eval_position(uv)).len(), 0.0);
    // The parameters come back exactly as given to the SVEC, so no tolerance is needed.
    EXPECT_EQ(f.s.left_uv().u, 0.25);
    EXPECT_EQ(f.s.left_uv().v, 0.5);
    EXPECT_NEAR((vector(f.s.left_norm()) - vector(wall.eval_normal(uv))).len(), 0.0, 1e-15);
    EXPECT_EQ((f.s.right_pt() - position(0, 2, 1.5)).len(), 0.0);
    // Now the right side has both kinds, at different points. right_pt must still give the curve's
    // (0, 2, 1.5), while right_uv reads the surface evaluator, the one that has a parameter pair.
    f.s.right_svec = new SVEC(f.bsf.get(), uv);
    EXPECT_EQ((f.s.right_pt() - position(0, 2, 1.5)).len(), 0.0);
    EXPECT_EQ(f.s.right_uv().u, 0.25);
    v_bl_contacts empty;
    // With no evaluator on a side the contact point is whatever a default position holds, and no
    // null pointer is followed.
    position const none = position();
    EXPECT_EQ((empty.left_pt() - none).len(), 0.0);
    EXPECT_EQ((empty.right_pt() - none).len(), 0.0);
}

TEST_F(SliceTest, InPlaneIsStrictAndNeedsAPlane) {
    // The plane z = 1 with a normal of length 2: distances are measured along the unit normal.
    struct plane_case {
        // Mirrors the slice's flag: with 0 the plane fields are filled in all the same but must be
        // ignored.
        int plane_set;
        position X;
        double tol;
        int want;
    };
    // The plane is z = 1, so z = 0.5 and z = 1.5 lie exactly 0.5 away. These numbers are exact in
    // binary, so the two rows test the strict comparison itself and not rounding.
    plane_case const table[] = {
        {0, position(3, 4, 1), 1.0, 0},     // no plane: 0 whatever the point
        {0, position(0, 0, 50), 100.0, 0},
        {1, position(3, 4, 1), 1e-9, 1},
        {1, position(7, -2, 1.3), 0.5, 1},  // 0.3 from the plane (0.6 against the raw normal)
        {1, position(7, -2, 0.5), 0.5, 0},  // exactly tol away: outside
        {1, position(7, -2, 1.5), 0.5, 0},
        {1, position(7, -2, 0.6), 0.5, 1},
    };
    for (plane_case const &k : table) {
        SCOPED_TRACE(testing::Message() << k.plane_set << " " << k.X.z() << " " << k.tol);
        v_bl_contacts s;
        s.plane_pt = position(0, 0, 1);
        s.plane_norm = vector(0, 0, 2);
        s.plane_set = k.plane_set;
        EXPECT_EQ(s.in_plane(k.X, k.tol), k.want);
    }
}

// ---- printouts

TEST_F(SliceTest, BriefTextsOfADefaultAndANullSlice) {
    v_bl_contacts s;
    // The second argument asks for the brief form, which stops after the plane's tangent and ends
    // without a newline. Fields whose flags are 0 print as "Not Set." and not as their zero
    // values.
    EXPECT_EQ(obri_test::written([&](FILE *fp) { s.debug("", 1, fp); }),
              "v_bl_contacts: \n\tv-parameter: Not Set.\tnum_derivs = -1\n\tdefining curve point (plane "
              "point):\t\tNot Set.\n\tdefining curve tangent (plane normal):\t\tNot Set.");
    // The static form takes the slice as an argument, so it can report a null one. Its text is the
    // same in brief and full form apart from the prefix.
    EXPECT_EQ(obri_test::written([&](FILE *fp) { v_bl_contacts::debug(nullptr, "", 1, fp); }),
              "v_bl_contacts:  NULL\n");
    EXPECT_EQ(obri_test::written([&](FILE *fp) { v_bl_contacts::debug(nullptr, ">>", 0, fp); }),
              ">>v_bl_contacts:  NULL\n");
    s.debug("", 1, nullptr);  // no file: nothing
}

TEST_F(SliceTest, TheFullTextNamesEachLevelAndTheNextPointer) {
    filled_slice f;
    v_bl_contacts other;
    f.s.next = &other;
    std::string const text = obri_test::written([&](FILE *fp) { f.s.debug("#", 0, fp); });
    // The expected coordinates come from the debug printers of position and vector, so this test
    // pins down labels, order and line breaks and leaves the number format to those classes.
    auto pos_text = [](position const &p) { return obri_test::written([&](FILE *fp) { p.debug(fp); }); };
    auto vec_text = [](vector const &d) { return obri_test::written([&](FILE *fp) { d.debug(fp); }); };
    // The slice has level 2, so the text runs through the first and second derivatives. Some
    // entries share a line, such as v-parameter with num_derivs, and there the prefix is repeated
    // in mid-line.
    std::string const want =
        "#v_bl_contacts: \n#\tv-parameter: 1.500000#\tnum_derivs = 2\n#\tdefining curve point (plane point):\t" +
        pos_text(f.s.plane_pt) + "\n#\tdefining curve tangent (plane normal):\t" + vec_text(f.s.plane_norm) +
        "\n#\tleft & right radii: 2 3#\tleft contact point: " + pos_text(f.s.left_pt()) +
        "\n#\tright contact point: " + pos_text(f.s.right_pt()) + "\n\n#\toffset (spine) point:\t" +
        pos_text(f.s.off_pt) + "#\tleft_rad_v:\t0.5\n#\tleft_dv:\t" + vec_text(f.s.left_dv) +
        "\n#\tleft_norm_dv:\t" + vec_text(f.s.left_norm_dv) + "\n#\tright_rad_v:\t0\n#\tright_dv:\t" +
        vec_text(f.s.right_dv) + "\n#\tright_norm_dv:\t" + vec_text(f.s.right_norm_dv) + "\n\n#\toff_pt_dv:\t" +
        vec_text(f.s.off_pt_dv) + "\n#\tleft_rad_vv:\t0\n#\tleft_dvv:\t" + vec_text(f.s.left_dvv) +
        "\n#\tleft_norm_dvv:\t" + vec_text(f.s.left_norm_dvv) + "\n#\tright_rad_vv:\t0\n#\tright_dvv:\t" +
        vec_text(f.s.right_dvv) + "\n#\tright_norm_dvv:\t" + vec_text(f.s.right_norm_dvv) + "\n\n#\toff_pt_dvv:\t" +
        vec_text(f.s.off_pt_dvv) + "\n#\tnext = " + pointer_text(&other) + "\n";
    EXPECT_EQ(text, want);
    // No third-order label may appear at level 2, even though the fields exist and hold zeros.
    EXPECT_EQ(text.find("vvv"), std::string::npos);
    f.s.next = nullptr;
}

TEST_F(SliceTest, PrintSliceStopsAtTheLevelAskedOrSet) {
    // A null slice returns -1, which differs from the 0 returned when a slice is there but no
    // level is printed.
    EXPECT_EQ(print_slice(nullptr, 3), -1);
    struct print_case {
        int set, asked, want;
        bool warned;
        char const *last_row;  // the label of the last row printed, null for none
    };
    // The result is the number of levels printed: the smallest of set, asked and 3, plus one. Set
    // 1 and asked 2 give 2 with a warning. Set 3 and asked 7 give 4 without one, since there is no
    // level above 3 to miss.
    print_case const table[] = {
        {3, -1, 0, false, nullptr},          {-1, 0, 0, true, nullptr},
        {0, 0, 1, false, "    off pt     "}, {0, 1, 1, true, "    off pt     "},
        {1, 2, 2, true, "    off dv     "},  {2, 2, 3, false, "    off dvv    "},
        {2, 3, 3, true, "    off dvv    "},  {3, 3, 4, false, "    off dvvv   "},
        {3, 7, 4, false, "    off dvvv   "},
    };
    filled_slice f;
    for (print_case const &k : table) {
        SCOPED_TRACE(testing::Message() << "set " << k.set << ", asked " << k.asked);
        // Only the level is changed, not the data: print_slice decides what to print by num_derivs
        // alone.
        f.s.num_derivs = k.set;
        // A value no row expects, so a result that was not written shows up as a failure.
        int got = -9;
        std::string const text = printed([&] { got = print_slice(&f.s, k.asked); });
        EXPECT_EQ(got, k.want);
        char head[200];
        snprintf(head, sizeof head, "slice PTR, param %16.12f, num_derivs %d, derivs req %d, next PTR\n", 1.5,
                 k.set, k.asked);
        // The heading holds two addresses, the slice's and next, so it is compared in masked form.
        // The check after it confirms on the raw text that the first one is this slice.
        EXPECT_EQ(masked(text).substr(0, strlen(head)), head);
        EXPECT_EQ(text.find("slice " + pointer_text(&f.s) + ","), 0u);
        std::string const warning = " *** More derivs requested than set in slice ***\n";
        // The warning must be the very last text. The size test comes first because the
        // subtraction would wrap round on a shorter string.
        bool const ends_warned =
            text.size() >= warning.size() && text.compare(text.size() - warning.size(), warning.size(), warning) == 0;
        EXPECT_EQ(ends_warned, k.warned);
        // When no level is printed, the radius row is missing too.
        if (k.last_row == nullptr) {
            EXPECT_EQ(text.find("    radius"), std::string::npos);
        } else {
            // Rows are indented by four spaces and the warning by one, so the last match is the
            // last data row whether or not a warning follows.
            size_t const at = text.rfind("\n    ");
            ASSERT_NE(at, std::string::npos);
            // Labels are padded to 15 characters, so "    off pt     " and "    off dvvv   " are
            // cut at the same width.
            std::string const row = text.substr(at + 1, 15);
            EXPECT_EQ(row, k.last_row);
        }
    }
}

// The rows in full for a slice of level 1 asked at level 2: positions, first derivatives, the
// warning.
TEST_F(SliceTest, PrintSliceRowsInFull) {
    filled_slice f;
    f.s.num_derivs = 1;
    std::string const text = printed([&] { EXPECT_EQ(print_slice(&f.s, 2), 2); });
    auto row = [](char const *label, double x, double y, double z) {
        char buf[200];
        snprintf(buf, sizeof buf, "%s    %16.12f    %16.12f    %16.12f\n", label, x, y, z);
        return std::string(buf);
    };
    position const L = wall.eval_position(par_pos(0.25, 0.5));
    char radius[200];
    // This row holds the left radius, 2, followed by its three derivatives. The right radius of 3
    // is not printed, and the higher derivatives appear although the level is 1.
    snprintf(radius, sizeof radius, "    radius\t%12.8f\t%12.8f\t%12.8f\t%12.8f\n", 2.0, 0.5, 0.0, 0.0);
    // Level 1 prints five position rows and three first-derivative rows. right dv and off dv were
    // not filled in, so they show zeros. Nothing of level 2 is printed although it was asked for;
    // the warning takes its place.
    std::string const want = "slice PTR, param   1.500000000000, num_derivs 1, derivs req 2, next PTR\n" +
                             std::string(radius) + row("    crv pt     ", 2, 2, 1.5) + row("    crv tan    ", 0, 0, 2) +
                             row("    left pt    ", L.x(), L.y(), L.z()) + row("    right pt   ", 0, 2, 1.5) +
                             row("    off pt     ", 2, 2, 1.5) + row("    left dv    ", 0, 0, 1) +
                             row("    right dv   ", 0, 0, 0) + row("    off dv     ", 0, 0, 0) +
                             " *** More derivs requested than set in slice ***\n";
    EXPECT_EQ(masked(text), want);
}

// ---- lists

using list_edit = void (*)(list_of_contacts &);

// One row of the edit table: a list is built from first, edit is run on it, and the order, count,
// markers and direction are checked afterwards.
struct edit_case {
    char const *name;
    double tol;
    bool decreasing;
    std::vector<double> first;  // added in this order
    // A plain function pointer, so the lambdas in the table cannot capture anything and work on
    // the list they are handed.
    list_edit edit;
    std::vector<double> want;
    // The v of the start and end markers after the edit, NaN for a marker that is not set.
    double want_start, want_end;
    bool flips = false;  // the edit reverses the list
};

TEST_F(SliceListTest, EditsKeepTheOrderAndOneSlicePerTolerance) {
    edit_case const table[] = {
        {"adds in any order sort", 0.1, false, {2, 1, 3}, [](list_of_contacts &) {}, {1, 2, 3}, NAN, NAN},
        {"a decreasing list sorts downwards", 0.1, true, {2, 1, 3}, [](list_of_contacts &) {}, {3, 2, 1}, NAN, NAN},
        {"a slice within the tolerance replaces and takes the markers", 0.1, false, {1, 2, 3},
         [](list_of_contacts &l) {
             // With markers on 1 and 3, adding 3.05 replaces 3 and adding 0.95 replaces 1, since
             // both lie within 0.1. The markers move to the new slices; 2.04 replaces 2, which has
             // none.
             l.set_first(l.beginning());
             l.set_last(l.end());
             l.add(slice_at(3.05));
             l.add(slice_at(0.95));
             l.add(slice_at(2.04));
         },
         {0.95, 2.04, 3.05}, 0.95, 3.05},
        {"adding a member changes nothing", 0.1, false, {1, 2, 3},
         [](list_of_contacts &l) {
             // These slices are already in the list. Treating them as new ones within the
             // tolerance would replace a slice by itself, so add has to recognise a member, and it
             // must accept null too.
             l.add(l.beginning()->next);
             l.add(l.beginning());
             l.add(l.end());
             l.add(nullptr);
         },
         {1, 2, 3}, NAN, NAN},
        // At exactly the tolerance: increasing, b - t is the same and b + t after; decreasing,
        // b + t is the same and b - t after.
        {"increasing: b - t is the same", 0.25, false, {1}, [](list_of_contacts &l) { l.add(slice_at(0.75)); },
         {0.75}, NAN, NAN},
        {"increasing: b + t is after", 0.25, false, {1}, [](list_of_contacts &l) { l.add(slice_at(1.25)); },
         {1, 1.25}, NAN, NAN},
        {"decreasing: b + t is the same", 0.25, true, {1}, [](list_of_contacts &l) { l.add(slice_at(1.25)); },
         {1.25}, NAN, NAN},
        {"decreasing: b - t is after", 0.25, true, {1}, [](list_of_contacts &l) { l.add(slice_at(0.75)); },
         {1, 0.75}, NAN, NAN},
        {"remove clears its marker", 0.1, false, {1, 2, 3},
         [](list_of_contacts &l) {
             // The start marker sits on the slice about to be removed, so it must become null,
             // while the end marker on 3 stays.
             l.set_first(l.beginning()->next);
             l.set_last(l.end());
             l.remove(l.beginning()->next);
         },
         {1, 3}, NAN, 3},
        {"remove and replace of an outsider change nothing", 0.1, false, {1, 2, 3},
         [](list_of_contacts &l) {
             l.set_first(l.beginning());
             // The first outsider has the same v as a member, so this also shows that remove and
             // replace go by the object and not by its parameter. Both belong to unique_ptrs, so a
             // list that took either one would cause a double delete.
             std::unique_ptr<v_bl_contacts> out(slice_at(2)), in(slice_at(7));
             l.remove(out.get());
             l.replace(out.get(), in.get());  // the new slice stays with its caller
             l.remove(nullptr);
         },
         {1, 2, 3}, 1, NAN},
        {"replace takes the old slice's place and markers", 0.1, false, {1, 2, 3},
         [](list_of_contacts &l) {
             // The end marker is on 2 and has to pass to 2.5. Replacing a slice by itself
             // afterwards must leave it in place and not free it.
             l.set_last(l.beginning()->next);
             l.replace(l.beginning()->next, slice_at(2.5));
             l.replace(l.beginning(), l.beginning());
         },
         {1, 2.5, 3}, NAN, 2.5},
        {"replace of null adds, by null removes", 0.1, false, {1, 3},
         [](list_of_contacts &l) {
             // The null old slice turns this into an add, giving 1, 2, 3. The null new slice on
             // the next line then removes 1.
             l.replace(nullptr, slice_at(2));
             l.replace(l.beginning(), nullptr);
         },
         {2, 3}, NAN, NAN},
        {"markers of null are null", 0.1, false, {1, 2},
         [](list_of_contacts &l) {
             l.set_first(l.beginning());
             l.set_last(l.end());
             l.set_first(nullptr);
             l.set_last(nullptr);
         },
         {1, 2}, NAN, NAN},
        {"reverse of three", 0.1, false, {1, 2, 3},
         [](list_of_contacts &l) {
             // Start is on 1 and end on 2. Reversal also swaps the two roles, so the chain 3, 2, 1
             // has its start on 2 and its end on 1, and start still comes before end.
             l.set_first(l.beginning());
             l.set_last(l.beginning()->next);
             l.reverse();
         },
         {3, 2, 1}, 2, 1, true},
        {"reverse of one", 0.1, false, {4},
         [](list_of_contacts &l) {
             // The lone slice is marked as start only. After the reversal it is the end, and there
             // is no start.
             l.set_first(l.beginning());
             l.reverse();
         },
         {4}, NAN, 4, true},
        {"remove_all keeps direction and tolerance", 0.25, true, {1, 2, 3},
         [](list_of_contacts &l) {
             // remove_all must drop this marker with its slice. The tolerance of 0.25 and the
             // downward order still apply to the slices added afterwards: 1.2 replaces 1, and 0.75
             // is 0.45 below it and goes behind.
             l.set_first(l.beginning());
             l.remove_all();
             EXPECT_EQ(l.n_contacts(), 0);
             EXPECT_EQ(l.end(), nullptr);
             l.add(slice_at(1));
             l.add(slice_at(1.2));   // the same within 0.25
             l.add(slice_at(0.75));  // after, decreasing
         },
         {1.2, 0.75}, NAN, NAN},
    };
    for (edit_case const &k : table) {
        SCOPED_TRACE(k.name);
        list_of_contacts l;
        l.set_tol(k.tol);
        // Reversing the list while it is empty just sets its direction, so the slices added next
        // are sorted downwards.
        if (k.decreasing)
            l.reverse();
        for (double v : k.first)
            l.add(slice_at(v));
        k.edit(l);
        // The chain and the count are checked separately because the list keeps the count on its
        // own and an edit could update one without the other.
        EXPECT_EQ(chain_of(l), k.want);
        EXPECT_EQ(l.n_contacts(), (int)k.want.size());
        expect_marker(l.first_slice(), k.want_start, "start");
        expect_marker(l.last_slice(), k.want_end, "end");
        // An odd number of reversals leaves the list decreasing: one from the setup or one from
        // the edit, but not both.
        EXPECT_EQ(l.increasing(), (k.decreasing != k.flips) ? 0 : 1);
        EXPECT_EQ(marker(l.end()), k.want.empty() ? NAN : k.want.back());
    }
}

TEST_F(SliceListTest, LocateUsesItsOwnTolerance) {
    struct locate_case {
        bool decreasing;
        double v, tol, want;  // NaN: no slice
    };
    // In the last row both slices are within 0.6 of 1.5 and the answer is 2, the one that comes
    // first in a decreasing chain. At 2.5 with 0.6 just the slice at 2 is in reach.
    locate_case const table[] = {
        {false, 1.05, 0.1, 1.0}, {false, 1.5, 0.1, NAN}, {false, 0.95, 0.1, 1.0}, {false, 2.5, 0.6, 2.0},
        {false, 3.5, 0.1, NAN},  {false, 0.5, 0.1, NAN}, {true, 1.05, 0.1, 1.0},  {true, 1.5, 0.1, NAN},
        {true, 1.95, 0.1, 2.0},  {true, 0.5, 0.1, NAN},  {true, 1.5, 0.6, 2.0},
    };
    for (locate_case const &k : table) {
        SCOPED_TRACE(testing::Message() << (k.decreasing ? "decreasing " : "increasing ") << k.v << " " << k.tol);
        list_of_contacts l;  // the list's own tolerance plays no part
        if (k.decreasing)
            l.reverse();
        l.add(slice_at(1.0));
        l.add(slice_at(2.0));
        v_bl_contacts const *s = l.locate(k.v, k.tol);
        if (isnan(k.want))
            EXPECT_EQ(s, nullptr);
        else if (s == nullptr)
            ADD_FAILURE() << "nothing located";
        else
            EXPECT_EQ(s->v, k.want);
    }
    list_of_contacts empty;
    EXPECT_EQ(empty.locate(0.0, 1.0), nullptr);
}

TEST_F(SliceListTest, AListOfOneSliceTakesItsChain) {
    v_bl_contacts *s = slice_at(1);
    // A second slice hangs on the first before the list sees it.
    s->next = slice_at(2);
    list_of_contacts l(s);
    // The constructor counts one slice and does not walk the chain, although end() below reaches
    // the second one. No marker is set, and the direction starts as increasing.
    EXPECT_EQ(l.n_contacts(), 1);
    EXPECT_EQ(l.beginning(), s);
    EXPECT_EQ(l.first_slice(), nullptr);
    EXPECT_EQ(l.last_slice(), nullptr);
    EXPECT_EQ(l.increasing(), 1);
    EXPECT_EQ(marker(l.end()), 2.0);
    // The cast selects the constructor that takes a slice. The result is an ordinary empty list
    // that accepts slices afterwards.
    list_of_contacts none((v_bl_contacts *)nullptr);
    EXPECT_EQ(none.n_contacts(), 0);
    none.add(slice_at(3));
    EXPECT_EQ(none.n_contacts(), 1);
}

// A copied list owns copies of every slice, their evaluators included, with its markers on the
// copies; assigning a list to itself keeps it.
TEST_F(SliceListTest, CopiesOwnCopiesOfEverySlice) {
    filled_slice f;
    list_of_contacts src;
    src.set_tol(0.2);
    // A decreasing list and a tolerance of its own, so a copy that fell back to the defaults would
    // be noticed.
    src.reverse();
    for (double v : {1.0, 3.0, 2.0}) {
        // Each slice is a full copy of the filled one, so the list copies have evaluators to
        // duplicate and not just parameters.
        v_bl_contacts *s = new v_bl_contacts(&f.s);
        s->v = v;
        src.add(s);
    }
    // The chain is 3, 2, 1, so the start marker is on 2 and the end marker on 1.
    src.set_first(src.beginning()->next);
    src.set_last(src.end());
    auto check = [&](list_of_contacts const &c) {
        EXPECT_EQ(chain_of(c), chain_of(src));
        EXPECT_EQ(c.n_contacts(), 3);
        EXPECT_EQ(c.increasing(), 0);
        // Walks both chains in step. The loop stops at the shorter one, which is enough because
        // the order and the count were compared before it.
        for (v_bl_contacts const *p = c.beginning(), *q = src.beginning(); p && q; p = p->next, q = q->next) {
            EXPECT_NE(p, q);
            expect_same_slice(*p, *q);
        }
        // The marker must point into the copy's own chain; a copied pointer would still refer to a
        // slice of src.
        EXPECT_EQ(c.first_slice(), c.beginning()->next);
        EXPECT_EQ(c.last_slice(), c.end());
    };
    list_of_contacts copied(src);
    check(copied);
    list_of_contacts assigned;
    // Gives the target a slice of its own, which the assignment has to drop along with the old
    // order and tolerance.
    assigned.add(slice_at(9));
    assigned = src;
    check(assigned);
    // An alias for the target. Assigning it must not empty the list before it is read.
    list_of_contacts &same = assigned;
    assigned = same;
    check(assigned);
    // The tolerance came along: 2.15 is the same as 2 within 0.2.
    copied.add(slice_at(2.15));
    // 2.15 takes the place of 2, and the order stays downwards.
    EXPECT_EQ(chain_of(copied), (std::vector<double>{3, 2.15, 1}));
}

TEST_F(SliceListTest, ListTexts) {
    EXPECT_EQ(obri_test::written([](FILE *fp) { list_of_contacts::debug(nullptr, "", 1, fp); }),
              "list_of_contacts: NULL\n");
    list_of_contacts l;
    l.set_tol(0.1);
    // Neither slice is in the list yet. Setting a marker on an outsider adds it as well, which is
    // why the text reports a count of 3 after a single add.
    l.set_first(slice_at(1));
    l.set_last(slice_at(2));
    l.add(slice_at(3));
    v_bl_contacts const *a = l.beginning(), *b = a->next, *c = b->next;
    // The list prints its slices in brief form with its own prefix, so the expected text is put
    // together from the same call.
    auto slice_text = [](v_bl_contacts const *s) {
        return obri_test::written([&](FILE *fp) { s->debug(">", 1, fp); });
    };
    std::string const text = obri_test::written([&](FILE *fp) { l.debug(">", fp); });
    // The brief slice text ends without a newline, so each further slice line starts with one. A
    // slice that carries a marker has it named behind its address, and the third has none.
    std::string const want = ">list_of_contacts:\n>\tcount = 3\n>\ttol = 0.100000;\tincreasing\n>\tStart slice, End slice: " +
                             pointer_text(a) + " " + pointer_text(b) + "\n\n>slice = " + pointer_text(a) +
                             "\t(Start Slice)\n" + slice_text(a) + "\n>slice = " + pointer_text(b) + "\t(End Slice)\n" +
                             slice_text(b) + "\n>slice = " + pointer_text(c) + "\n" + slice_text(c);
    EXPECT_EQ(text, want);
    l.reverse();
    // The reversal swaps the markers, so this checks just the direction and that a start slice is
    // still named, with the addresses masked.
    std::string const down = masked(obri_test::written([&](FILE *fp) { l.debug("", 1, fp); }));
    EXPECT_NE(down.find("\ttol = 0.100000;\tdecreasing\n"), std::string::npos);
    EXPECT_NE(down.find("slice = PTR\t(Start Slice)\n"), std::string::npos);
}

}  // namespace
