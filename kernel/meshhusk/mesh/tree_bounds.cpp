// What a tree node answers for everything below it: the object box and the normal (or
// tangent) cone with their caches, the boundary levels of the entries, the clearing of caches
// along the path to a changed element, and the transform of the caches.

#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_tancone.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/mesh_tree.h"

namespace {

// The cones' own value of pi.
double const cone_pi = 3.1415926535898;

surf_normcone no_cone() { return surf_normcone(unit_vector(1, 0, 0), 0.0, surface_vardir_none, 0, 0); }

// An element of neither kind gives the empty box, which adds nothing to a union.
box element_box(ELEM const *e) {
    if (is_ELEM2D(e))
        return static_cast<ELEM2D const *>(e)->bound();
    if (is_ELEM1D(e))
        return static_cast<ELEM1D const *>(e)->bound();
    return box();
}

surf_normcone element_cone(ELEM const *e) {
    if (is_ELEM2D(e))
        return static_cast<ELEM2D const *>(e)->normal_cone(0);
    if (is_ELEM1D(e)) {
        ELEM1D const *c = static_cast<ELEM1D const *>(e);
        // A curve with its own equation is measured by its tangents over the equation's whole
        // range. One without it counts as straight: nodes at (0,0,0) and (0,3,0) give the axis
        // (0,1,0) with angle 0.
        if (curve const *eq = c->equation_ptr()) {
            curve_tancone const t = eq->tangent_cone(eq->param_range());
            return surf_normcone(t.axis, t.angle, surface_vardir_none, t.approx_flag, t.other_flag);
        }
        // A straight left to its composite curve runs from node to node.
        if (c->start() != nullptr && c->end() != nullptr)
            return surf_normcone(normalise(c->end()->coords() - c->start()->coords()), 0.0);
    }
    return no_cone();
}

}  // namespace

// Joins two cones, each an axis with a half angle, into one that spans both. A full cone wins at
// once, then a cone that already contains the other; otherwise a new axis is laid between the two.
surf_normcone normcone_union(surf_normcone const &a, surf_normcone const &b) {
    if (fabs(a.angle - cone_pi) < resnor)
        return a;
    if (fabs(b.angle - cone_pi) < resnor)
        return b;
    // Rounding can push the product of two unit vectors just past 1 in size, where acos gives no
    // number.
    double d = a.axis % b.axis;
    if (d > 1.0)
        d = 1.0;
    else if (d < -1.0)
        d = -1.0;
    double const theta = acos(d);
    // Cone b lies inside a when its far edge, theta plus its own angle, stays within a's angle:
    // 0.2 + 0.1 fits into 0.5. The result is then a unchanged, except that a b which is
    // approximate and not enclosing passes that uncertainty on.
    if (theta + b.angle <= a.angle) {
        surf_normcone r = a;
        if (b.approximate && !b.enclosing) {
            r.approximate = 1;
            r.enclosing = 0;
        }
        return r;
    }
    if (theta + a.angle <= b.angle) {
        surf_normcone r = b;
        if (a.approximate && !a.enclosing) {
            r.approximate = 1;
            r.enclosing = 0;
        }
        return r;
    }
    // With neither inside the other, one approximate cone makes the result approximate, and it is
    // enclosing only if both are.
    surf_normcone r = a;
    r.approximate = (a.approximate || b.approximate) ? 1 : 0;
    r.enclosing = (a.enclosing && b.enclosing) ? 1 : 0;
    // Half of the full spread. With theta 1.0, a.angle 0.1 and b.angle 0.3, measured from b's
    // axis, the cones reach from -0.3 to 1.1: h is 0.7 and the new axis lies t = 0.4 away from
    // b's.
    double const h = (theta + a.angle + b.angle) / 2;
    // Beyond pi the cone covers every direction, so its axis no longer matters and a's is kept.
    if (h > cone_pi) {
        r.angle = cone_pi;
        return r;
    }
    r.angle = h;
    double const t = h - b.angle;
    vector const n = b.axis * a.axis;
    if (n.len() >= resnor) {
        // b's axis turned by t towards a's.
        r.axis = normalise(cos(t) * b.axis + sin(t) * normalise(n * b.axis));
        return r;
    }
    // Opposite axes span no plane: turn b's axis by t towards a direction across them (turning
    // towards the null direction would leave b's axis, or none at all).
    vector across = a.axis * unit_vector(1, 0, 0);
    // An axis along x has no cross product with x; it then has one with y, so a direction across
    // is found either way.
    if (across.len() < resnor)
        across = a.axis * unit_vector(0, 1, 0);
    r.axis = normalise(cos(t) * b.axis + sin(t) * normalise(across));
    return r;
}

// ---- boxes

box tree_leaf::bound() const {
    // The cached box is returned without a look at the entries, so a change below has to drop the
    // cache first, as clear_boxes does. This const form computes without storing.
    if (box_cache != nullptr)
        return *box_cache;
    box b;
    for (tree_list *l = entries_; l; l = l->next)
        b |= element_box(l->element);
    return b;
}

// The cast picks the const overload; a plain call would come back here without end. The result is
// kept even for an empty leaf, so later calls cost nothing.
box tree_leaf::bound() {
    box const b = static_cast<tree_leaf const *>(this)->bound();
    if (box_cache == nullptr)
        box_cache = new box(b);
    return b;
}

// A leaf does not test its entries against the region but answers with its whole box, so a
// region's bound can be larger than the elements in it need.
box tree_leaf::bound(par_box const &, par_box const &) { return bound(); }

box tree_leaf::bound(par_box const &, par_box const &) const { return bound(); }

box tree_branches::bound() const {
    if (box_cache != nullptr)
        return *box_cache;
    // In a const method the child pointers still point to non-const nodes. The casts choose the
    // overload that leaves the children's caches alone.
    box b;
    if (left_ != nullptr)
        b |= static_cast<mesh_tree const *>(left_)->bound();
    if (right_ != nullptr)
        b |= static_cast<mesh_tree const *>(right_)->bound();
    return b;
}

box tree_branches::bound() {
    if (box_cache != nullptr)
        return *box_cache;
    box b;
    if (left_ != nullptr)
        b |= left_->bound();
    if (right_ != nullptr)
        b |= right_->bound();
    box_cache = new box(b);
    return b;
}

// A child outside the region is skipped, one wholly inside answers with its cacheable full box,
// and only one cut by the region's edge is searched further. For a region of 0 to 0.6, a child box
// of 0 to 0.5 is taken whole and one of 0.5 to 1 is descended into. The result depends on the
// region and is not cached.
box tree_branches::bound(par_box const &region, par_box const &node_box) {
    box b;
    if (left_ != nullptr) {
        par_box const E = left_box(node_box);
        if (E && region)
            b |= (region >> E) ? left_->bound() : left_->bound(region, E);
    }
    if (right_ != nullptr) {
        par_box const E = right_box(node_box);
        if (E && region)
            b |= (region >> E) ? right_->bound() : right_->bound(region, E);
    }
    return b;
}

box tree_branches::bound(par_box const &region, par_box const &node_box) const {
    box b;
    mesh_tree const *l = left_;
    mesh_tree const *r = right_;
    if (l != nullptr) {
        par_box const E = left_box(node_box);
        if (E && region)
            b |= (region >> E) ? l->bound() : l->bound(region, E);
    }
    if (r != nullptr) {
        par_box const E = right_box(node_box);
        if (E && region)
            b |= (region >> E) ? r->bound() : r->bound(region, E);
    }
    return b;
}

// ---- cones

surf_normcone tree_leaf::cone() const {
    if (cone_cache != nullptr)
        return *cone_cache;
    if (entries_ == nullptr)
        return no_cone();
    // Starts from the first entry instead of no_cone, whose x axis would otherwise spread the
    // result.
    surf_normcone c = element_cone(entries_->element);
    for (tree_list *l = entries_->next; l; l = l->next)
        c = normcone_union(c, element_cone(l->element));
    return c;
}

surf_normcone tree_leaf::cone() {
    surf_normcone const c = static_cast<tree_leaf const *>(this)->cone();
    if (cone_cache == nullptr)
        cone_cache = new surf_normcone(c);
    return c;
}

surf_normcone tree_branches::cone() const {
    if (cone_cache != nullptr)
        return *cone_cache;
    // A lone child passes its cone up unchanged, for the same reason that a leaf starts from its
    // first entry. The const pointers select the overload that stores nothing.
    mesh_tree const *l = left_;
    mesh_tree const *r = right_;
    if (l != nullptr && r != nullptr)
        return normcone_union(l->cone(), r->cone());
    if (l != nullptr)
        return l->cone();
    if (r != nullptr)
        return r->cone();
    return no_cone();
}

surf_normcone tree_branches::cone() {
    if (cone_cache != nullptr)
        return *cone_cache;
    surf_normcone c = no_cone();
    if (left_ != nullptr && right_ != nullptr)
        c = normcone_union(left_->cone(), right_->cone());
    else if (left_ != nullptr)
        c = left_->cone();
    else if (right_ != nullptr)
        c = right_->cone();
    cone_cache = new surf_normcone(c);
    return c;
}

// ---- boundary levels

void tree_branches::mark_boundaries(int level, int side) {
    // On entry every surface element below carries the mark given by side. The left half is
    // flipped to the opposite, so a neighbour with the other mark lies across this split. At the
    // root, with side 0, the left half becomes marked: its entries look for unmarked neighbours,
    // those on the right for marked ones, and both get level 1.
    if (left_ != nullptr) {
        left_->tickmark(side == 0);
        left_->search_mark(level, side == 0);
    }
    if (right_ != nullptr)
        right_->search_mark(level, side);
    // Both searches have to be done before this descent, which flips marks again and leaves the
    // left half unmarked. Each half is handed the mark it now carries.
    if (left_ != nullptr)
        left_->mark_boundaries(level + 1, side == 0);
    if (right_ != nullptr)
        right_->mark_boundaries(level + 1, side);
}

// Clears what the splits above have set, so the marks end clear and the next run can start from
// side 0.
void tree_leaf::mark_boundaries(int, int side) {
    if (side == 0)
        return;
    for (tree_list *l = entries_; l; l = l->next)
        if (is_ELEM2D(l->element))
            static_cast<ELEM2D *>(l->element)->set_unmark(1);
}

void tree_branches::search_mark(int level, int side) {
    if (left_ != nullptr)
        left_->search_mark(level, side);
    if (right_ != nullptr)
        right_->search_mark(level, side);
}

void tree_leaf::search_mark(int level, int side) {
    for (tree_list *l = entries_; l; l = l->next) {
        // Entries with a level are left alone. This also keeps out neighbours beyond an outer
        // split, whose marks mean nothing here: an entry touching one got its level at that split.
        if (l->level != -1 || !is_ELEM2D(l->element))
            continue;
        ELEM2D const *e = static_cast<ELEM2D const *>(l->element);
        int const sides = e->element_count();
        for (int i = 0; i < sides; ++i) {
            ELEM2D const *n = e->index_element(i);
            // Level 0 asks for a side without a neighbour; other levels ask for a neighbour whose
            // mark differs from side. One such side is enough.
            bool const hit = level == 0 ? n == nullptr
                                        : n != nullptr && (side != 0 ? n->marked(1) == 0 : n->marked(1) != 0);
            if (hit) {
                l->level = (int16_t)level;
                break;
            }
        }
    }
}

void tree_branches::tickmark(int set) {
    if (left_ != nullptr)
        left_->tickmark(set);
    if (right_ != nullptr)
        right_->tickmark(set);
}

void tree_leaf::tickmark(int set) {
    for (tree_list *l = entries_; l; l = l->next) {
        if (!is_ELEM2D(l->element))
            continue;
        ELEM2D *e = static_cast<ELEM2D *>(l->element);
        if (set)
            e->set_mark(1);
        else
            e->set_unmark(1);
    }
}

// ---- clearing along a path

void tree_branches::clear_boxes(par_box const &b, ELEM2D *e, par_box const &node_box) {
    // Caches go at each node on the way down, since each box and cone includes what lies below.
    // Only one child is followed, so b has to be the box that leads to the element's leaf;
    // subtrees off the path keep their caches.
    drop_caches();
    double const lo = low_of(b), hi = high_of(b);
    // A range that ends before the split goes left without asking goes_right: 0.1 to 0.4 with a
    // split at 0.5. The left child also takes over when there is no right one.
    if (hi < split_) {
        if (left_ != nullptr)
            left_->clear_boxes(b, e, left_box(node_box));
    } else if (goes_right(lo, hi) && right_ != nullptr) {
        right_->clear_boxes(b, e, right_box(node_box));
    } else if (left_ != nullptr) {
        left_->clear_boxes(b, e, left_box(node_box));
    }
}

void tree_branches::clear_boxes(interval const &range, ELEM1D *e, interval const &node_range) {
    drop_caches();
    double const lo = range.start_pt(), hi = range.end_pt();
    if (hi < split_) {
        if (left_ != nullptr)
            left_->clear_boxes(range, e, left_box(node_range));
    } else if (goes_right(lo, hi) && right_ != nullptr) {
        right_->clear_boxes(range, e, right_box(node_range));
    } else if (left_ != nullptr) {
        left_->clear_boxes(range, e, left_box(node_range));
    }
}

void tree_leaf::clear_boxes(par_box const &, ELEM2D *, par_box const &) { drop_caches(); }

void tree_leaf::clear_boxes(interval const &, ELEM1D *, interval const &) { drop_caches(); }

// ---- transforms

namespace {
// Caches are moved along instead of being dropped, which saves computing them again. For a cone
// only the axis turns; its angle and flags stay. An absent cache stays absent and is filled on
// demand.
void transform_caches(box *b, surf_normcone *c, transf const &t) {
    if (b != nullptr)
        *b *= t;
    if (c != nullptr)
        c->axis = c->axis * t;
}
}  // namespace

mesh_tree &tree_branches::operator*=(transf const &t) {
    transform_caches(box_cache, cone_cache, t);
    if (left_ != nullptr)
        *left_ *= t;
    if (right_ != nullptr)
        *right_ *= t;
    return *this;
}

// Only the caches change here; the elements themselves are not touched, so they have to be
// transformed separately for both to agree.
mesh_tree &tree_leaf::operator*=(transf const &t) {
    transform_caches(box_cache, cone_cache, t);
    return *this;
}
