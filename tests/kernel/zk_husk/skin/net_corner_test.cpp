// The crossing records of net surfaces against the saddle z = uv, whose curves are straight
// lines: positions, curve derivatives, parameter slopes and twists in closed form.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/skin/net_corner.h"
#include "kernel/zk_husk/skin/net_errmod.h"
#include "tests/kernel/zk_husk/skin/skin_fixtures.h"

namespace {

using namespace skin_surface_test;

// Gives the number that the net module has for an identifier, for comparison with the error number
// that a trapped call reports.
int net_error(char const *ident) { return obri_test::error_number("kernel/zk_husk/net", ident); }

// The curves of the saddle: u curves (0, s, 0) and (1, s, s), v curves (t, 0, 0) and (t, 1, t).
struct saddle {
    // Each sections object keeps its curves in held and the plain pointers to them in ptrs. A test
    // that replaces a curve must update both.
    sections u, v;
    saddle() {
        u.add(line(position(0, 0, 0), vector(0, 1, 0), 1));
        u.add(new_scaled(position(1, 0, 0), vector(0, 1, 1)));
        v.add(line(position(0, 0, 0), vector(1, 0, 0), 1));
        v.add(new_scaled(position(0, 1, 0), vector(1, 0, 1)));
    }
    // root + t dir, t in [0, 1], dir not of unit length.
    static curve *new_scaled(position const &root, vector const &dir) {
        // The line takes a unit direction and a parameter scale. Passing the length as the scale
        // makes t = 1 land on root + dir and makes the derivative dir itself; for (0, 1, 1) the
        // scale is √2.
        curve *c = new straight(root, normalise(dir), dir.len());
        c->limit(interval(0.0, 1.0));
        return c;
    }
};

// Frees the corner array when the test leaves its scope, also after a failed ASSERT. The creating
// call takes the v count first, yet the array is indexed by u curve and then v curve, and deletion
// needs the number of rows, nu.
struct corner_array {
    corner **c;
    int nu;
    corner_array(int nv, int n_u) : c(zk_create_corner_data(nv, n_u)), nu(n_u) {}
    ~corner_array() { zk_delete_corner_data(c, nu); }
};

// corners[i][j] with t_par = i and s_par = j, filled from the curves, then the slopes and twists.
void fill(corner **c, saddle &n, std::vector<double> const &t_of_i = {0.0, 1.0}) {
    // The saddle has the same knots in both directions, so one array serves for v and u.
    double const knots[2] = {0.0, 1.0};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            c[i][j].set_t_par(t_of_i[i]);
            c[i][j].set_s_par(j);
        }
    // This overload fills an existing array. It evaluates the curves at the stored t_par and
    // s_par, so those must be set first; the twists in turn need the derivatives it stores.
    zk_create_corner_data(c, 2, 2, n.v.data(), n.u.data());
    zk_calculate_surface_parameter_derivatives(c, 2, 2, knots, knots);
    zk_calculate_twist_vectors(c, 2, 2, knots, knots);
}

TEST(NetCornerTest, TheEmptyArrayHoldsRowsOfZeroRecords) {
    // Three v curves and two u curves give two rows of three records.
    corner_array a(3, 2);
    ASSERT_NE(a.c, nullptr);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            corner const &r = a.c[i][j];
            EXPECT_EQ(r.t_par(), 0.0);
            EXPECT_EQ(r.s_par(), 0.0);
            EXPECT_EQ(r.dt_par(), 0.0);
            EXPECT_EQ(r.ds_par(), 0.0);
            for (vector const &v : {r.pos(), r.du(), r.dv(), r.ddu(), r.ddv(), r.dddu(), r.dddv(), r.twist()})
                expect_vec(v, vector(0, 0, 0), 0.0);
        }
}

TEST(NetCornerTest, TheSaddleGivesCrossingsDerivativesSlopesAndTwists) {
    saddle n;
    corner_array a(2, 2);
    fill(a.c, n);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            corner const &r = a.c[i][j];
            std::string const at = "corner " + std::to_string(i) + "," + std::to_string(j);
            expect_vec(r.pos(), vector(i, j, i * j), 1e-12, at.c_str());
            // dv is the u curve's derivative (0, 1, u), du the v curve's (1, 0, v).
            expect_vec(r.dv(), vector(0, 1, i), 1e-12, at.c_str());
            expect_vec(r.du(), vector(1, 0, j), 1e-12, at.c_str());
            // The curves are straight lines with constant speed, so their second derivatives
            // vanish.
            expect_vec(r.ddu(), vector(0, 0, 0), 1e-12, at.c_str());
            // Knots and curve parameters both run from 0 to 1, so the slope of one against the
            // other is 1.
            EXPECT_NEAR(r.dt_par(), 1.0, 1e-12) << at;
            EXPECT_NEAR(r.ds_par(), 1.0, 1e-12) << at;
            // From v = 0 to v = 1 du changes from (1, 0, 0) to (1, 0, 1), and from u = 0 to u = 1
            // dv changes from (0, 1, 0) to (0, 1, 1). Over knot gaps of 1 both give (0, 0, 1).
            expect_vec(r.twist(), vector(0, 0, 1), 1e-12, at.c_str());
        }
}

TEST(NetCornerTest, TheListFormFillsLikeTheArrayForm) {
    saddle n;
    corner_array a(2, 2), b(2, 2);
    fill(a.c, n);
    ENTITY_LIST vl, ul;
    for (int k = 0; k < 2; ++k) {
        // The list only carries the addresses of the curves. They are not entities, so nothing may
        // use an entry through its ENTITY type.
        vl.add(reinterpret_cast<ENTITY *>(n.v.ptrs[k]));
        ul.add(reinterpret_cast<ENTITY *>(n.u.ptrs[k]));
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            b.c[i][j].set_t_par(i);
            b.c[i][j].set_s_par(j);
        }
    zk_create_corner_data(b.c, 2, 2, &vl, &ul);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // A tolerance of 0 demands that both forms give identical numbers, not merely close
            // ones.
            expect_vec(b.c[i][j].pos(), a.c[i][j].pos(), 0.0);
            expect_vec(b.c[i][j].du(), a.c[i][j].du(), 0.0);
            expect_vec(b.c[i][j].dv(), a.c[i][j].dv(), 0.0);
        }
}

TEST(NetCornerTest, CurvesThatMissMeetAtTheMidpoint) {
    saddle n;
    // The new curve runs at z = 0.2 while the u curves cross it at z = 0, so the stored position
    // is halfway, at z = 0.1. The reset deletes the old line, so ptrs must be refreshed before
    // data() is used.
    n.v.held[0].reset(line(position(0, 0, 0.2), vector(1, 0, 0), 1));
    n.v.ptrs[0] = n.v.held[0].get();
    corner_array a(2, 2);
    fill(a.c, n);
    expect_vec(a.c[0][0].pos(), vector(0, 0, 0.1), 1e-12);
    expect_vec(a.c[1][0].pos(), vector(1, 0, 0.1), 1e-12);
    // The other v curve is unchanged and still meets the u curve exactly.
    expect_vec(a.c[1][1].pos(), vector(1, 1, 1), 1e-12);
}

TEST(NetCornerTest, AFallingVCurveEntersTheTwistNegated) {
    saddle n;
    // v curve 1 run backwards, (1 - t, 1, 1 - t): its parameter falls as u rises.
    n.v.held[1].reset(saddle::new_scaled(position(1, 1, 1), vector(-1, 0, -1)));
    n.v.ptrs[1] = n.v.held[1].get();
    corner_array a(2, 2);
    double const knots[2] = {0.0, 1.0};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // The reversed curve meets u curve 0 at t = 1 and u curve 1 at t = 0. The helper fill
            // would give both columns the same t_par, so the steps are called by hand here.
            a.c[i][j].set_t_par(j == 1 ? 1.0 - i : i);
            a.c[i][j].set_s_par(j);
        }
    zk_create_corner_data(a.c, 2, 2, n.v.data(), n.u.data());
    zk_calculate_twist_vectors(a.c, 2, 2, knots, knots);
    for (int i = 0; i < 2; ++i) {
        // The record keeps the raw derivative of the reversed curve. The sign is turned only for
        // the twist, where (1, 0, 1) less (1, 0, 0) gives (0, 0, 1).
        expect_vec(a.c[i][1].du(), vector(-1, 0, -1), 1e-12);
        expect_vec(a.c[i][1].pos(), vector(i, 1, i), 1e-12);
        for (int j = 0; j < 2; ++j)
            expect_vec(a.c[i][j].twist(), vector(0, 0, 1), 1e-12);
    }
    // Equal parameters do not negate: with every t_par equal the stored du enters as it is,
    // (1,0,0) and (-1,0,-1) giving Up - Um = (-2, 0, -1).
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            a.c[i][j].set_t_par(0.5);
    // The positions and derivatives are still those stored before, because only t_par has changed
    // and the curves are not evaluated again.
    zk_calculate_twist_vectors(a.c, 2, 2, knots, knots);
    expect_vec(a.c[0][0].twist(), vector(-2, 0, -1), 1e-12);
}

TEST(NetCornerTest, SlopesFollowTheInterpolatedGraph) {
    // Collinear graph points (knot, parameter) interpolate to a line: every slope is its slope.
    struct row {
        std::vector<double> knots, pars;
        double slope;
    } const rows[] = {
        {{0.0, 1.0, 3.0}, {0.0, 1.0 / 3.0, 1.0}, 1.0 / 3.0},
        {{-1.0, 0.0, 1.0, 2.0}, {1.0, 2.0 / 3.0, 1.0 / 3.0, 0.0}, -1.0 / 3.0},
        {{0.0, 2.0}, {0.25, 0.75}, 0.25},
    };
    for (row const &r : rows) {
        int const n = (int)r.knots.size();
        double const other[2] = {0.0, 1.0};
        corner_array a(n, 2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < n; ++j) {
                // The row's parameters run along v, so its slope appears in ds_par. In the first
                // row 1/3 over a gap of 1 and 2/3 over a gap of 2 both give 1/3. Along u the graph
                // runs from 0 to 1 over knots 0 to 1, hence dt_par = 1.
                a.c[i][j].set_s_par(r.pars[j]);
                a.c[i][j].set_t_par(i);
            }
        zk_calculate_surface_parameter_derivatives(a.c, n, 2, r.knots.data(), other);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < n; ++j) {
                EXPECT_NEAR(a.c[i][j].ds_par(), r.slope, 1e-9) << n << " " << j;
                EXPECT_NEAR(a.c[i][j].dt_par(), 1.0, 1e-9);
            }
    }
}

TEST(NetCornerTest, ShortDirectionsAndBadKnotsAreRefused) {
    saddle n;
    // The falling knots still end above their start, 1 against 0, so comparing just the two ends
    // would accept them. It takes a check of neighbouring knots to find the step from 2 to 1.
    double const good[2] = {0.0, 1.0}, flat[2] = {1.0, 1.0}, falling[3] = {0.0, 2.0, 1.0};
    int const bad_uv = net_error("BAD_UV_VALUE_NET");
    int const bad_knots = obri_test::error_number("outside/nurbkit", "BS_BAD_KNOTS");
    // A net needs at least two curves each way. Here the v count is too small, and in the next
    // call the u count.
    EXPECT_EQ(obri_test::trapped([] { zk_create_corner_data(1, 2); }), bad_uv);
    EXPECT_EQ(obri_test::trapped([] { zk_create_corner_data(3, 0); }), bad_uv);
    corner_array a(2, 2);
    corner_array b(3, 2);
    EXPECT_EQ(obri_test::trapped([&] { zk_create_corner_data(a.c, 1, 2, n.v.data(), n.u.data()); }), bad_uv);
    EXPECT_EQ(obri_test::trapped([&] { zk_calculate_twist_vectors(a.c, 2, 1, good, good); }), bad_uv);
    // The v knots come before the u knots, so this call has the zero gap along v and the next one
    // has it along u.
    EXPECT_EQ(obri_test::trapped([&] { zk_calculate_twist_vectors(a.c, 2, 2, flat, good); }), bad_knots);
    EXPECT_EQ(obri_test::trapped([&] { zk_calculate_surface_parameter_derivatives(a.c, 2, 2, good, flat); }),
              bad_knots);
    // The array b is three records wide to match the three falling v knots.
    EXPECT_EQ(obri_test::trapped([&] { zk_calculate_surface_parameter_derivatives(b.c, 3, 2, falling, good); }),
              bad_knots);
    // Nothing was divided: the records keep their zero twists.
    expect_vec(a.c[0][0].twist(), vector(0, 0, 0), 0.0);
}

TEST(NetCornerTest, TheModuleHoldsItsMessagesInOrder) {
    struct {
        char const *ident, *text;
    } const msgs[] = {
        {"BAD_UV_VALUE_NET", "Net Evaluator called with Bad UV values"},
        {"V_WIRE_MULTI_COEDGE", "Net V Wire contains more than one coedge"},
        {"U_WIRE_MULTI_COEDGE", "Net U Wire contains more than one coedge"},
        {"CRVS_DO_NOT_INT", "Net curves do not intersect within net surface tolerance"},
        {"V_WIRE_DEGENERATE", "Net V interior Wire is degenerate"},
        {"U_WIRE_DEGENERATE", "Net U interior Wire is degenerate"},
        {"CRVS_INT_CROSS", "Net curves intersections are not monotonic"},
        {"BAD_UV_NET_DIR", "Surface U and V are in the same or opposite direction."},
    };
    int const first = net_error(msgs[0].ident);
    // The constants in the header must agree with the numbers of the module's messages. The first
    // and last are checked by name and the loop checks that the eight numbers are consecutive, so
    // a message added in between would shift the later ones.
    EXPECT_EQ(first, BAD_UV_VALUE_NET);
    EXPECT_EQ(net_error("BAD_UV_NET_DIR"), BAD_UV_NET_DIR);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(net_error(msgs[k].ident), first + k);
        EXPECT_STREQ(find_err_mess(first + k), msgs[k].text);
    }
}

TEST(NetCornerTest, DebugWritesEveryFieldWithTheLeader) {
    corner r;
    r.set_t_par(0.25);
    r.set_s_par(0.5);
    r.set_dt_par(1.5);
    r.set_ds_par(-2);
    // The temporary file disappears when it is closed, so the test has nothing to remove.
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    r.debug("> ", 1, fp);
    // After writing, the file position equals the number of bytes written, so it must be read
    // before the rewind.
    long const size = ftell(fp);
    rewind(fp);
    std::string text(size, '\0');
    ASSERT_EQ(fread(&text[0], 1, size, fp), (size_t)size);
    fclose(fp);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(text.rfind("\n> t_par value is:  0.250000\n> s_par value is:  0.500000"
                         "\n> dt_par value is:  1.500000\n> ds_par value is:  -2.000000\n> pos value is:",
                         0),
              0u);
    size_t at = 0;
    for (char const *name : {"pos", "dv", "ddv", "dddv", "du", "ddu", "dddu", "twist"}) {
        // Each search starts behind the previous match, which checks the order of the fields too.
        // The leader in the pattern stops dv from matching inside ddv.
        size_t const next = text.find(std::string("\n> ") + name + " value is:", at);
        ASSERT_NE(next, std::string::npos) << name;
        at = next + 1;
    }
}

}  // namespace
