// The net surface's saved forms and their restore: the record byte for byte, the corner records
// rebuilt from the curves, the approximation read back, the older versions, damaged records,
// the registrations and the debug output.

#include <gtest/gtest.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/zk_husk/skin/net_fixtures.h"

namespace {

using namespace net_surface_test;

// Sets an option for the life of the object.
struct option_on {
    // Null when no option has the given name; the constructor and destructor then both do nothing,
    // so the push and pop stay paired.
    option_header *o;
    explicit option_on(char const *name, int v = 1) : o(find_option(name)) {
        if (o)
            o->push(v);
    }
    ~option_on() {
        if (o)
            o->pop();
    }
};

// A net whose approximation and fit tolerance a test chooses.
class net_held : public net_spl_sur {
public:
    using net_spl_sur::net_spl_sur;
    using spl_sur::set_fitol;
    using spl_sur::set_sur;
    // The qualified call bypasses the override in the net class, so a test gets the common part of
    // the debug output alone.
    void base_debug(char const *leader, int brief, FILE *fp) const { spl_sur::debug_data(leader, brief, fp); }
};

// Builds the derived type from the fixture's data. The v counts, curves and knots come before the
// u ones, and the caller owns the result.
net_held *held_of(net_data &n) {
    corner **c = n.corners();
    return new net_held(n.nv(), n.nu(), n.v.data(), n.u.data(), n.v_knots.data(), n.u_knots.data(), c);
}

// The bilinear patch (u, v, z) over [0, 1]².
bs3_surface flat(double z) {
    // The v index runs fastest: the first two points are u = 0 at v = 0 and 1, the last two are u
    // = 1.
    position P[4] = {{0, 0, z}, {0, 1, z}, {1, 0, z}, {1, 1, z}};
    // Degree 1 with two control points needs 2 + 1 + 1 = 4 knots, so each end value stands twice.
    // Both directions share the array.
    double k[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10);
}

class NetPersistenceTest : public SplsurTest {
protected:
    std::string saved(spl_sur const *s, int version) {
        return saved_text(version, [&] { save_subtype(s); });
    }
    // Saves and restores at the same version through one text file. The subtype table is set up
    // before the save and emptied after it, so that the restore does not start with entries from
    // the save.
    spline round_trip(spl_sur const *s, int version) {
        set_versions(version);
        text_file f;
        init_subtype_io_table();
        save_subtype(s);
        empty_subtype_io_table();
        f.bytes();
        return restored_definition();
    }
    // Reads text as a saved definition at version; the error raised, or 0.
    int restore_text(std::string const &text, int version) {
        set_versions(version);
        // Everything that can raise runs inside the trap, which turns the error into a number. The
        // file object lives only as long as the lambda, so the global file pointer is cleared
        // before it goes.
        int const got = obri_test::trapped([&] {
            FILE *fp = tmpfile();
            fputs(text.c_str(), fp);
            rewind(fp);
            QtxFile file(fp);
            set_savres_file(&file);
            spline back = restored_definition();
            set_savres_file(nullptr);
            fclose(fp);
        });
        // An error leaves the lambda before its own reset is reached. Without this second reset
        // the global would still point at a file object that no longer exists.
        set_savres_file(nullptr);
        return got;
    }
};

// Uses the saddle z = u v on a two by two net, whose curves are straight lines with short, exact
// numbers, so that the text can be spelled out in full.
TEST_F(NetPersistenceTest, TheRecordByteForByteAndItsRestore) {
    net_data n = n2();
    spline k(n.make());
    net_spl_sur const *s = as_net(k);
    std::string const text = saved(s, 300);
    // The v curves first, each knot then the curve; then the u curves; then s_par and t_par
    // of each corner, u outer; then the common data.
    std::string const head =
        "{ netsur 2 \n"
        "0 \nstraight 0 0 0 1 0 0 F 0 F 1 \n"
        "1 \nstraight 0 1 0 1 0 1 F 0 F 1 \n"
        "2 \n"
        "0 \nstraight 0 0 0 0 1 0 F 0 F 1 \n"
        "1 \nstraight 1 0 0 0 1 1 F 0 F 1 \n"
        "0 0 \n1 0 \n0 1 \n1 1 \n";
    // Must stop the test here: substr with a start beyond the end of the text would throw.
    ASSERT_GE(text.size(), head.size());
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The common data are taken from the base class writer instead of being spelled out. What
    // remains after them is the closing brace that ends the subtype record.
    std::string const base = saved_text(300, [&] { s->spl_sur::save_data(); });
    EXPECT_EQ(text.substr(head.size()), base + "} ");

    spline back = round_trip(s, 300);
    net_spl_sur const *r = as_net(back);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(*r == *s);
    ASSERT_EQ(r->get_num_u_curves(), 2);
    ASSERT_EQ(r->get_num_v_curves(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // The two curve parameters are in the record and must come back exactly. The other
            // values are computed again on restore, so they are allowed rounding of 1e-12.
            corner const &p = r->get_corners()[i][j], &q = s->get_corners()[i][j];
            EXPECT_EQ(p.t_par(), q.t_par());
            EXPECT_EQ(p.s_par(), q.s_par());
            EXPECT_NEAR(p.dt_par(), q.dt_par(), 1e-12);
            EXPECT_NEAR(p.ds_par(), q.ds_par(), 1e-12);
            expect_vec(p.pos(), q.pos(), 1e-12);
            expect_vec(p.du(), q.du(), 1e-12);
            expect_vec(p.dv(), q.dv(), 1e-12);
            expect_vec(p.twist(), q.twist(), 1e-12);
        }
    EXPECT_EQ(r->get_u_knots()[1], 1.0);
    EXPECT_EQ(r->get_v_knots()[0], 0.0);
    // On the saddle z is u times v, here 0.25 * 0.5 = 0.125.
    expect_same_point(r->eval_position(par_pos(0.25, 0.5)), position(0.25, 0.5, 0.125), 1e-12);
    EXPECT_EQ(r->fitol(), s->fitol());
    // Saving the restored surface must give the same text again, which also covers the common data
    // that the checks above do not compare one by one.
    EXPECT_EQ(saved(r, 300), text);
}

TEST_F(NetPersistenceTest, TheApproximationIsReadBackNotRebuilt) {
    net_data n = s3();
    std::unique_ptr<net_held> h(held_of(n));
    // The plane z = 5 is far from a net on the unit sphere. If the restore computed the
    // approximation again, it could not come out equal to this one.
    h->set_sur(flat(5.0));
    h->set_fitol(0.25);
    // The setters need the derived type, so both values are set while the unique pointer holds the
    // net; release then hands it to the spline.
    spline hold(h.release());
    spline back = round_trip(hold.get_spl_sur(), 300);
    ASSERT_NE(as_net(back), nullptr);
    // A tolerance of zero asks for identical data, not merely a close surface.
    EXPECT_TRUE(bs3_surface_same(back.get_spl_sur()->sur(), hold.get_spl_sur()->sur(), 0.0));
    EXPECT_EQ(back.get_spl_sur()->fitol(), 0.25);
    // The net itself evaluates as before.
    expect_same_point(back.get_spl_sur()->eval_position(par_pos(0.5, 0.4)), on_sphere(0.5, 0.4), 1e-12);
}

// Covers both sides of two version limits: at 105 the option decides which kind is written, from
// 106 on it has no effect, and below 103 no net data are written at all.
TEST_F(NetPersistenceTest, OlderVersionsWriteTheApproximationOrTheCommonData) {
    net_data n = s3();
    spline k(n.make());
    spl_sur const *s = k.get_spl_sur();
    struct version_case {
        int version;
        int option;
        char const *kind;  // the name written
    };
    // At 105 the option set to 1 gives the approximation and 0 gives the net. The cases at 106 and
    // 300 keep the option at 1 to show that the net is written regardless.
    for (version_case const &c : {version_case{105, 1, "exactsur"}, version_case{105, 0, "netsur"},
                                  version_case{106, 1, "netsur"}, version_case{300, 1, "netsur"}}) {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.option));
        option_on o("save_unknown_subtype_as_approx", c.option);
        std::string const t = saved(s, c.version);
        EXPECT_NE(t.find(c.kind), std::string::npos);
        // The other kind's name must be absent, so a record that held both would fail.
        EXPECT_EQ(t.find(std::string(c.kind) == "netsur" ? "exactsur" : "netsur"), std::string::npos);
    }
    // Below 103: the common data alone, with a warning when the fit is not exact.
    int const old_rev = obri_test::error_number("kernel/kerngeom/surface", "OLD_SAVE_REV");
    // Clears the warnings so far, so the count below comes from the two saves that follow and from
    // nothing earlier.
    init_warnings();
    EXPECT_EQ(saved_text(102, [&] { s->save_data(); }), saved_text(102, [&] { s->spl_sur::save_data(); }));
    EXPECT_EQ(warnings_of(old_rev), 1);
    net_data m = n2();
    std::unique_ptr<net_held> exact(held_of(m));
    // A fit tolerance of zero is what marks the fit as exact, so the same save at 102 must then
    // give no warning.
    exact->set_fitol(0.0);
    init_warnings();
    saved_text(102, [&] { exact->save_data(); });
    EXPECT_EQ(warnings_of(old_rev), 0);
}

// The old record carries no curves, knots or corners, so what comes back is a plain spline surface
// equal to the approximation the net held when saved.
TEST_F(NetPersistenceTest, ARecordBelow103RestoresAsAnExactSpline) {
    net_data n = s3();
    spline k(n.make());
    spline back = round_trip(k.get_spl_sur(), 102);
    ASSERT_NE(back.get_spl_sur(), nullptr);
    EXPECT_STREQ(back.get_spl_sur()->type_name(), "exactsur");
    EXPECT_TRUE(bs3_surface_same(back.get_spl_sur()->sur(), k.get_spl_sur()->sur(), 0.0));
}

// Replaces the first occurrence of from in text.
std::string replaced(std::string text, std::string const &from, std::string const &to) {
    size_t const at = text.find(from);
    // A plain expectation, because the assert form cannot be used in a function that returns a
    // value. Text without a match is returned unchanged, so the test fails here and does not go on
    // with a bad position.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(NetPersistenceTest, DamagedRecordsAreRefusedWithoutLeaks) {
    net_data n = n2();
    spline k(n.make());
    std::string const good = saved(k.get_spl_sur(), 300);
    // Start of the u curve count. The direction 0 1 0 in the pattern belongs to the first u line;
    // the first v line has 1 0 0, so the v count cannot match.
    size_t const u_count = good.find("2 \n0 \nstraight 0 0 0 0 1 0");
    ASSERT_NE(u_count, std::string::npos);
    struct damage_case {
        char const *name;
        std::string text;
        int error;  // 0: whatever read fails first
    };
    // The cuts rely on the count "2 " being two characters: skipping them puts a 1 in its place.
    // The short file keeps six characters from there, "2 ", newline, "0 ", newline, and so ends
    // after the first u knot and before its curve. In the corner case the replaced number is the
    // t_par of corner (1, 0), since s_par is written first.
    damage_case const cases[] = {
        {"negative count", replaced(good, "netsur 2", "netsur -2"),
         obri_test::error_number("kernel/kernutil/fileio", "RESTORE_NO_INT")},
        {"one v curve", replaced(good, "netsur 2", "netsur 1"), net_error("BAD_UV_VALUE_NET")},
        {"one u curve", good.substr(0, u_count) + "1 " + good.substr(u_count + 2), net_error("BAD_UV_VALUE_NET")},
        {"null curve", replaced(good, "straight 0 1 0 1 0 1 F 0 F 1", "null_curve"),
         obri_test::error_number("kernel/kerngeom/curve", "UNIMPLEMENTED_CURVE")},
        {"repeated knot", replaced(good, "1 \nstraight 0 1 0", "0 \nstraight 0 1 0"),
         obri_test::error_number("outside/nurbkit", "BS_BAD_KNOTS")},
        {"short file", good.substr(0, u_count + 6), obri_test::error_number("kernel/kernutil/fileio", "RESTORE_EOF")},
        {"knot beyond any curve parameter", replaced(good, "1 \nstraight 0 1 0", "1e200 \nstraight 0 1 0"),
         net_error("BAD_UV_VALUE_NET")},
        {"corner parameter beyond any curve parameter",
         replaced(good, "0 0 \n1 0 \n0 1 \n1 1 \n", "0 0 \n1 0 \n0 1e300 \n1 1 \n"), net_error("BAD_UV_VALUE_NET")},
        {"huge count", replaced(good, "netsur 2", "netsur 300000000"), 0},
    };
    for (damage_case const &c : cases) {
        SCOPED_TRACE(c.name);
        int const got = restore_text(c.text, 300);
        EXPECT_NE(got, 0);
        // The huge count may fail at different reads, so for it only the fact of an error is
        // checked.
        if (c.error != 0) {
            EXPECT_EQ(got, c.error);
        }
    }
    // A count of one is refused before any curve is read.
    EXPECT_EQ(restore_text("{ netsur 1 \n", 300), net_error("BAD_UV_VALUE_NET"));
    // The undamaged text must restore after all the refusals, which shows that they left no state
    // behind and that the helper reports 0 on success.
    EXPECT_EQ(restore_text(good, 300), 0);
}

TEST_F(NetPersistenceTest, TheKindIsRegistered) {
    restore_subtype_def const *d = search_subtype_table("netsur");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name(), "netsur");
}

TEST_F(NetPersistenceTest, DebugWritesCountsCurvesKnotsAndCorners) {
    net_data n = n2();
    std::unique_ptr<net_held> h(held_of(n));
    std::string const text = obri_test::written([&](FILE *fp) { h->debug("> ", 1, fp); });
    // Listed in the order of output. The lines for curve 0 and curve 1 appear twice, first for the
    // v curves and then for the u curves; the knot lines between them tell the two groups apart.
    std::vector<std::string> const in_order = {
        "net\n> ",
        "\n> \tnumber of V curves: 2\n",
        "\n> \tnumber of U curves: 2\n",
        "\n> \tcurve 0: straight",
        "\n> \tv_knot value is:  0.000000",
        "\n> \tcurve 1: straight",
        "\n> \tv_knot value is:  1.000000",
        "\n> \tcurve 0: straight",
        "\n> \tu_knot value is:  0.000000",
        "\n> \tcurve 1: straight",
        "\n> \tu_knot value is:  1.000000",
        "\n> \tcorner ( 0, 0 )",
        "\n> \tt_par value is:  0.000000",
        "\n> \tcorner ( 0, 1 )",
        "\n> \ts_par value is:  1.000000",
        "\n> \tcorner ( 1, 0 )",
        "\n> \tcorner ( 1, 1 )",
        "\n> \ttwist value is:",
    };
    size_t at = 0;
    for (std::string const &line : in_order) {
        size_t const found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << line << "\n" << text;
        // The next search starts behind this match, so a line that is present but too early does
        // not count.
        at = found + line.size();
    }
    // The common data close the output.
    std::string const base = obri_test::written([&](FILE *fp) { h->base_debug("> ", 1, fp); });
    // Guards the unsigned subtraction below, which would wrap round if the text were shorter than
    // the common part.
    ASSERT_GE(text.size(), base.size());
    EXPECT_EQ(text.substr(text.size() - base.size()), base);
}

TEST_F(NetPersistenceTest, TheFlowIsTracedAtItsLevels) {
    // The level is a global shared with other tests, so it is kept here and put back after each
    // traced run.
    unsigned const old = surface_module_header.level;
    net_data n = n2();
    struct level_case {
        unsigned level;
        bool flow;  // level-20 lines written
    };
    for (level_case const &c : {level_case{10, false}, level_case{20, true}}) {
        SCOPED_TRACE(c.level);
        std::string const text = obri_test::written([&](FILE *fp) {
            FILE *was = get_debug_file_ptr();
            set_debug_file_ptr(fp);
            surface_module_header.level = c.level;
            {
                // The inner block ends while tracing is still on. Both splines are destroyed
                // there, so the destructor's line reaches the captured text before the level and
                // debug file are restored.
                spline k(n.make());
                spl_sur *s = const_cast<spl_sur *>(k.get_spl_sur());
                s->eval_position(par_pos(0.5, 0.5));
                s->shift_u(1.0);
                s->shift_v(1.0);
                spline c2(static_cast<spl_sur *>(s->copy()));
                (void)(*s == *c2.get_spl_sur());
                *s *= translate_transf(vector(0, 0, 1));
            }
            surface_module_header.level = old;
            set_debug_file_ptr(was);
        });
        // The evaluation line is expected at both levels, unlike the eight flow lines below, which
        // must be present at 20 and absent at 10.
        EXPECT_NE(text.find("net_spl_sur::eval for par_pos 0.500000 0.500000"), std::string::npos);
        for (char const *line : {"net_spl_sur::Main constructor called\n", "Make_net_approx is called.\n",
                                 "net_spl_sur::shift_u is called.\n", "net_spl_sur::shift_v is called.\n",
                                 "net_spl_sur::copy function called\n", "net_spl_sur::Equality function called\n",
                                 "net_spl_sur::Transform function called\n", "net_spl_sur::Destructor called\n"})
            EXPECT_EQ(text.find(line) != std::string::npos, c.flow) << line;
        EXPECT_EQ(text.find("\tnum curves\t: 2\n"), std::string::npos);  // a level-30 line
    }
}

}  // namespace
