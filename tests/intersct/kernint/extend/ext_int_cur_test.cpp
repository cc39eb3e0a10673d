// Extension of intersection curves by marching on from their ends.

#include <math.h>
#include <stdio.h>

#include <memory>

#include "intersct/kernint/extend/ext_cur.h"
#include "intersct/kernint/extend/ext_int_cur.h"
#include "intersct/kernint/extend/extend.h"
#include "tests/intersct/kernint/extend/ext_int_cur_support.h"

using namespace ext_test;

namespace {
using ExtIntCurTest = CrossingsTest;
}

TEST_F(ExtIntCurTest, Probe) {
    loop_cylinders L;
    std::unique_ptr<int_cur> loop(L.upper_loop());
    ASSERT_TRUE(loop);
    interval r = loop->param_range();
    printf("loop range %g %g periodic %d closed %d kind %s fitol %g\n", r.start_pt(), r.end_pt(), loop->periodic(), loop->closed(), loop->type_name(), int_cur_extension::fitol(*loop));
    double a = r.start_pt() + 0.1 * r.length(), b = r.start_pt() + 0.6 * r.length();
    int_cur *piece = loop->subset(interval(a, b));
    ASSERT_TRUE(piece);
    intcurve ic(piece);
    interval pr = ic.param_range();
    printf("piece %g %g periodic %d\n", pr.start_pt(), pr.end_pt(), ic.periodic());
    extension_info info;
    interval got = extend_curve(ic, interval(pr.start_pt() - r.length(), pr.end_pt() + r.length()), 0, info);
    printf("got %g %g status %d %d periodic %d\n", got.start_pt(), got.end_pt(), info.start_status(), info.end_status(), ic.periodic());
    for (int i = 0; i <= 20; ++i) {
        double t = got.start_pt() + got.length() * i / 20.0;
        position P = ic.eval_position(t);
        printf("  %g: %g %g %g  off %g %g\n", t, P.x(), P.y(), P.z(), off_z_cylinder(P, 1), off_x_cylinder(P, 2));
    }
}
