// Surfaces of degree 3 or less evaluate through paths fixed at compile time; they must give
// the same bits as the path for any degree, at every level of derivatives, on every side, in
// and beyond the range, polynomial and rational.
#include <string.h>

#include "outside/nurbkit/bs_surf_def.h"
#include "tests/outside/nurbkit/nurbkit_test_support.h"
#include "tests/outside/nurbkit/surface_test_support.h"

using namespace nurbkit_test;

namespace {

using BsSurfaceFixedDegree = NurbkitTest;

TEST_F(BsSurfaceFixedDegree, SameBitsAsTheGeneralPath) {
    std::mt19937 gen(77);
    std::uniform_real_distribution<double> f(-0.2, 1.2);
    int compared = 0;
    for (int pu = 1; pu <= 4; ++pu)
        for (int pv = 1; pv <= 4; ++pv)
            for (int rational = 0; rational <= 1; ++rational) {
                bs3_surface s = random_surface(gen, pu, pv, pu + 3, pv + 2, rational != 0);
                ASSERT_NE(s, nullptr) << pu << " " << pv;
                nk::surf_rec const *r = s->rec;
                double u0 = nk::u_start(r), u1 = nk::u_end(r), v0 = nk::v_start(r), v1 = nk::v_end(r);
                std::vector<par_pos> at;
                for (int i = 0; i < 60; ++i)
                    at.push_back(par_pos(u0 + f(gen) * (u1 - u0), v0 + f(gen) * (v1 - v0)));
                // Knots and corners, where the sides choose the span.
                for (int i = 0; i < r->nu + r->pu + 1; i += 1)
                    at.push_back(par_pos(r->ku[i], r->kv[(i * 7) % (r->nv + r->pv + 1)]));
                for (par_pos const &uv : at)
                    for (int nd = 0; nd <= 5; ++nd)
                        for (int su = -1; su <= 1; ++su)
                            for (int sv = -1; sv <= 1; ++sv) {
                                double a[63], b[63];
                                memset(a, 0, sizeof a);
                                memset(b, 0, sizeof b);
                                int ga = nk::eval_surf(r, uv.u, uv.v, su, sv, nd, a);
                                int gb = nk::eval_surf_general(r, uv.u, uv.v, su, sv, nd, b);
                                ASSERT_EQ(ga, gb);
                                ASSERT_EQ(memcmp(a, b, sizeof a), 0)
                                    << "degrees " << pu << ", " << pv << " rational " << rational << " at (" << uv.u
                                    << ", " << uv.v << ") level " << nd << " sides " << su << ", " << sv;
                                ++compared;
                            }
                bs3_surface_delete(s);
            }
    EXPECT_GT(compared, 10000);
}

}  // namespace
