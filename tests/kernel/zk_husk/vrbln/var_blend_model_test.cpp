// A variable-radius blend inside a saved model: a spline surface entity over the two-plane
// blend round trips in text and binary, and the file cut anywhere in the blend's record is
// refused with nothing left behind.

#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>

#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/kernel/zk_husk/vrbln/saved_blend_test_kind.h"
#include "tests/kernel/zk_husk/vrbln/var_blend_test_kind.h"

namespace {

using namespace savres_test;
using entity_test::operation;

// Items in use by free list, leaving out the failed call's board that history keeps.
std::map<std::string, int> items_in_use() {
    std::map<std::string, int> got;
    for (free_list_data *d = get_free_list_head(); d; d = d->next)
        if (d->status != free_list_delete && strcmp(d->name, "BULLETIN_BOARD") != 0)
            got[d->name] += d->in_use;
    return got;
}

class VarBlendModelTest : public SaveRestore {
protected:
    ENTITY_LIST model;
    void SetUp() override {
        SaveRestore::SetUp();
        operation([&] {
            fixture_faces const f;
            std::unique_ptr<curve> def(y_axis_line());
            plane_pair_blend *b = new plane_pair_blend(f.left, f.right, def.get(), interval(0, 8),
                                                       new var_rad_two_ends(1.0, 2.0), nullptr, nullptr, nullptr, 1);
            spline const s(b);
            b->calibrate_radius(0, 8);
            b->old_make_approximating_surface(resfit);
            model.add(new SPLINE(s));
            model.add(f.left);
            model.add(f.right);
        });
    }
    void TearDown() override {
        lose_all(model);
        model.clear();
        SaveRestore::TearDown();
    }
    static void lose_all(ENTITY_LIST const &list) {
        for (ENTITY *e : live(list))
            EXPECT_TRUE(api_del_entity(e).ok());
    }
    static var_blend_spl_sur const *blend_of(ENTITY *e) {
        SPLINE const *sp = dynamic_cast<SPLINE const *>(e);
        if (sp == nullptr)
            return nullptr;
        return dynamic_cast<var_blend_spl_sur const *>(static_cast<spline const &>(sp->equation()).get_spl_sur());
    }
};

TEST_F(VarBlendModelTest, TheModelRoundTripsInTextAndBinary) {
    var_blend_spl_sur const *mine = blend_of(live(model)[0]);
    ASSERT_NE(mine, nullptr);
    for (int text : {1, 0}) {
        SCOPED_TRACE(text);
        std::string const good = saved(model, text);
        ENTITY_LIST back;
        ASSERT_EQ(restored(good, text, back), 0);
        ASSERT_EQ(live(back).size(), 3u);
        var_blend_spl_sur const *got = blend_of(live(back)[0]);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->convex(), 1);
        ASSERT_NE(got->sur(), nullptr);
        EXPECT_TRUE(bs3_surface_same(got->sur(), mine->sur(), 0.0));
        EXPECT_EQ(got->fitol(), mine->fitol());
        for (double v : {0.0, 2.5, 8.0}) {
            position P, Q;
            got->evaluate(par_pos(0.5, v), P);
            mine->evaluate(par_pos(0.5, v), Q);
            EXPECT_LT((P - Q).len(), 1e-12);
        }
        lose_all(back);
        back.clear();
    }
}

TEST_F(VarBlendModelTest, TheModelCutAnywhereInTheBlendsRecordIsRefusedLeavingNothing) {
    for (int text : {1, 0}) {
        SCOPED_TRACE(text);
        std::string const good = saved(model, text);
        size_t const from = good.find("testplanepairblend");
        ASSERT_NE(from, std::string::npos);
        // Up to the convexity, the record's last item (in binary, to the next record).
        size_t const to = text ? good.find("convex", from) : good.find("face", from);
        ASSERT_NE(to, std::string::npos);
        std::map<std::string, int> const before = items_in_use();
        int cuts = 0;
        for (size_t at = from; at <= to; ++at) {
            // Text at every token's end; binary at every byte.
            if (text && good[at] != ' ' && good[at] != '\n')
                continue;
            ++cuts;
            ENTITY_LIST back;
            int const error = restored(good.substr(0, at), text, back);
            EXPECT_NE(error, 0) << "cut at " << at;
            EXPECT_TRUE(live(back).empty()) << "cut at " << at;
            back.clear();
            EXPECT_EQ(items_in_use(), before) << "cut at " << at;
        }
        EXPECT_GT(cuts, 40);
    }
}

TEST_F(VarBlendModelTest, EveryTokenOfTheBlendsRecordChangedIsReadOrRefusedLeavingNothing) {
    // Each token in turn becomes a word, a huge number, a negative one or zero: the restore
    // reads the file, or refuses it leaving nothing in use.
    std::string const good = saved(model, 1);
    size_t const from = good.find("testplanepairblend");
    size_t const to = good.find("convex", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::map<std::string, int> before = items_in_use();
    char const *const replacements[] = {"x", "1e300", "-7", "0"};
    int tokens = 0, refused = 0;
    for (size_t at = from; at <= to;) {
        size_t end = good.find_first_of(" \n", at);
        if (end == std::string::npos || end > to + 6)
            break;
        ++tokens;
        for (char const *r : replacements) {
            std::string bad = good;
            bad.replace(at, end - at, r);
            ENTITY_LIST back;
            int const error = restored(bad, 1, back);
            if (error == 0) {
                // Deleted through history: its board keeps them, so the count moves on.
                lose_all(back);
                back.clear();
                before = items_in_use();
                continue;
            }
            ++refused;
            EXPECT_TRUE(live(back).empty()) << "token at " << at << " as " << r;
            back.clear();
            EXPECT_EQ(items_in_use(), before) << "token at " << at << " as " << r;
        }
        at = good.find_first_not_of(" \n", end);
    }
    EXPECT_GT(tokens, 40);
    EXPECT_GT(refused, tokens);
}

}  // namespace
