// The net extender: statuses written in every direction it is asked about, the range never
// shrinking, and the discontinuities gathered again from the curves.

#include <gtest/gtest.h>

#include "intersct/kernint/extend/ext_net.h"
#include "tests/intersct/kernint/extend/ext_kinds_support.h"
#include "tests/kernel/zk_husk/skin/net_fixtures.h"

namespace {

using namespace ext_kinds_test;

using ExtendNetTest = CrossingsTest;

// The formula is bilinear, so it also holds outside the unit square and can judge the extended
// parts as well as the old ones.
position saddle(double u, double v) { return position(u, v, u * v); }

TEST_F(ExtendNetTest, ANetExtensionReportsDefinedStatuses) {
    struct tcase {
        char const *what;
        par_box request;
        // The old range is [0, 1] both ways. A finite request only widens it, so v asking for
        // [0.2, 0.8] still gives [0, 1]; an unbounded end stays where it was, so u from -0.5
        // upwards gives [-0.5, 1].
        par_box want;
        // 0 marks an end that meets its request, including one asking for less than the surface
        // has; 1 marks the unbounded end, which cannot.
        int ulo, uhi, vlo, vhi;
    };
    for (tcase const &c :
         {tcase{"both directions", par_box(interval(-0.5, 1.5), interval(-0.5, 1.5)),
                par_box(interval(-0.5, 1.5), interval(-0.5, 1.5)), 0, 0, 0, 0},
          tcase{"u only, v asking for less", par_box(interval(-1, 2), interval(0.2, 0.8)),
                par_box(interval(-1, 2), interval(0, 1)), 0, 0, 0, 0},
          tcase{"u unbounded above", par_box(interval(finite_below_interval, -0.5, NULL_REF), interval(0, 1)),
                par_box(interval(-0.5, 1), interval(0, 1)), 0, 1, 0, 0}}) {
        SCOPED_TRACE(c.what);
        net_surface_test::net_data n = net_surface_test::n2();
        spline hold(n.make());
        extension_info u = unwritten_record(), v = unwritten_record();
        par_box const got = extend_surface(hold, c.request, 0, u, v);
        expect_box(got, c.want, 1e-12, "range");
        expect_statuses(u, c.ulo, c.uhi, "u");
        expect_statuses(v, c.vlo, c.vhi, "v");
        // The grid spans the returned range, since an unbounded request has no end to interpolate
        // to.
        expect_closed_form(*hold.get_spl_sur(), got, saddle, 1e-9, "surface");
        expect_approximation_covers(*hold.get_spl_sur(), got, "approximation");
        // The check above would also pass for an exact fit with zero tolerance, so a positive one
        // is required separately.
        EXPECT_GT(hold.get_spl_sur()->fitol(), 0.0);
    }
}

TEST_F(ExtendNetTest, InteriorCurvesStayJoinsOfTheSecondOrder) {
    // The 2 x 3 saddle: its middle v curve lies at v = 0.5.
    net_surface_test::net_data n = net_surface_test::n2x3();
    spline hold(n.make());
    // Establishes the join before extending, so that finding it afterwards shows it kept both its
    // order and its parameter.
    ASSERT_EQ(hold.get_spl_sur()->v_disc_info_of().discontinuous_at(0.5), 2);
    par_box const got = extend_surface(hold, par_box(interval(-0.5, 1.5), interval(-1, 2)));
    expect_box(got, par_box(interval(-0.5, 1.5), interval(-1, 2)), 1e-12, "range");
    spl_sur const &s = *hold.get_spl_sur();
    EXPECT_EQ(s.v_disc_info_of().discontinuous_at(0.5), 2);
    // The join belongs to v alone; an entry here would mean the directions were mixed up.
    EXPECT_EQ(s.u_disc_info_of().discontinuous_at(0.5), 0);
    expect_closed_form(s, got, saddle, 1e-9, "surface");
}

}  // namespace
