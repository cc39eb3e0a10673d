// Loft sections made from lists of coedges: the copies chained head to tail whatever their
// given directions, closed when the ends meet, placed like their source and related to it.

#include <gtest/gtest.h>

#include "kernel/geomhusk/attrib_kwx_rel_attr.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

// Builds loose coedges on the sides of a unit square, passes them to zk_make_wire_from_coedlist
// and inspects the wire that comes back. The parameterised test varies which way the edges run and
// whether the last side is present, then checks the links, the shared vertices, the turning
// direction and the relation attribute on each copy. The remaining tests cover a source body with
// a transform and lists that must be refused with NULL_COEDGE.
ATTRIB_KWX_REL_ATTR *relation_of(ENTITY const *owner) {
    return static_cast<ATTRIB_KWX_REL_ATTR *>(find_attrib(owner, ATTRIB_ZK_TYPE, ATTRIB_KWX_REL_ATTR_TYPE, 0, 0));
}

// Coedges on the sides of a unit square, each forward on an edge running as `runs` says
// (1: with the square's way round, 0: against it).
std::vector<COEDGE *> square_sides(std::vector<int> const &runs) {
    // Side i runs from corner i to corner i + 1, wrapping at 4, so side 3 ends back at the origin.
    // With runs {1, 0, 1}, side 1 goes from (1,1,0) to (1,0,0), and its end meets the end of side
    // 0.
    position const p[4] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)};
    std::vector<COEDGE *> out;
    for (size_t i = 0; i < runs.size(); ++i) {
        position a = p[i % 4], b = p[(i + 1) % 4];
        if (!runs[i])
            std::swap(a, b);
        // Every side gets two vertices of its own, so neighbouring sources share positions but no
        // vertex.
        out.push_back(new COEDGE(line_edge(new_vertex(a), new_vertex(b)), 0, nullptr, nullptr));
    }
    return out;
}

struct coedlist_case {
    std::vector<int> runs;
    // Expected result: true for the cases with four sides, false for those with three, whose ends
    // stay apart.
    bool closed;
};

class WireFromCoedlist : public LofterTest, public ::testing::WithParamInterface<coedlist_case> {};

TEST_P(WireFromCoedlist, HeadToTail) {
    coedlist_case const &k = GetParam();
    trial([&] {
        std::vector<COEDGE *> src = square_sides(k.runs);
        BODY *w = nullptr;
        ASSERT_EQ(0, trapped([&] { w = zk_make_wire_from_coedlist((int)src.size(), src.data()); }));
        std::vector<COEDGE *> cs = coedges(w);
        ASSERT_EQ(src.size(), cs.size());
        for (size_t i = 0; i + 1 < cs.size(); ++i) {
            // Compares the vertices themselves, so coincident positions alone would not pass.
            EXPECT_EQ(cs[i]->end(), cs[i + 1]->start()) << i;
            EXPECT_EQ(cs[i + 1], cs[i]->next());
        }
        EXPECT_EQ(k.closed, cs.back()->next() == cs.front());
        EXPECT_EQ(k.closed, cs.back()->end() == cs.front()->start());
        if (!k.closed) {
            // An open wire ends in coedges that point to themselves, not to null.
            EXPECT_EQ(cs.front(), cs.front()->previous());
            EXPECT_EQ(cs.back(), cs.back()->next());
        }
        // The chain runs one way round: every step turns the same way about +z.
        double turn0 = 0.0;
        for (size_t i = 0; i + 1 < cs.size(); ++i) {
            vector const a = coedge_end_pt(cs[i]) - coedge_start_pt(cs[i]);
            vector const b = coedge_end_pt(cs[i + 1]) - coedge_start_pt(cs[i + 1]);
            // Perpendicular unit sides give a cross product of +1 or -1, so 0.5 separates a real
            // corner from a collinear or degenerate step. Either sign is accepted, as long as
            // later steps agree with the first.
            double const turn = (a * b).z();
            EXPECT_GT(fabs(turn), 0.5) << i;
            if (i == 0)
                turn0 = turn;
            EXPECT_GT(turn * turn0, 0.0) << i;
        }
        // The counts were found equal above, so marking every source also proves that no source
        // was copied twice.
        std::vector<bool> used(src.size(), false);
        for (COEDGE *c : cs) {
            ATTRIB_KWX_REL_ATTR *r = relation_of(c);
            ASSERT_NE(nullptr, r);
            EXPECT_EQ(c, r->to_coed());
            for (size_t j = 0; j < src.size(); ++j)
                if (r->from_coed() == src[j])
                    used[j] = true;
        }
        for (size_t j = 0; j < src.size(); ++j)
            EXPECT_TRUE(used[j]) << j;
        // These source coedges belong to no body, so there is no placement to carry over.
        EXPECT_EQ(nullptr, w->transform());
        drop({w});
    });
}

INSTANTIATE_TEST_SUITE_P(Directions, WireFromCoedlist,
                         ::testing::Values(coedlist_case{{1, 1, 1}, false}, coedlist_case{{0, 1, 1}, false},
                                           coedlist_case{{1, 0, 1}, false}, coedlist_case{{0, 0, 0}, false},
                                           coedlist_case{{1, 0, 1, 0}, true}, coedlist_case{{0, 1, 0, 1}, true},
                                           coedlist_case{{1, 1, 1, 1}, true}));

TEST_F(LofterTest, WireFromCoedlistPlacedLikeItsSource) {
    trial([&] {
        BODY *src = polygon(4, 1, 0);
        src->set_transform(new TRANSFORM(translate_transf(vector(0, 0, 5))));
        std::vector<COEDGE *> cs = coedges(src);
        BODY *w = zk_make_wire_from_coedlist((int)cs.size(), cs.data());
        ASSERT_NE(nullptr, w->transform());
        // Mapping the origin through the wire's transform gives (0,0,5) only if the source's
        // translation came across.
        EXPECT_LT(dist(position(0, 0, 0) * w->transform()->transform(), position(0, 0, 5)), resabs);
        EXPECT_EQ(4u, coedges(w).size());
        drop({w, src});
    });
}

TEST_F(LofterTest, WireFromCoedlistRefusesEmptyOrNull) {
    trial([&] {
        std::vector<COEDGE *> cs = square_sides({1, 1});
        // The null sits between two valid entries, so checking just the first or last would miss
        // it.
        COEDGE *with_null[3] = {cs[0], nullptr, cs[1]};
        BODY *w = nullptr;
        EXPECT_EQ(NULL_COEDGE, trapped([&] { w = zk_make_wire_from_coedlist(0, cs.data()); }));
        EXPECT_EQ(NULL_COEDGE, trapped([&] { w = zk_make_wire_from_coedlist(3, with_null); }));
        EXPECT_EQ(NULL_COEDGE, trapped([&] { w = zk_make_wire_from_coedlist(1, nullptr); }));
        // The assignment happens only if a call returns normally, so one check at the end covers
        // all three refusals.
        EXPECT_EQ(nullptr, w);
    });
}

}  // namespace
