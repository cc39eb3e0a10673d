/*
 * Exercises the parameter-space trees that find mesh elements: par2_tree holds triangles by their
 * (u, v) box and par1_tree holds curve elements by their interval. Elements are added, the trees
 * route them down through halving splits into leaves holding linked entries, and the tests then
 * compare leaf contents, lookups, cached boxes, copies, statistics and trace text. The helpers
 * flatten a tree or a list into vectors so that whole shapes can be compared. Entries come from
 * one shared free list, so leaks are checked against a count taken before the tree is filled. The
 * trace level is shared state too, and a test that raises it sets it back to 0.
 */
#include "kernel/meshhusk/mesh/par_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/meshhusk/mesh/scan_list.h"
#include "kernel/meshhusk/surface/msh_sur.h"
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"
#include "tests/kernel/meshhusk/mesh/tri3_mesh_support.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

using namespace tri3_test;

// Trees own their nodes: copying one would share a root that both delete.
static_assert(!std::is_copy_constructible_v<par2_tree> && !std::is_copy_assignable_v<par2_tree>);
static_assert(!std::is_copy_constructible_v<par1_tree> && !std::is_copy_assignable_v<par1_tree>);
static_assert(!std::is_copy_constructible_v<tree_branches> && !std::is_copy_assignable_v<tree_leaf>);
static_assert(!std::is_copy_constructible_v<mesh_tree> && !std::is_copy_constructible_v<tree_list>);

// Run inside error handling, as the mesh code runs: floating-point faults trap.
class ParTrees : public TrappedModellerTest {};

// Appends the leaves from left to right. A node counts as a leaf when its list is not null, so a
// null list on an existing node marks an inner node, and a missing subtree adds nothing.
void leaves_of(mesh_tree const *t, std::vector<mesh_tree const *> &out) {
    if (t == nullptr)
        return;
    if (t->list() != nullptr) {
        out.push_back(t);
        return;
    }
    leaves_of(t->left(), out);
    leaves_of(t->right(), out);
}

// Follows the chain from its head, so a leaf's elements come out newest first. A null list gives
// an empty vector, and the chain stays with whoever owns it.
std::vector<ELEM *> elements_of(tree_list const *l) {
    std::vector<ELEM *> out;
    for (; l; l = l->next)
        out.push_back(l->element);
    return out;
}

// Collects the entry levels, leaf by leaf from the left and in chain order within a leaf. There is
// one value per entry, so the size of the result checks the number of entries as well.
std::vector<int> levels_of(mesh_tree const *t) {
    std::vector<mesh_tree const *> leaves;
    leaves_of(t, leaves);
    std::vector<int> out;
    for (mesh_tree const *l : leaves)
        for (tree_list const *e = l->list(); e; e = e->next)
            out.push_back(e->level);
    return out;
}

// Counts nodes rather than links on the longest path: an empty tree is 0, a lone leaf 1, and a
// root above a single leaf 2.
int depth_of(mesh_tree const *t) {
    if (t == nullptr || t->list() != nullptr)
        return t == nullptr ? 0 : 1;
    int const l = depth_of(t->left()), r = depth_of(t->right());
    return 1 + (l > r ? l : r);
}

// The count covers the entries of every living tree, not of one tree, so a test must take it
// beforehand and compare differences.
int entries_in_use() { return tree_list::free_list().data->in_use; }

// The candidates as a list of elements; the chain is deleted from its head.
std::vector<ELEM *> candidates(par2_tree const &tree, par_pos const &p) {
    // The caller owns the chain that comes back, so its elements are copied out before it is
    // deleted. An empty tree answers null, which gives an empty vector and a delete without
    // effect.
    tree_list *c = tree.find_candidates(p);
    std::vector<ELEM *> out = elements_of(c);
    delete c;
    return out;
}

// A triangle whose parameter box is [u0, u1] × [v0, v1].
TRI3_ELEM *boxed(mesh_maker &mk, double u0, double u1, double v0, double v1) {
    // The corners (u0, v0), (u1, v0) and (u0, v1) are enough to span the box, though the triangle
    // covers just half of it. The trees route by the box, so the expected sides can be worked out
    // from the four numbers.
    return mk.tri(mk.node(u0, v0), mk.node(u1, v0), mk.node(u0, v1));
}

// The same range serves for u and v. With square(0, 10) the root splits at v = 5, which the v
// ranges in the cases below are chosen around.
par_box square(double lo, double hi) { return par_box(par_pos(lo, lo), par_pos(hi, hi)); }

// One named scenario. Its body builds its own tree and takes its elements from the maker passed
// in.
struct tree_case {
    char const *name;
    std::function<void(mesh_maker &)> run;
};

TEST_F(ParTrees, AddingRoutingSearchingAndRemoving) {
    logging_off_scope quiet;
    tree_case const cases[] = {
        {"the eleventh add splits the left leaf, the moved entries taking its level",
         [](mesh_maker &mk) {
             // The ten boxes differ in u but all have v in [0, 1], below the split at 5. They fill
             // the left leaf to the point where one more entry must split it, and the right side
             // is never created.
             par2_tree tree(square(0, 10));
             for (int i = 0; i < 10; ++i)
                 tree.add(boxed(mk, i, i + 0.5, 0, 1));
             tree_branches *root = tree.branches();
             ASSERT_NE(root, nullptr);
             EXPECT_EQ(root->direction(), 1);  // a square splits in v
             EXPECT_EQ(root->split(), 5.0);
             ASSERT_NE(root->left(), nullptr);
             EXPECT_NE(root->left()->list(), nullptr);
             EXPECT_EQ(root->left()->count(), 10);
             EXPECT_EQ(root->right(), nullptr);
             // This one goes in through the root with an explicit level of 3, not through
             // tree.add. All eleven entries reading 3 afterwards shows that the split puts the ten
             // old entries back with the level of the add that caused it.
             TRI3_ELEM *last = boxed(mk, 3.25, 3.5, 0, 1);
             root->add(last->param_range(), last, tree.domain(), 3);
             EXPECT_EQ(root->left()->list(), nullptr) << "the left leaf became an inner node";
             std::vector<int> const levels = levels_of(root);
             EXPECT_EQ(levels, std::vector<int>(11, 3));
         }},
        {"an element across a split goes to its larger part, a tie to the left",
         [](mesh_maker &mk) {
             // With the split at v = 5, the box [4, 6] has 1 on either side and goes left, while
             // [4.5, 6.5] has 0.5 below and 1.5 above and goes right. The extents then reach past
             // the split: the left side up to 6 and the right side down to 4.5.
             par2_tree tree(square(0, 10));
             TRI3_ELEM *tie = boxed(mk, 0, 1, 4, 6);
             TRI3_ELEM *above = boxed(mk, 0, 1, 4.5, 6.5);
             tree.add(tie);
             tree.add(above);
             tree_branches *root = tree.branches();
             EXPECT_EQ(elements_of(root->left()->list()), std::vector<ELEM *>{tie});
             EXPECT_EQ(elements_of(root->right()->list()), std::vector<ELEM *>{above});
             EXPECT_EQ(root->left_high(), 6.0);
             EXPECT_EQ(root->right_low(), 4.5);
         }},
        {"a point in both extent boxes searches both, narrowed by both",
         [](mesh_maker &mk) {
             par2_tree tree(square(0, 10));
             TRI3_ELEM *e1 = boxed(mk, 0, 10, 4, 5.75);  // left, reaching above the split
             TRI3_ELEM *e2 = boxed(mk, 0, 10, 0, 1);
             TRI3_ELEM *e3 = boxed(mk, 0, 10, 4.5, 10);  // right, reaching below it
             TRI3_ELEM *e4 = boxed(mk, 0, 10, 9, 10);
             for (TRI3_ELEM *e : {e1, e2, e3, e4})
                 tree.add(e);
             EXPECT_EQ(tree.branches()->left_high(), 5.75);
             EXPECT_EQ(tree.branches()->right_low(), 4.5);
             // At v = 5.25 the point is below left_high 5.75 and above right_low 4.5, so both
             // sides are searched. The boxes of e2, [0, 1], and e4, [9, 10], are far from it and
             // drop out.
             EXPECT_EQ(candidates(tree, par_pos(1, 5.25)), (std::vector<ELEM *>{e1, e3}));
             // One side only: that side's candidates, in the order they were added.
             EXPECT_EQ(candidates(tree, par_pos(1, 2)), (std::vector<ELEM *>{e1, e2}));
             // Candidates are not a containment test: at v = 9.5 the answer includes e3 and e4
             // because they share the side, just as v = 2 above returns e1 and e2 although neither
             // box reaches it. A caller must still test the elements it gets.
             EXPECT_EQ(candidates(tree, par_pos(1, 9.5)), (std::vector<ELEM *>{e3, e4}));
         }},
        {"removals delete an emptied leaf, an emptied inner node and at last the root",
         [](mesh_maker &mk) {
             int const before = entries_in_use();
             par2_tree tree(square(0, 10));
             std::vector<TRI3_ELEM *> low;
             // The boxes start at multiples of 0.75. Numbers 0 to 6 end at 5 or below and numbers
             // 7 to 10 start at 5.25 or above, so when the eleventh splits the left leaf in u,
             // both halves receive entries.
             for (int i = 0; i < 11; ++i) {
                 low.push_back(boxed(mk, i * 0.75, i * 0.75 + 0.5, 0, 1));
                 tree.add(low.back());
             }
             // A single element on the other side of the root split keeps the root alive while the
             // whole left subtree is emptied.
             TRI3_ELEM *high = boxed(mk, 0, 1, 9, 10);
             tree.add(high);
             tree_branches *root = tree.branches();
             ASSERT_NE(root->left(), nullptr);
             ASSERT_EQ(root->left()->list(), nullptr);
             mesh_tree *inner = root->left();
             ASSERT_NE(inner->left(), nullptr);
             ASSERT_NE(inner->right(), nullptr);
             // Eleven low entries and the high one: splitting a leaf moves its entries and leaves
             // none behind in the count.
             EXPECT_EQ(entries_in_use(), before + 12);
             for (TRI3_ELEM *e : low) {
                 tree.remove(e);
                 EXPECT_EQ(tree.find_list(e), nullptr);
             }
             // The root pointer must be unchanged here, since the right leaf still holds an entry.
             // The root goes with the very last removal, and branches() is then null again.
             EXPECT_EQ(tree.branches(), root);
             EXPECT_EQ(root->left(), nullptr) << "the inner node left without subtrees is gone";
             EXPECT_NE(root->right(), nullptr);
             tree.remove(high);
             EXPECT_EQ(tree.branches(), nullptr);
             EXPECT_EQ(entries_in_use(), before);
         }},
        {"removing a leaf's head entry keeps the others in order",
         [](mesh_maker &mk) {
             par2_tree tree(square(0, 10));
             TRI3_ELEM *a = boxed(mk, 0, 1, 0, 1), *b = boxed(mk, 1, 2, 0, 1), *c = boxed(mk, 2, 3, 0, 1);
             for (TRI3_ELEM *e : {a, b, c})
                 tree.add(e);
             mesh_tree *leaf = tree.branches()->left();
             // New entries go in at the head, so the list reads c, b, a. Removing c therefore has
             // to move the leaf's own head pointer, while removing a later unlinks the tail.
             EXPECT_EQ(elements_of(leaf->list()), (std::vector<ELEM *>{c, b, a}));
             tree.remove(c);
             EXPECT_EQ(tree.branches()->left(), leaf);
             EXPECT_EQ(elements_of(leaf->list()), (std::vector<ELEM *>{b, a}));
             EXPECT_EQ(leaf->count(), 2);
             tree.remove(a);
             EXPECT_EQ(elements_of(leaf->list()), (std::vector<ELEM *>{b}));
         }},
        {"eleven boxes the halving cannot separate make one growing leaf",
         [](mesh_maker &mk) {
             // Identical boxes take the same side at each split, so halving can go on without ever
             // parting them. The depth limit ends it, and the leaf at the bottom then grows past
             // its usual capacity instead of splitting.
             par2_tree tree(square(0, 10));
             std::vector<ELEM *> same;
             for (int i = 0; i < 11; ++i) {
                 same.push_back(boxed(mk, 4, 6, 4, 6));
                 tree.add(static_cast<TRI3_ELEM *>(same.back()));
             }
             std::vector<mesh_tree const *> leaves;
             leaves_of(tree.branches(), leaves);
             ASSERT_EQ(leaves.size(), 1u);
             EXPECT_EQ(leaves[0]->count(), 11);
             EXPECT_LE(depth_of(tree.branches()), tree_depth_limit + 1);
             std::vector<ELEM *> found = candidates(tree, par_pos(5, 5));
             // Compared as sets, because the order in which repeated splitting leaves the entries
             // is not part of what is checked.
             EXPECT_EQ(std::set<ELEM *>(found.begin(), found.end()), std::set<ELEM *>(same.begin(), same.end()));
             // A twelfth still goes in.
             TRI3_ELEM *more = boxed(mk, 4, 6, 4, 6);
             tree.add(more);
             EXPECT_EQ(candidates(tree, par_pos(5, 5)).size(), 12u);
         }},
        {"a removed element's neighbours border the gap: level 0",
         [](mesh_maker &mk) {
             std::vector<TRI3_ELEM *> g = mk.grid(4, 4);
             par2_tree tree;
             for (TRI3_ELEM *e : g)
                 tree.add(e);
             // Levels have to be marked before the removal, so that the zeros found afterwards on
             // the neighbours come from the removal updating an already marked tree.
             tree.mark_boundaries();
             TRI3_ELEM *gone = g[2 * (1 * 4 + 1)];  // the lower triangle of square (1, 1): inner
             tree.remove(gone);
             EXPECT_EQ(tree.find_list(gone), nullptr);
             // The removed triangle is gone from the tree but still holds its neighbour links,
             // which is how the three elements around the gap are reached.
             for (int i = 0; i < 3; ++i) {
                 ELEM2D *n = gone->index_element(i);
                 ASSERT_NE(n, nullptr);
                 tree_list *entry = tree.find_list(static_cast<TRI3_ELEM *>(n));
                 ASSERT_NE(entry, nullptr);
                 EXPECT_EQ(entry->level, 0);
             }
         }},
    };
    for (tree_case const &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh maker for each case, declared outside the body so that it outlives the tree
        // built inside it: the tree goes first, its elements after.
        mesh_maker mk;
        c.run(mk);
    }
}

TEST_F(ParTrees, FindElementWidensOnlyOpenEndsAndBreaks) {
    logging_off_scope quiet;
    mesh_maker mk;
    // Elements [0, 1], [1, 2] sharing node 1, and [2, 3] starting at a node of its own.
    std::vector<ELEM1D *> c = mk.chain(3, {2});
    par1_tree tree(interval(0, 3));
    for (ELEM1D *e : c)
        tree.add(e);
    // Half of resnor lies within the tolerance by which an end is widened, whereas the 1e-3 used
    // in the last rows lies well outside it.
    double const half = resnor / 2;
    // Both [0, 1] and [1, 2] lie in the left leaf, [1, 2] added last and so found first.
    mesh_tree const *leaf = tree.branches()->left();
    ASSERT_NE(leaf, nullptr);
    ASSERT_EQ(elements_of(leaf->list()), (std::vector<ELEM *>{c[1], c[0]}));
    struct {
        double t;
        ELEM1D *expected;
    } const cases[] = {
        {0 - half, c[0]},     // an open start is widened
        {0.5, c[0]},
        {1 - half, c[0]},     // below a shared start: not in [1, 2]
        {1, c[1]},            // a shared node: the entry found first
        {2 - half, c[1]},
        {2.5, c[2]},
        {3 + half, c[2]},     // an open end is widened
        {3 + 1e-3, nullptr},
        {-1e-3, nullptr},
    };
    // The row 1 - half is the telling one: [1, 2] is tried first, so widening its shared start
    // would wrongly return c[1] instead of c[0].
    for (auto const &k : cases)
        EXPECT_EQ(tree.find_element(k.t), k.expected) << k.t;
    // A break widens the end before it too.
    EXPECT_EQ(c[1]->end() == c[2]->start(), false);
    // Just past the break the parameter is inside [2, 3] and also inside the widened end of [1,
    // 2], so either element is a correct answer.
    ELEM1D *at_break = tree.find_element(2 + half);
    EXPECT_TRUE(at_break == c[1] || at_break == c[2]);

    // Each miss is traced.
    std::string const text = debug_text([&] {
        // Looking up 1 - half tries [1, 2] first, misses and then hits [0, 1], which yields a
        // trace line. With six decimals the parameter prints as 1.000000.
        tree_module_header.level = 30;
        EXPECT_EQ(tree.find_element(1 - half), c[0]);
        tree_module_header.level = 0;
    });
    EXPECT_EQ(text.rfind("Par 1.000000 not in range ", 0), 0u) << text;
    EXPECT_NE(text.find("\n"), std::string::npos);
}

TEST_F(ParTrees, BulkBuildOfAChain) {
    logging_off_scope quiet;
    mesh_maker mk;
    int const n = 25;
    std::vector<ELEM1D *> c = mk.chain(n);
    par1_tree tree(interval(0, n));
    // Hands over the whole chain in one call: first element, last element and their number. The
    // leaves must still respect the capacity, and the entries carry level -1.
    tree.add(c.front(), c.back(), n);
    std::vector<mesh_tree const *> leaves;
    leaves_of(tree.branches(), leaves);
    int entries = 0;
    for (mesh_tree const *l : leaves) {
        EXPECT_LE(l->count(), tree_leaf_capacity);
        for (tree_list const *e = l->list(); e; e = e->next) {
            EXPECT_EQ(e->level, -1);
            ++entries;
        }
    }
    EXPECT_EQ(entries, n);
    // Midpoints lie strictly inside one element, so the answer is exact. The whole numbers checked
    // next are mostly shared nodes where either neighbour may be found, so there only the range is
    // tested.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(tree.find_element(i + 0.5), c[i]) << i;
    for (int i = 0; i <= n; ++i) {
        ELEM1D *e = tree.find_element((double)i);
        ASSERT_NE(e, nullptr) << i;
        interval const r = e->param_range();
        EXPECT_TRUE(r.start_pt() <= i && i <= r.end_pt()) << i;
    }
    // The two ends of the chain belong to one element each, so here the answer is exact again.
    EXPECT_EQ(tree.find_element(0.0), c.front());
    EXPECT_EQ(tree.find_element((double)n), c.back());
}

TEST_F(ParTrees, CurveTreesRemoveAndClearAlongTheSideRule) {
    logging_off_scope quiet;
    mesh_maker mk;
    int const n = 25;
    std::vector<ELEM1D *> c = mk.chain(n);
    // Taken after the chain is made and before the tree, so the later differences count tree
    // entries alone.
    int const before = entries_in_use();
    par1_tree tree(interval(0, n));
    tree.add(c.front(), c.back(), n);
    EXPECT_EQ(entries_in_use(), before + n);

    // Caches everywhere, then cleared along the path to one element only.
    tree.branches()->bound();
    std::vector<mesh_tree const *> leaves;
    leaves_of(tree.branches(), leaves);
    ELEM1D *changed = c[13];
    mesh_tree const *home = nullptr;
    for (mesh_tree const *l : leaves)
        for (tree_list const *e = l->list(); e; e = e->next)
            if (e->element == changed)
                home = l;
    // home is the leaf whose list holds the changed element. Without it the comparison below would
    // have nothing to single out.
    ASSERT_NE(home, nullptr);
    // The descent uses the element's range to choose sides, the same way as adding did. Leaves off
    // that path must keep their cached boxes, while the home leaf and the root lose theirs.
    tree.branches()->clear_boxes(changed->param_range(), changed, tree.domain());
    for (mesh_tree const *l : leaves)
        EXPECT_EQ(l->cached_box() == nullptr, l == home);
    EXPECT_EQ(tree.branches()->cached_box(), nullptr);
    // The box of everything is the chain's.
    box const b = tree.branches()->bound();
    EXPECT_EQ(b.x_range().start_pt(), 0.0);
    EXPECT_EQ(b.x_range().end_pt(), (double)n);

    tree.remove(changed);
    // Element 13 covered [13, 14], so 13.5 now falls in a gap, while the elements on either side
    // are still found.
    EXPECT_EQ(tree.find_element(13.5), nullptr);
    EXPECT_EQ(tree.find_element(12.5), c[12]);
    EXPECT_EQ(tree.find_element(14.5), c[14]);
    EXPECT_EQ(entries_in_use(), before + n - 1);
    // Each removal must find its entry by the side rule again. Once the last one is gone the root
    // is deleted and the entry count is back where it started.
    for (ELEM1D *e : c)
        if (e != changed)
            tree.remove(e);
    EXPECT_EQ(tree.branches(), nullptr);
    EXPECT_EQ(entries_in_use(), before);
}

TEST_F(ParTrees, StatisticsCountNodesEntriesAndBytes) {
    logging_off_scope quiet;
    par2_tree empty2;
    par1_tree empty1;
    // A tree without a root accounts for its own object and nothing more.
    EXPECT_EQ(empty2.byte_count(), (int)sizeof(par2_tree));
    EXPECT_EQ(empty1.byte_count(), (int)sizeof(par1_tree));

    mesh_maker mk;
    std::vector<ELEM1D *> c = mk.chain(25);
    par1_tree tree(interval(0, 25));
    tree.add(c.front(), c.back(), 25);
    std::vector<mesh_tree const *> leaves;
    leaves_of(tree.branches(), leaves);
    // Counts the nodes without a list, the complement of leaves_of, so that together they cover
    // the whole tree.
    std::function<int(mesh_tree const *)> inner = [&](mesh_tree const *t) -> int {
        if (t == nullptr || t->list() != nullptr)
            return 0;
        return 1 + inner(t->left()) + inner(t->right());
    };
    int const branches = inner(tree.branches());
    int const levels = depth_of(tree.branches());
    // The tree object, its inner nodes, its leaves and its 25 entries. No box or cone has been
    // cached yet, so none is included.
    int const bytes = (int)sizeof(par1_tree) + branches * (int)sizeof(tree_branches) +
                      (int)leaves.size() * (int)sizeof(tree_leaf) + 25 * (int)sizeof(tree_list);
    EXPECT_EQ(tree.byte_count(), bytes);
    char expected[512];
    snprintf(expected, sizeof expected,
             "\t%-16.16s: %d\n\t%-16.16s: %d\n\t%-16.16s: %d\n\t%-16.16s: %d\n\t%-16.16s: %d\n", "r1 branches",
             branches, "leaves", (int)leaves.size(), "entries", 25, "levels", levels, "bytes", bytes);
    EXPECT_EQ(debug_text([&] { tree.debug(debug_file_ptr); }), expected);

    // Cached boxes and cones of inner nodes count too.
    tree.branches()->bound();
    tree.branches()->cone();
    // The growth is one box and one cone per inner node. Whatever the leaves have cached does not
    // enter the figure.
    EXPECT_EQ(tree.byte_count(), bytes + branches * (int)(sizeof(box) + sizeof(surf_normcone)));

    std::vector<TRI3_ELEM *> g = mk.grid(2, 1);
    par2_tree tree2;
    for (TRI3_ELEM *e : g)
        tree2.add(e);
    std::string const text = debug_text([&] { tree2.debug(debug_file_ptr); });
    // Searching backwards from position 0 tests for a prefix: one inner node is required, while
    // the number of leaves is left open.
    EXPECT_EQ(text.rfind("\tr2 branches     : 1\n\tleaves          : ", 0), 0u) << text;
}

TEST_F(ParTrees, AnEmptyTreeAnswersNothing) {
    logging_off_scope quiet;
    mesh_maker mk;
    TRI3_ELEM *t = boxed(mk, 0, 1, 0, 1);
    par2_tree tree;
    EXPECT_EQ(tree.find_candidates(par_pos(0, 0)), nullptr);
    EXPECT_EQ(tree.find_list(t), nullptr);
    EXPECT_EQ(tree.find_close_leaf(position(0, 0, 0)), nullptr);
    EXPECT_TRUE(tree.bound().empty());
    EXPECT_TRUE(tree.bound(square(0, 1)).empty());
    // Transforming, marking and removing must all accept a tree that has no root. The element
    // removed was never added.
    tree *= translate_transf(vector(1, 0, 0));
    tree.mark_boundaries();
    tree.remove(t);
    scan_list none;
    par2_tree *copy = tree.copy(nullptr, none);
    EXPECT_EQ(copy->branches(), nullptr);
    delete copy;

    par1_tree line;
    EXPECT_EQ(line.find_element(0.0), nullptr);
    EXPECT_EQ(line.find_close_leaf(position(0, 0, 0)), nullptr);
}

TEST_F(ParTrees, CopiesMapElementsThroughTheScanLists) {
    logging_off_scope quiet;
    mesh_maker mk;
    std::vector<TRI3_ELEM *> g = mk.grid(4, 3);
    par2_tree tree;
    for (TRI3_ELEM *e : g)
        tree.add(e);
    tree.mark_boundaries();

    // The source numbering follows the element chain; the copies take the same numbers.
    mesh_test::test_msh_sur owner;
    // The owner numbers the chain that starts at the first triangle, so the order of that chain
    // has to match the order of g for the numbers to agree.
    owner.set_element(g.front());
    scan_list &source = owner.get_scan_list();
    scan_list target;
    std::vector<TRI3_ELEM *> copies;
    for (TRI3_ELEM *e : g) {
        // The copies reuse the nodes of the originals and are numbered in the same order, so
        // number i in the target stands for the copy of g[i].
        copies.push_back(mk.keep(new TRI3_ELEM(e->index_node(0), e->index_node(1), e->index_node(2))));
        target.add_element(copies.back());
    }
    // With a target list, each entry is looked up by number in the source and replaced by the
    // target's element of that number. With a null target the second copy refers to the original
    // elements.
    std::unique_ptr<par2_tree> copy(tree.copy(&target, source));
    std::unique_ptr<par2_tree> same(tree.copy(nullptr, source));
    std::vector<mesh_tree const *> a, b, k;
    leaves_of(tree.branches(), a);
    leaves_of(copy->branches(), b);
    leaves_of(same->branches(), k);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), k.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->count(), b[i]->count());
        EXPECT_EQ(b[i]->cached_box(), nullptr);
        tree_list const *x = a[i]->list(), *y = b[i]->list(), *z = k[i]->list();
        // Stops at the shortest of the three lists. The check after the loop that all three have
        // ended catches a list of a different length.
        for (; x && y && z; x = x->next, y = y->next, z = z->next) {
            size_t const index = std::find(g.begin(), g.end(), x->element) - g.begin();
            ASSERT_LT(index, g.size());
            EXPECT_EQ(y->element, copies[index]);
            EXPECT_EQ(z->element, x->element);
            EXPECT_EQ(y->level, x->level);
        }
        EXPECT_TRUE(x == nullptr && y == nullptr && z == nullptr);
    }
    EXPECT_EQ(copy->domain().u_range().start_pt(), tree.domain().u_range().start_pt());
    EXPECT_EQ(copy->domain().v_range().end_pt(), tree.domain().v_range().end_pt());
}

TEST_F(ParTrees, TheCloseLeafIsTheOneWhoseBoxMiddleIsNearer) {
    logging_off_scope quiet;
    mesh_maker mk;
    // The two boxes have their middles at y = 0.5 and y = 9.5, so a point at y = 8 is nearer the
    // high one and a point at y = 5 is 4.5 away from both. The z offsets add equally to both
    // distances and cannot change the choice.
    par2_tree tree(square(0, 10));
    TRI3_ELEM *low = boxed(mk, 0, 1, 0, 1);
    TRI3_ELEM *high = boxed(mk, 0, 1, 9, 10);
    tree.add(low);
    tree.add(high);
    tree_leaf const *near_low = tree.find_close_leaf(position(0.2, 0.4, 3));
    tree_leaf const *near_high = tree.find_close_leaf(position(0.2, 8, -3));
    ASSERT_NE(near_low, nullptr);
    ASSERT_NE(near_high, nullptr);
    EXPECT_EQ(elements_of(near_low->list()), std::vector<ELEM *>{low});
    EXPECT_EQ(elements_of(near_high->list()), std::vector<ELEM *>{high});
    // Equally far from both middles: the left one.
    EXPECT_EQ(tree.find_close_leaf(position(1.0 / 3, 5, 0)), near_low);
}

TEST_F(ParTrees, AddingTracesTheElementAndTheBoxError) {
    logging_off_scope quiet;
    mesh_maker mk;
    par2_tree tree(square(0, 10));
    TRI3_ELEM *inside = boxed(mk, 1, 2, 1, 2);
    TRI3_ELEM *outside = boxed(mk, 20, 21, 1, 2);
    // The root comes into being with the first add. It must exist before the traced calls, which
    // go through branches() directly.
    tree.add(inside);
    std::string const text = debug_text([&] {
        tree_module_header.level = 30;
        tree.branches()->add(inside->param_range(), inside, square(0, 10), 2);
        // The u range [20, 21] lies outside the domain [0, 10], and this is what brings the extra
        // line after the usual one.
        tree.branches()->add(outside->param_range(), outside, square(0, 10), -1);
        tree_module_header.level = 0;
    });
    EXPECT_EQ(masked_addresses(text), "Adding element # at level 2\nAdding element # at level -1\nBox error\n");
    // The whole 64-bit address.
    EXPECT_NE(text.find(std::to_string((long long)(intptr_t)outside)), std::string::npos);
}

}  // namespace
