/*
 * The tests build small parameter trees over flat grids of triangles and chains of curve elements,
 * then compare their normal cones, boxes and boundary levels with values worked out separately.
 * walk flattens a tree into nodes paired with their paths of sides, and leaf_paths turns that into
 * a map from element to leaf. The boundary and clearing tests predict from those paths which
 * levels and caches to expect. Boxes and cones are computed on demand and cached in the nodes, so
 * many tests depend on whether bound or cone was called before a check. Each test builds its own
 * mesh.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "tests/kernel/meshhusk/mesh/tri3_mesh_support.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

using namespace tri3_test;

// Run inside error handling, as the mesh code runs: floating-point faults trap.
class TreeBounds : public TrappedModellerTest {};

// This constant lies about 7e-15 above M_PI. The too-wide union returns this very value, and
// EXPECT_DOUBLE_EQ allows only four units in the last place (about 1.8e-15 here), so M_PI would
// not match in that case.
double const cone_pi = 3.1415926535898;

// The two flags arrive in the union's result as approximate and enclosing, in that order.
surf_normcone cone(double x, double y, double z, double angle, int first = 0, int second = 0) {
    return surf_normcone(unit_vector(x, y, z), angle, surface_vardir_none, first, second);
}

// Each node of the tree with the path of sides that leads to it ("" for the root).
void walk(mesh_tree *t, std::string const &path, std::vector<std::pair<mesh_tree *, std::string>> &out) {
    // An absent subtree ends the recursion and adds no entry, so a null root gives an empty list.
    if (t == nullptr)
        return;
    // A node is noted before its subtrees, so the root comes first and the order is that of a
    // left-first descent.
    out.push_back({t, path});
    walk(t->left(), path + "L", out);
    walk(t->right(), path + "R", out);
}

// Inner nodes have no list and add nothing. Were an element listed in two leaves, the one visited
// later would overwrite the earlier path.
std::map<ELEM *, std::string> leaf_paths(mesh_tree *root) {
    std::vector<std::pair<mesh_tree *, std::string>> nodes;
    walk(root, "", nodes);
    std::map<ELEM *, std::string> paths;
    for (auto const &n : nodes)
        for (tree_list *l = n.first->list(); l; l = l->next)
            paths[l->element] = n.second;
    return paths;
}

// True when the outer range encloses the inner one on all three axes. Touching ends count, so a
// box holds itself.
bool holds(box const &outer, box const &inner) {
    return (outer.x_range() >> inner.x_range()) && (outer.y_range() >> inner.y_range()) &&
           (outer.z_range() >> inner.z_range());
}

TEST_F(TreeBounds, ConeUnions) {
    // Half of resnor short of the constant: near enough to count as the whole sphere, yet a
    // different number, so the test can tell that the cone's own angle is kept.
    double const near_pi = cone_pi - resnor / 2;
    struct {
        char const *name;
        surf_normcone a, b;
        double angle;
        unit_vector axis;
        int first, second;
    } const cases[] = {
        {"a whole-sphere cone wins, first", cone(0, 0, 1, near_pi, 1, 0), cone(1, 0, 0, 0.1), near_pi,
         unit_vector(0, 0, 1), 1, 0},
        {"a whole-sphere cone wins, second", cone(1, 0, 0, 0.1), cone(0, 1, 0, near_pi, 0, 1), near_pi,
         unit_vector(0, 1, 0), 0, 1},
        // Half the angle between the axes (half of arccos 0), about their bisector.
        {"two zero cones at right angles", cone(1, 0, 0, 0), cone(0, 1, 0, 0), 0.7853981633974483,
         unit_vector(0.7071067811865476, 0.7071067811865476, 0), 0, 0},
        {"the second lies in the first: its approximation is taken", cone(0, 0, 1, 0.5, 0, 1),
         cone(0, 0.1, 1, 0.2, 1, 0), 0.5, unit_vector(0, 0, 1), 1, 0},
        {"the first lies in the second", cone(0, 0.1, 1, 0.2, 0, 1), cone(0, 0, 1, 0.5, 0, 1), 0.5,
         unit_vector(0, 0, 1), 0, 1},
        {"flags: either approximate, both enclosing", cone(1, 0, 0, 0, 1, 1), cone(0, 1, 0, 0, 0, 0),
         0.7853981633974483, unit_vector(1, 1, 0), 1, 0},
        {"too wide: the sphere about the first axis", cone(1, 0, 0, 2.5), cone(-1, 0, 0.01, 2.5), cone_pi,
         unit_vector(1, 0, 0), 0, 0},
    };
    // Two cones that do not contain each other give half of the axis angle plus both cone angles.
    // In the too-wide case the axes are about 3.13 apart, so (3.13 + 2.5 + 2.5) / 2 is about 4.07,
    // more than pi, and the whole sphere is the answer. In the containment case the second axis is
    // tilted by about 0.1, and 0.1 + 0.2 stays below 0.5.
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        surf_normcone const u = normcone_union(c.a, c.b);
        EXPECT_DOUBLE_EQ(u.angle, c.angle);
        EXPECT_NEAR(u.axis.x(), c.axis.x(), 1e-15);
        EXPECT_NEAR(u.axis.y(), c.axis.y(), 1e-15);
        EXPECT_NEAR(u.axis.z(), c.axis.z(), 1e-15);
        EXPECT_EQ(u.approximate, c.first);
        EXPECT_EQ(u.enclosing, c.second);
    }
}

// Opposite axes have no plane of their own: the union turns about a direction across them
// and still holds both.
TEST_F(TreeBounds, ConeUnionOfOppositeAxesHoldsBoth) {
    // The last two pairs swap their angles, so the wider cone is once the second operand and once
    // the first.
    double const angles[][2] = {{0, 0}, {0.3, 0.3}, {0.2, 0.6}, {0.6, 0.2}};
    for (auto const &a : angles) {
        surf_normcone const x = cone(0, 0, 1, a[0]), y = cone(0, 0, -1, a[1]);
        surf_normcone const u = normcone_union(x, y);
        SCOPED_TRACE(a[0]);
        EXPECT_NEAR(u.axis.len(), 1.0, 1e-12);
        // For angles 0.3 and 0.3 the union opens to (3.1416 + 0.6) / 2, about 1.871, which is more
        // than a half space.
        EXPECT_NEAR(u.angle, (M_PI + a[0] + a[1]) / 2, 1e-12);
        // Each cone's far edge lies within the union.
        EXPECT_LE(acos(fmin(1.0, u.axis % x.axis)) + x.angle, u.angle + 1e-9);
        // The clamps keep rounding from pushing the argument of acos out of [-1, 1], where the
        // invalid operation would trap under this fixture.
        EXPECT_LE(acos(fmax(-1.0, fmin(1.0, u.axis % y.axis))) + y.angle, u.angle + 1e-9);
    }
}

TEST_F(TreeBounds, ConesOfEmptyNodesAndCurveTrees) {
    logging_off_scope quiet;
    // An inner node without subtrees.
    tree_branches bare(par_box(par_pos(0, 0), par_pos(1, 1)));
    // The const overload answers without storing anything. It has to be called before the other
    // one, because the next checks need the cache still empty.
    surf_normcone const none = static_cast<mesh_tree const &>(bare).cone();
    EXPECT_EQ(none.axis.x(), 1.0);
    EXPECT_EQ(none.angle, 0.0);
    EXPECT_EQ(bare.cached_cone(), nullptr);
    EXPECT_EQ(bare.cone().axis.x(), 1.0);
    EXPECT_NE(bare.cached_cone(), nullptr);

    // A curve tree's cone is of the tangents: along the chain, with or without curves.
    mesh_maker mk;
    std::vector<ELEM1D *> c = mk.chain(12);
    // One element gets a curve while the others stay straight pieces between their nodes, so both
    // sources of tangents feed the same cone.
    c[3]->set_equation(new straight(position(3, 0, 0), unit_vector(1, 0, 0)));
    par1_tree tree(interval(0, 12));
    tree.add(c.front(), c.back(), 12);
    surf_normcone const along = tree.branches()->cone();
    EXPECT_NEAR(along.axis.x(), 1.0, 1e-15);
    EXPECT_NEAR(along.angle, 0.0, 1e-15);
    // A bend opens the cone to the angle the tangents make.
    P1NODE *tip = mk.keep(new P1NODE(position(13, 1, 0), 13.0));
    // The last piece runs 1 along x and 1 along y, so its tangent is pi/4 away from the rest of
    // the chain. A cone about the bisector needs half of that, pi/8.
    ELEM1D *bend = mk.keep(new ELEM1D(c.back()->end(), tip, nullptr));
    par1_tree bent(interval(0, 13));
    for (ELEM1D *e : c)
        bent.add(e);
    bent.add(bend);
    EXPECT_NEAR(bent.branches()->cone().angle, M_PI / 8, 1e-12);
}

// The expected level is rebuilt from the leaf paths alone: 0 for an element with an open side, -1
// for one whose neighbours all share its leaf, otherwise the level of the split nearest the root
// that parts it from a neighbour.
TEST_F(TreeBounds, BoundaryLevelsFollowTheSplits) {
    logging_off_scope quiet;
    struct {
        int n, m;
    } const grids[] = {{1, 1}, {4, 4}, {6, 5}};
    for (auto const &gsize : grids) {
        SCOPED_TRACE(gsize.n * 100 + gsize.m);
        mesh_maker mk;
        std::vector<TRI3_ELEM *> g = mk.grid(gsize.n, gsize.m);
        par2_tree tree;
        for (TRI3_ELEM *e : g)
            tree.add(e);
        tree.mark_boundaries();
        std::map<ELEM *, std::string> const paths = leaf_paths(tree.branches());
        for (TRI3_ELEM *e : g) {
            // mark_boundaries must leave this mark clear on the elements it visited.
            EXPECT_EQ(e->marked(1), 0);
            int expected = -1;
            bool open = false;
            for (int i = 0; i < 3; ++i) {
                ELEM2D *n = e->index_element(i);
                if (n == nullptr) {
                    open = true;
                    continue;
                }
                std::string const &a = paths.at(e), &b = paths.at(n);
                // Neighbours in the same leaf are parted by no split, so the pair has no say in
                // the level.
                if (a == b)
                    continue;
                size_t common = 0;
                while (common < a.size() && common < b.size() && a[common] == b[common])
                    ++common;
                // For paths "LRL" and "LRR" the common part has length 2, and the split that parts
                // them is on level 3.
                int const level = (int)common + 1;  // the root's split is level 1
                // Lower numbers are nearer the root, and the lowest found over the three sides
                // wins.
                if (expected == -1 || level < expected)
                    expected = level;
            }
            // Applied after the loop so that an open side overrides any level found from the other
            // sides.
            if (open)
                expected = 0;
            EXPECT_EQ(tree.find_list(e)->level, expected) << paths.at(e);
        }
    }
}

// The shared edge crosses the root's split, which by itself would give level 1. Both triangles
// also have open sides, and these bring the level down to 0.
TEST_F(TreeBounds, TwoTrianglesInDifferentLeavesAreBothOnTheBoundary) {
    logging_off_scope quiet;
    mesh_maker mk;
    P2NODE *p = mk.node(0, 0), *q = mk.node(3, 0), *r = mk.node(1, 1), *s = mk.node(4, 1);
    TRI3_ELEM *a = mk.tri(p, q, r);  // u in [0, 3]: mostly left of 2
    TRI3_ELEM *b = mk.tri(q, s, r);  // u in [1, 4]: mostly right
    // Side 1 of the first runs from q to r, and side 2 of the second runs from r to q: the same
    // edge in opposite senses.
    mesh_maker::join(a, 1, b, 2);
    par2_tree tree(par_box(par_pos(0, 0), par_pos(4, 1)));
    tree.add(a);
    tree.add(b);
    // The domain is 4 wide in u and 1 high in v, so the first split is across u.
    ASSERT_EQ(tree.branches()->direction(), 0);
    ASSERT_NE(tree.branches()->left(), nullptr);
    ASSERT_NE(tree.branches()->right(), nullptr);
    tree.mark_boundaries();
    EXPECT_EQ(tree.find_list(a)->level, 0);
    EXPECT_EQ(tree.find_list(b)->level, 0);
    EXPECT_EQ(a->marked(~0), 0);
    EXPECT_EQ(b->marked(~0), 0);
}

TEST_F(TreeBounds, BoxesAndConesCacheAndCover) {
    logging_off_scope quiet;
    mesh_maker mk;
    std::vector<TRI3_ELEM *> g = mk.grid(5, 4);
    par2_tree tree;
    for (TRI3_ELEM *e : g)
        tree.add(e);
    box all;
    for (TRI3_ELEM *e : g)
        all |= e->bound();
    box const b = tree.bound();
    // Exact equality holds because both results are unions of the same element boxes, which pick
    // end points and do no arithmetic.
    EXPECT_EQ(b.x_range().start_pt(), all.x_range().start_pt());
    EXPECT_EQ(b.x_range().end_pt(), all.x_range().end_pt());
    EXPECT_EQ(b.y_range().end_pt(), all.y_range().end_pt());
    ASSERT_NE(tree.branches()->cached_box(), nullptr);

    // A region: at least the boxes of the elements over it, at most everything.
    par_box const region(par_pos(0.2, 0.2), par_pos(1.5, 0.8));
    box over;
    for (TRI3_ELEM *e : g)
        if (e->param_range() && region)
            over |= e->bound();
    // The answer may be larger than the boxes over the region, since whole nodes can contribute,
    // so it is bounded from both sides instead of compared for equality.
    box const part = tree.bound(region);
    EXPECT_TRUE(holds(part, over));
    EXPECT_TRUE(holds(b, part));
    EXPECT_TRUE(tree.bound(par_box(par_pos(10, 10), par_pos(11, 11))).empty());

    // A flat mesh: every cone is the plane's normal with angle 0.
    surf_normcone const c = tree.branches()->cone();
    EXPECT_NEAR(c.axis.z(), 1.0, 1e-15);
    EXPECT_NEAR(c.angle, 0.0, 1e-15);

    // A leaf's cached cone is answered as it stands, though the element has moved since.
    std::vector<std::pair<mesh_tree *, std::string>> nodes;
    walk(tree.branches(), "", nodes);
    mesh_tree *leaf = nullptr;
    for (auto const &n : nodes)
        if (n.first->list() != nullptr)
            leaf = n.first;
    ASSERT_NE(leaf, nullptr);
    // The leaf has a cone by now because asking the root for its cone filled the caches below it.
    surf_normcone const *cached = leaf->cached_cone();
    ASSERT_NE(cached, nullptr);
    TRI3_ELEM *moved = static_cast<TRI3_ELEM *>(leaf->list()->element);
    NODE *n0 = moved->index_node(0);
    position const old = n0->coords();
    // Lifting one corner to z = 5 tilts the triangle. A recomputed normal would no longer be (0,
    // 0, 1), so an unchanged answer shows that the cache was used.
    n0->set_coords(position(old.x(), old.y(), 5));
    surf_normcone const again = leaf->cone();
    EXPECT_EQ(leaf->cached_cone(), cached);
    EXPECT_EQ(again.axis.z(), cached->axis.z());
    EXPECT_EQ(again.angle, cached->angle);
    n0->set_coords(old);
}

TEST_F(TreeBounds, TransformsMoveTheCachesOnly) {
    logging_off_scope quiet;
    mesh_maker mk;
    std::vector<TRI3_ELEM *> g = mk.grid(4, 4);
    par2_tree tree;
    for (TRI3_ELEM *e : g)
        tree.add(e);
    // About x by a right angle: (x, y, z) -> (x, -z, y); then along x by 10.
    transf const t = rotate_transf(M_PI / 2, vector(1, 0, 0)) * translate_transf(vector(10, 0, 0));

    // No cache exists yet, so this transform has nothing to move and must not create any.
    tree *= t;
    std::vector<std::pair<mesh_tree *, std::string>> nodes;
    walk(tree.branches(), "", nodes);
    for (auto const &n : nodes) {
        EXPECT_EQ(n.first->cached_box(), nullptr);
        EXPECT_EQ(n.first->cached_cone(), nullptr);
    }
    // The box is now built from the elements, which the transform left in the plane z = 0.
    box const unmoved = tree.bound();
    EXPECT_EQ(unmoved.z_range().end_pt(), 0.0);

    tree.branches()->cone();
    // Both caches of the root are filled at this point. The box of 0 to 4 in x and y goes to x 10
    // to 14, y 0 and z 0 to 4, and the normal (0, 0, 1) turns to (0, -1, 0).
    tree *= t;
    box const *b = tree.branches()->cached_box();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->x_range().start_pt(), 10, 1e-12);
    EXPECT_NEAR(b->x_range().end_pt(), 14, 1e-12);
    EXPECT_NEAR(b->y_range().start_pt(), 0, 1e-12);
    EXPECT_NEAR(b->y_range().end_pt(), 0, 1e-12);
    EXPECT_NEAR(b->z_range().start_pt(), 0, 1e-12);
    EXPECT_NEAR(b->z_range().end_pt(), 4, 1e-12);
    surf_normcone const *c = tree.branches()->cached_cone();
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->axis.x(), 0, 1e-12);
    EXPECT_NEAR(c->axis.y(), -1, 1e-12);
    EXPECT_NEAR(c->axis.z(), 0, 1e-12);
    EXPECT_EQ(c->angle, 0.0);
}

TEST_F(TreeBounds, ClearingDropsTheCachesOnThePathOnly) {
    logging_off_scope quiet;
    mesh_maker mk;
    std::vector<TRI3_ELEM *> g = mk.grid(5, 5);
    par2_tree tree;
    for (TRI3_ELEM *e : g)
        tree.add(e);
    // Box and cone are both asked for first, so that an empty cache later can only come from the
    // clearing.
    tree.bound();
    tree.branches()->cone();
    std::vector<std::pair<mesh_tree *, std::string>> nodes;
    walk(tree.branches(), "", nodes);
    for (auto const &n : nodes)
        ASSERT_NE(n.first->cached_box(), nullptr);
    TRI3_ELEM *changed = g[17];
    std::string const path = leaf_paths(tree.branches()).at(changed);
    // A path of two steps or more leaves nodes both on and off it, so the test can tell them
    // apart.
    ASSERT_GE(path.size(), 2u);
    tree.branches()->clear_boxes(changed->param_range(), changed, tree.domain());
    int cleared = 0;
    for (auto const &n : nodes) {
        // A node is on the path when its own path is a prefix of the leaf's. For "LR" these are
        // "", "L" and "LR".
        bool const on_path = path.compare(0, n.second.size(), n.second) == 0;
        EXPECT_EQ(n.first->cached_box() == nullptr, on_path) << n.second;
        EXPECT_EQ(n.first->cached_cone() == nullptr, on_path) << n.second;
        cleared += on_path;
    }
    // One node for each step of the path, plus the root.
    EXPECT_EQ(cleared, (int)path.size() + 1);
}

}  // namespace
