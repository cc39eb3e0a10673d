// Knot lists: ordered values, equal within resabs.

#include <string>
#include <vector>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/skin/knot.h"
#include "tests/kernel/zk_husk/skin/skin_test_support.h"

using namespace skin_test;

namespace {

// The values go in through append, not insert, so a list can start out in whatever order a test
// needs. The merge case that passes 0.5 before 0.25 depends on this.
knot list_of(std::vector<double> const &v) {
    knot k;
    for (double x : v)
        k.append(x);
    return k;
}

// Walks the next pointers from the first node until null and uses neither count nor get_last, so
// the tests can check those two against this result.
std::vector<double> values(knot const &k) {
    std::vector<double> v;
    for (node const *p = k.get_first(); p; p = p->get_next())
        v.push_back(p->get_param());
    return v;
}

// Collects printed text in a string that the caller owns. The base class is given stdout, but the
// override appends to the string instead of printing.
class capture : public output_callback {
public:
    std::string *text;
    capture(std::string *t) : output_callback(stdout), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

std::string dumped(knot const &k) {
    std::string text;
    capture *cb = new capture(&text);
    add_obri_output_cb(cb);
    k.dump();
    // The callback holds a pointer to the local string, so it has to leave the output list before
    // this function returns.
    remove_obri_output_cb(cb);
    return text;
}

}  // namespace

// Each row builds its start list, applies op and compares the nodes with want. The normalise rows
// show division by the last value: {1, 3, 6} becomes {1/6, 0.5, 1}, while a list ending in 0 stays
// as it was.
TEST_F(SkinTest, KnotListOperations) {
    struct case_ {
        char const *what;
        std::vector<double> start;
        // A plain function pointer accepts only lambdas without captures, so a row that needs a
        // second list builds it inside its lambda.
        void (*op)(knot &);
        std::vector<double> want;
    } const cases[] = {
        {"insert between", {0, 1}, [](knot &k) { k.insert(0.5); }, {0, 0.5, 1}},
        {"insert within resabs of the last", {0, 1}, [](knot &k) { k.insert(1 + resabs / 2); }, {0, 1}},
        {"insert within resabs of the first", {0, 1}, [](knot &k) { k.insert(-resabs / 2); }, {0, 1}},
        {"insert in front", {0, 1}, [](knot &k) { k.insert(-1); }, {-1, 0, 1}},
        {"insert at the end", {0, 1}, [](knot &k) { k.insert(2); }, {0, 1, 2}},
        {"insert into an empty list", {}, [](knot &k) { k.insert(3); }, {3}},
        {"insert further along", {0, 1, 2, 3}, [](knot &k) { k.insert(2.5); }, {0, 1, 2, 2.5, 3}},
        {"merge into an empty list",
         {},
         [](knot &k) {
             knot o = list_of({0.25, 0.5, 1});
             k.merge(&o);
         },
         {0.25, 0.5, 1}},
        {"merge into a filled list",
         {0, 0.5, 1},
         [](knot &k) {
             // 0.5 and 1 are already present, so 0.25 is the one value added and the count goes
             // from 3 to 4.
             knot o = list_of({0.25, 0.5, 1});
             k.merge(&o);
         },
         {0, 0.25, 0.5, 1}},
        {"merge in front and beyond",
         {0, 1},
         [](knot &k) {
             // -1 belongs before the first node, 0.3 and 0.6 share one gap, and 2 and 3 follow the
             // last node.
             knot o = list_of({-1, 0.3, 0.6, 2, 3});
             k.merge(&o);
         },
         {-1, 0, 0.3, 0.6, 1, 2, 3}},
        {"merge walks on from the value it inserted last",
         {0, 1},
         [](knot &k) {
             // Once 0.5 is in, the search does not return to the gap between 0 and 0.5, so 0.25 is
             // not added. A full merge therefore needs an ascending operand.
             knot o = list_of({0.5, 0.25});
             k.merge(&o);
         },
         {0, 0.5, 1}},
        {"merge of an empty list", {0, 1}, [](knot &k) {
             knot o;
             k.merge(&o);
         }, {0, 1}},
        {"cull of an empty list", {}, [](knot &k) { k.cull(0, 1); }, {0, 1}},
        {"cull of values outside both ends", {-1, -0.5, 0.3, 2}, [](knot &k) { k.cull(0, 1); }, {0, 0.3, 1}},
        {"cull of one inner value", {0.5}, [](knot &k) { k.cull(0, 1); }, {0, 0.5, 1}},
        {"cull of one value beyond", {0.5, 2}, [](knot &k) { k.cull(0, 1); }, {0, 0.5, 1}},
        {"cull of a value within resabs of the end", {1 + resabs / 2, 2}, [](knot &k) { k.cull(0, 1); }, {0, 1}},
        {"cull of a list already fitting", {0, 0.2, 0.7, 1}, [](knot &k) { k.cull(0, 1); }, {0, 0.2, 0.7, 1}},
        {"cull of a single value below", {-3}, [](knot &k) { k.cull(0, 1); }, {0, 1}},
        {"cull of values all above", {2, 3}, [](knot &k) { k.cull(0, 1); }, {0, 1}},
        {"sum_params", {1, 2, 3}, [](knot &k) { k.sum_params(); }, {1, 3, 6}},
        {"normalise", {1, 3, 6}, [](knot &k) { k.normalise(); }, {1.0 / 6, 0.5, 1}},
        {"normalise of a list ending in 0", {-1, 0}, [](knot &k) { k.normalise(); }, {-1, 0}},
        {"normalise of an empty list", {}, [](knot &k) { k.normalise(); }, {}},
        {"difference",
         {0.25, 0.5, 0.75, 1},
         [](knot &k) {
             // The 1 to be removed is the last node, so get_last must afterwards give 0.75.
             knot o = list_of({0.5, 1});
             k = k - o;
         },
         {0.25, 0.75}},
        {"difference within resabs",
         {0.25, 0.5, 0.75, 1},
         [](knot &k) {
             // One value lies above its match and the other below, so the tolerance is tried on
             // both sides.
             knot o = list_of({0.5 + resabs / 2, 1 - resabs / 2});
             k = k - o;
         },
         {0.25, 0.75}},
        {"copy", {0, 0.5}, [](knot &k) {
             knot c(k);
             // Clearing the source before reading the copy shows that the copy has nodes of its
             // own.
             k.clear();
             k = c;
         }, {0, 0.5}},
    };
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        knot k = list_of(c.start);
        c.op(k);
        std::vector<double> got = values(k);
        // The loop below indexes want by the size of got, so a mismatch has to stop the test here.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-15) << i;
        EXPECT_EQ(k.count(), (int)c.want.size());
        node *last = k.get_last();
        if (c.want.empty())
            EXPECT_EQ(last, nullptr);
        else {
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->get_next(), nullptr);
            EXPECT_EQ(last->get_param(), got.back());
        }
    }
}

TEST_F(SkinTest, KnotListCullKeepsItsEndsExactly) {
    // The ends become exactly a and b, not the values within resabs of them.
    knot k = list_of({resabs / 3, 0.5, 1 - resabs / 3});
    k.cull(0, 1);
    EXPECT_EQ(values(k), (std::vector<double>{0, 0.5, 1}));
}

TEST_F(SkinTest, KnotListFindsAStaleLastNode) {
    knot k;
    k.append(0);
    k.append(1);
    // This puts 2 behind the node that append added last, so get_last must return 2 and not 1.
    k.insert(2);
    ASSERT_NE(k.get_last(), nullptr);
    EXPECT_EQ(k.get_last()->get_param(), 2.0);
    // An append after the stale cache goes to the true end.
    k.insert(3);
    k.append(4);
    EXPECT_EQ(values(k), (std::vector<double>{0, 1, 2, 3, 4}));
    // A cull that deletes the cached node leaves no dangling cache.
    knot m = list_of({0, 0.5, 2, 3});
    // Reading the last node here makes 3 the known end before the cull removes 2 and 3 and adds 1.
    ASSERT_EQ(m.get_last()->get_param(), 3.0);
    m.cull(0, 1);
    EXPECT_EQ(values(m), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(m.get_last()->get_param(), 1.0);
    m.append(7);
    EXPECT_EQ(values(m), (std::vector<double>{0, 0.5, 1, 7}));
}

TEST_F(SkinTest, KnotListEmptyEnquiries) {
    knot k;
    EXPECT_EQ(k.count(), 0);
    EXPECT_EQ(k.get_last(), nullptr);
    EXPECT_EQ(k.get_first(), nullptr);
    knot a = list_of({1, 2});
    // The list held nodes before, so clear must reset its last node as well as its count.
    a.clear();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.get_last(), nullptr);
}

TEST_F(SkinTest, KnotListDumpsThroughTheOutputCallbacks) {
    // The second newline at the end leaves a blank line after the nodes.
    EXPECT_EQ(dumped(list_of({0, 0.5})), "Node # 0 = 0.000000\nNode # 1 = 0.500000\n\n");
    EXPECT_EQ(dumped(knot()), "No Nodes found in knot.\n\n");
}
