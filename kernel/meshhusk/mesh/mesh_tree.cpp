/*
 * Builds, edits, searches and copies the binary trees that sort mesh elements by parameter value.
 * Inner nodes send an element to one side of a fixed split and widen that side's extent when the
 * element sticks out over the split; leaves keep the entries in linked chains. Node boxes are not
 * stored: the caller passes the box of the node it calls, and each level derives the child's box
 * from it on the way down. Removal reports emptiness upwards, and the parent then deletes the
 * emptied child.
 */
#include "kernel/meshhusk/mesh/mesh_tree.h"

#include <inttypes.h>

#include <memory>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/scan_list.h"

module_debug tree_module_header("tree");

namespace {

// Nesting of the inner nodes' adds: while one runs, a node it makes sits at this depth.
int add_depth = 0;

// Counts in the constructor and destructor, so the depth is also restored when an early return or
// an exception leaves an add.
struct add_depth_scope {
    add_depth_scope() { ++add_depth; }
    ~add_depth_scope() { --add_depth; }
    add_depth_scope(add_depth_scope const &) = delete;
    add_depth_scope &operator=(add_depth_scope const &) = delete;
};

// A new inner node over b would have two halves of non-zero width.
bool can_halve(par_box const &b) {
    // Picks the side by the same rule as the tree_branches constructor, v on a tie; the two must
    // agree, or the test would be made on a side that is not split. The middle fails to lie
    // strictly inside when the side is a single point or its ends are neighbouring doubles.
    interval const u = b.u_range(), v = b.v_range();
    interval const &r = v.length() >= u.length() ? v : u;
    double const m = r.mid_pt();
    return r.start_pt() < m && m < r.end_pt();
}

bool can_halve(interval const &i) {
    double const m = i.mid_pt();
    return i.start_pt() < m && m < i.end_pt();
}

// The add of the topmost inner node runs at depth 1. At depth 63 a full leaf can still become an
// inner node; at 64 it stays a leaf and grows.
bool may_split_below(bool halvable) { return halvable && add_depth < tree_depth_limit; }

// Inner nodes return a null list, so a node with entries is surely a leaf. A leaf without entries
// answers false.
bool is_leaf(mesh_tree const *t) { return t != nullptr && t->list() != nullptr; }

// A neighbour of another class ends the curve's chain just as a missing one does.
ELEM1D *next_curve_element(ELEM1D const *e) {
    ELEM *n = e->next();
    return is_ELEM1D(n) ? static_cast<ELEM1D *>(n) : nullptr;
}

ELEM1D *previous_curve_element(ELEM1D const *e) {
    ELEM *n = e->previous();
    return is_ELEM1D(n) ? static_cast<ELEM1D *>(n) : nullptr;
}

// Deletes a subtree that reported itself empty.
void drop_if_empty(int empty, mesh_tree *t, void (mesh_tree::*clear)(mesh_tree *), mesh_tree *owner) {
    if (empty) {
        // The owner's link is cleared right after the delete, so that neither a later search nor
        // the owner's destructor meets the dead node.
        delete t;
        (owner->*clear)(nullptr);
    }
}

}  // namespace

// ---- tree_list

free_list_desc &tree_list::free_list() {
    // Built on first use, so a tree entry can be allocated during static initialisation whatever
    // the order of the source files.
    static free_list_desc list("tree_entry", (int)sizeof(tree_list));
    return list;
}

namespace {
struct tree_entry_list_at_load {
    tree_entry_list_at_load() { tree_list::free_list(); }
} tree_entry_list_made;
}  // namespace

// The size is ignored because the free list deals in blocks of sizeof(tree_list); a larger derived
// class could not use this operator.
void *tree_list::operator new(size_t) { return free_list().allocate(); }
void tree_list::operator delete(void *p) { free_list().discard(p); }

tree_list::tree_list(tree_list *n, ELEM *e, int l) : next(n), element(e), level((int16_t)l) {}

tree_list::~tree_list() {
    // The rest of the chain, one by one: a long chain must not recurse.
    tree_list *rest = next;
    next = nullptr;
    while (rest != nullptr) {
        tree_list *after = rest->next;
        // Cutting the entry loose first leaves its own destructor nothing to walk, so the nesting
        // stays at one level however long the chain is.
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
}

// ---- mesh_tree

mesh_tree::mesh_tree() : cone_cache(nullptr), box_cache(nullptr), marks(0) {}

mesh_tree::~mesh_tree() { drop_caches(); }

void mesh_tree::drop_caches() {
    delete cone_cache;
    cone_cache = nullptr;
    delete box_cache;
    box_cache = nullptr;
}

// Goes down greedily: at each inner node it takes the child whose box middle is closer, left on a
// tie, and does not come back to the other. With one child missing there is nothing to compare and
// the other is taken. A tree without entries ends in null. Although the method is const, the
// children are reached through non-const pointers, so bound() fills their caches.
tree_leaf const *mesh_tree::find_close_leaf(position const &p) const {
    mesh_tree const *n = this;
    while (n != nullptr && n->list() == nullptr) {
        mesh_tree *l = n->left();
        mesh_tree *r = n->right();
        if (l == nullptr || r == nullptr) {
            n = l ? l : r;
            continue;
        }
        double const dl = (p - l->bound().mid()).len_sq();
        double const dr = (p - r->bound().mid()).len_sq();
        n = dl <= dr ? l : r;
    }
    return static_cast<tree_leaf const *>(n);
}

// ---- tree_branches

tree_branches::tree_branches(par_box const &b)
    : direction_(0), split_(0), right_low_(0), left_high_(0), left_(nullptr), right_(nullptr) {
    interval const u = b.u_range(), v = b.v_range();
    if (v.length() >= u.length()) {
        direction_ = 1;
        split_ = v.mid_pt();
    } else {
        split_ = u.mid_pt();
    }
    // Both extents start at the split and adds only move them outwards, which keeps right_low_ <=
    // split_ <= left_high_. Removal does not pull them back, so they may be wider than the
    // elements left but not narrower.
    right_low_ = left_high_ = split_;
}

// Members are initialised in the order of their declaration, so split_ must stay declared ahead of
// right_low_ and left_high_, which are set from it.
tree_branches::tree_branches(interval const &i)
    : direction_(0), split_(i.mid_pt()), right_low_(split_), left_high_(split_), left_(nullptr),
      right_(nullptr) {}

tree_branches::tree_branches(tree_branches const *other)
    : direction_(other->direction_), split_(other->split_), right_low_(other->right_low_),
      left_high_(other->left_high_), left_(nullptr), right_(nullptr) {}

tree_branches::~tree_branches() {
    delete left_;
    delete right_;
}

// An element across the split goes to the side holding its larger part, and left when the parts
// are equal. With the split at 5, [4, 8] goes right as 1 < 3, while [3, 6] and [4, 6] go left.
bool tree_branches::goes_right(double lo, double hi) const {
    return hi >= split_ && (lo >= split_ || split_ - lo < hi - split_);
}

double tree_branches::low_of(par_box const &b) const {
    return direction_ == 0 ? b.u_range().start_pt() : b.v_range().start_pt();
}

double tree_branches::high_of(par_box const &b) const {
    return direction_ == 0 ? b.u_range().end_pt() : b.v_range().end_pt();
}

namespace {
// b with its upper (upper true) or lower end in direction d replaced by x.
par_box with_end(par_box const &b, int d, bool upper, double x) {
    par_pos lo = b.low(), hi = b.high();
    // The reference picks one of four coordinates of the local copies, so the caller's box stays
    // unchanged.
    double &end = d == 0 ? (upper ? hi.u : lo.u) : (upper ? hi.v : lo.v);
    end = x;
    return par_box(lo, hi);
}
}  // namespace

// Extent boxes may overlap where nominal boxes only touch. Over u from 0 to 10 with the split at
// 5, left_high_ 6 and right_low_ 4, the extent boxes are [0, 6] and [4, 10], the nominal ones [0,
// 5] and [5, 10].
par_box tree_branches::left_box(par_box const &b) const { return with_end(b, direction_, true, left_high_); }
par_box tree_branches::right_box(par_box const &b) const { return with_end(b, direction_, false, right_low_); }
par_box tree_branches::left_nominal_box(par_box const &b) const { return with_end(b, direction_, true, split_); }
par_box tree_branches::right_nominal_box(par_box const &b) const {
    return with_end(b, direction_, false, split_);
}
interval tree_branches::left_box(interval const &i) const { return interval(i.start_pt(), left_high_); }
interval tree_branches::right_box(interval const &i) const { return interval(right_low_, i.end_pt()); }
interval tree_branches::left_nominal_box(interval const &i) const { return interval(i.start_pt(), split_); }
interval tree_branches::right_nominal_box(interval const &i) const { return interval(split_, i.end_pt()); }

void tree_branches::add(par_box const &b, ELEM2D *e, par_box const &node_box, int level) {
    add_depth_scope depth;
    if (tree_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr) {
        obri_fprintf(debug_file_ptr, "Adding element %" PRId64 " at level %d\n", (int64_t)(intptr_t)e, level);
        if (!(b && node_box))
            obri_fprintf(debug_file_ptr, "Box error\n");
    }
    double const lo = low_of(b), hi = high_of(b);
    bool const right = goes_right(lo, hi);
    // The chosen side's extent grows before the descent, since searches go by the extents and
    // would otherwise miss the part of the element beyond the split.
    if (right) {
        if (lo < right_low_)
            right_low_ = lo;
    } else if (hi > left_high_) {
        left_high_ = hi;
    }
    // A reference to the member itself, so that replacing the child below relinks the tree.
    mesh_tree *&child = right ? right_ : left_;
    par_box const nominal = right ? right_nominal_box(node_box) : left_nominal_box(node_box);
    if (child == nullptr) {
        // A full leaf is turned into an inner node when an eleventh element comes: its ten entries
        // are spread over the new node, and the newcomer follows in the add at the end.
        child = new tree_leaf;
    } else if (is_leaf(child) && child->count() == tree_leaf_capacity && may_split_below(can_halve(nominal))) {
        // The chain is taken over before the leaf is deleted, as the leaf's destructor would free
        // it. The adds below make new entries, and the old ones go when chain leaves its scope.
        std::unique_ptr<tree_list> chain(child->list());
        static_cast<tree_leaf *>(child)->set_list(nullptr);
        delete child;
        // Cleared before the allocation, so that a throwing new does not leave the tree with a
        // pointer to the deleted leaf.
        child = nullptr;
        child = new tree_branches(nominal);
        for (tree_list *l = chain.get(); l; l = l->next) {
            ELEM2D *moved = static_cast<ELEM2D *>(l->element);
            child->add(moved->param_range(), moved, nominal, level);
        }
    }
    child->add(b, e, nominal, level);
}

// Works like the add of a box, but measures the range directly, as a curve's tree has a single
// direction.
void tree_branches::add(interval const &range, ELEM1D *e, interval const &node_range) {
    add_depth_scope depth;
    double const lo = range.start_pt(), hi = range.end_pt();
    bool const right = goes_right(lo, hi);
    if (right) {
        if (lo < right_low_)
            right_low_ = lo;
    } else if (hi > left_high_) {
        left_high_ = hi;
    }
    mesh_tree *&child = right ? right_ : left_;
    interval const nominal = right ? right_nominal_box(node_range) : left_nominal_box(node_range);
    if (child == nullptr) {
        child = new tree_leaf;
    } else if (is_leaf(child) && child->count() == tree_leaf_capacity && may_split_below(can_halve(nominal))) {
        // Ownership moves from leaf to chain in the same order as for boxes: take the entries,
        // empty the leaf, delete it.
        std::unique_ptr<tree_list> chain(child->list());
        static_cast<tree_leaf *>(child)->set_list(nullptr);
        delete child;
        child = nullptr;
        child = new tree_branches(nominal);
        for (tree_list *l = chain.get(); l; l = l->next) {
            ELEM1D *moved = static_cast<ELEM1D *>(l->element);
            child->add(moved->param_range(), moved, nominal);
        }
    }
    child->add(range, e, nominal);
}

// Cuts a run of n elements in two at the split and hands each part down whole, without routing the
// elements one by one. The run must be linked from first to last with rising parameters, since
// only the element at the cut is compared with the split from both sides.
void tree_branches::add(ELEM1D *first, ELEM1D *last, interval const &node_range, int n) {
    add_depth_scope depth;
    if (first == nullptr || n <= 0)
        return;
    // The element holding the split, counted from 1.
    ELEM1D *q = first;
    int k = 1;
    // Stops at the first element that reaches the split, or at the end of the run; k is then its
    // position. For [0, 2], [2, 4], [4, 6], [6, 8], [8, 10] and the split at 5, that is [4, 6]
    // with k = 3.
    while (q != last && k < n && q->param_range().end_pt() < split_) {
        ELEM1D *after = next_curve_element(q);
        if (after == nullptr)
            break;
        q = after;
        ++k;
    }
    ELEM1D *left_last = nullptr;
    ELEM1D *right_first = nullptr;
    interval const qr = q->param_range();
    if (qr.end_pt() < split_) {
        // The whole run ends below the split.
        left_last = q;
        // Counting the whole run as left leaves n - k at zero, so the right side gets nothing.
        k = n;
    } else if (split_ - qr.start_pt() >= qr.end_pt() - split_) {
        // The element at the cut goes left when at least half of it lies there, matching
        // goes_right. In the run above the halves are equal, so left_high_ becomes 6 and the parts
        // have 3 and 2 elements. No other element of the run crosses the split, so no other can
        // widen an extent.
        if (qr.end_pt() > left_high_)
            left_high_ = qr.end_pt();
        left_last = q;
        right_first = q == last ? nullptr : next_curve_element(q);
    } else {
        if (qr.start_pt() < right_low_)
            right_low_ = qr.start_pt();
        right_first = q;
        left_last = q == first ? nullptr : previous_curve_element(q);
        // The element at the cut goes right, so the left part is one shorter. Were the third
        // element [4, 7], right_low_ would become 4 and the parts would have 2 and 3 elements.
        --k;
    }
    interval const left_range = left_nominal_box(node_range);
    interval const right_range = right_nominal_box(node_range);
    if (k > 0 && left_last != nullptr) {
        if (left_ == nullptr) {
            // The size of the part is known beforehand, so a long one gets an inner node at once
            // instead of filling a leaf and splitting it. An existing child is kept, whatever its
            // kind.
            if (k <= tree_leaf_capacity || !may_split_below(can_halve(left_range)))
                left_ = new tree_leaf;
            else
                left_ = new tree_branches(left_range);
        }
        left_->add(first, left_last, left_range, k);
    }
    if (n - k > 0 && right_first != nullptr) {
        if (right_ == nullptr) {
            if (n - k <= tree_leaf_capacity || !may_split_below(can_halve(right_range)))
                right_ = new tree_leaf;
            else
                right_ = new tree_branches(right_range);
        }
        right_->add(right_first, last, right_range, n - k);
    }
}

int tree_branches::remove(par_box const &b, ELEM2D *e, par_box const &node_box, int *found) {
    if (found != nullptr)
        *found = 1;
    double const lo = low_of(b), hi = high_of(b);
    // Elements on the right start at right_low_ or later, so a box ending before it can only be on
    // the left; the next test is the mirror image. With right_low_ 4 and left_high_ 6, [1, 3] is
    // surely left, [7, 8] surely right, and [4.5, 5.5] may be on either side.
    if (hi < right_low_ && left_ != nullptr) {
        drop_if_empty(left_->remove(b, e, left_box(node_box), nullptr), left_, &mesh_tree::set_left, this);
    } else if (lo > left_high_ && right_ != nullptr) {
        drop_if_empty(right_->remove(b, e, right_box(node_box), nullptr), right_, &mesh_tree::set_right, this);
    } else {
        int here = 0;
        // The element that set right_low_ starts exactly there, and a strict comparison without
        // the tolerance would shut it out.
        if (lo > right_low_ - resmch && right_ != nullptr)
            drop_if_empty(right_->remove(b, e, right_box(node_box), &here), right_, &mesh_tree::set_right, this);
        if (!here && hi < left_high_ + resmch && left_ != nullptr)
            drop_if_empty(left_->remove(b, e, left_box(node_box), &here), left_, &mesh_tree::set_left, this);
        if (found != nullptr)
            *found = here;
    }
    // Reporting an empty node lets the parent drop it too, so one removal can clear a whole path
    // of inner nodes.
    return left_ == nullptr && right_ == nullptr;
}

int tree_branches::remove(interval const &range, ELEM1D *e, interval const &node_range) {
    double const lo = range.start_pt(), hi = range.end_pt();
    // Repeats the choice made when the element was added and follows that side alone, so range
    // must be the one e was added with. This works because split_ does not change after
    // construction.
    if (hi < split_) {
        if (left_ != nullptr)
            drop_if_empty(left_->remove(range, e, left_box(node_range)), left_, &mesh_tree::set_left, this);
    } else if (goes_right(lo, hi) && right_ != nullptr) {
        drop_if_empty(right_->remove(range, e, right_box(node_range)), right_, &mesh_tree::set_right, this);
    } else if (left_ != nullptr) {
        drop_if_empty(left_->remove(range, e, left_box(node_range)), left_, &mesh_tree::set_left, this);
    }
    return left_ == nullptr && right_ == nullptr;
}

// Gathers elements near p, not just those that hold it: a leaf entry qualifies when its parameter
// box overlaps what is left of search. The search box should hold p at the start; an element box
// holding p then overlaps every narrowed search box too and is not lost.
tree_list *tree_branches::find_candidates(mesh_tree const *node, par_pos const &p, par_box const &node_box,
                                          par_box search) {
    if (node == nullptr)
        return nullptr;
    if (is_leaf(node)) {
        tree_list *result = nullptr;
        for (tree_list *l = node->list(); l; l = l->next) {
            if (!is_ELEM2D(l->element))
                continue;
            if (static_cast<ELEM2D *>(l->element)->param_range() && search)
                result = new tree_list(result, l->element, -1);
        }
        return result;
    }
    tree_branches const *b = static_cast<tree_branches const *>(node);
    par_box const L = b->left_box(node_box), R = b->right_box(node_box);
    bool const in_left = L >> p, in_right = R >> p;
    // Where the extents overlap, both cuts apply before either child is searched. With extents [0,
    // 6] and [4, 10] and p at 5, both children are searched with [4, 6].
    if (in_left)
        search &= L;
    if (in_right)
        search &= R;
    tree_list *result = nullptr;
    tree_list **tail = &result;
    if (in_left && b->left_ != nullptr) {
        *tail = find_candidates(b->left_, p, L, search);
        // Moves to the end of the left candidates, so that the right ones are appended and not
        // written over them.
        while (*tail)
            tail = &(*tail)->next;
    }
    if (in_right && b->right_ != nullptr)
        *tail = find_candidates(b->right_, p, R, search);
    return result;
}

// Returns the entry inside the leaf, not a copy as find_candidates does, so it still belongs to
// the tree and the caller must not delete it. The box only steers the descent; the match is by
// element pointer. When both sides are possible, a miss on the right leads on to the left.
tree_list *tree_branches::find_list(mesh_tree const *node, ELEM2D const *e, par_box const &e_box,
                                    par_box const &node_box) {
    if (node == nullptr)
        return nullptr;
    if (is_leaf(node)) {
        for (tree_list *l = node->list(); l; l = l->next)
            if (l->element == e)
                return l;
        return nullptr;
    }
    tree_branches const *b = static_cast<tree_branches const *>(node);
    double const lo = b->low_of(e_box), hi = b->high_of(e_box);
    if (hi < b->right_low_ && b->left_ != nullptr)
        return find_list(b->left_, e, e_box, b->left_box(node_box));
    if (lo > b->left_high_ && b->right_ != nullptr)
        return find_list(b->right_, e, e_box, b->right_box(node_box));
    if (lo > b->right_low_ - resmch && b->right_ != nullptr)
        if (tree_list *l = find_list(b->right_, e, e_box, b->right_box(node_box)))
            return l;
    if (hi < b->left_high_ + resmch && b->left_ != nullptr)
        return find_list(b->left_, e, e_box, b->left_box(node_box));
    return nullptr;
}

// The left side has precedence where the extents overlap, and a miss there still leaves the right
// to be tried. After [4, 6] went left of a split at 5, t = 5.5 lies in both extents and is found
// on the left.
ELEM1D *tree_branches::find_element(double const &t, interval const &node_range) const {
    ELEM1D *found = nullptr;
    if (left_ != nullptr) {
        interval const L = left_box(node_range);
        if (L >> t)
            found = left_->find_element(t, L);
    }
    if (found == nullptr && right_ != nullptr) {
        interval const R = right_box(node_range);
        if (R >> t)
            found = right_->find_element(t, R);
    }
    return found;
}

mesh_tree *tree_branches::copy(scan_list *target, scan_list &source) const {
    // The holder owns the new node and the subtree already attached to it, so both are freed if
    // copying the other side throws.
    std::unique_ptr<tree_branches> c(new tree_branches(this));
    if (left_ != nullptr)
        c->left_ = left_->copy(target, source);
    if (right_ != nullptr)
        c->right_ = right_->copy(target, source);
    return c.release();
}

void tree_branches::count_stuff(int depth) const {
    tree_statistics &s = tree_counters();
    ++s.branches;
    s.bytes += (int)sizeof(tree_branches);
    if (box_cache != nullptr)
        s.bytes += (int)sizeof(box);
    if (cone_cache != nullptr)
        s.bytes += (int)sizeof(surf_normcone);
    // The depth of the starting node is given by the caller; starting at 0, an inner node over two
    // leaves yields two levels.
    if (s.levels < depth + 1)
        s.levels = depth + 1;
    if (left_ != nullptr)
        left_->count_stuff(depth + 1);
    if (right_ != nullptr)
        right_->count_stuff(depth + 1);
}

// ---- tree_leaf

tree_leaf::tree_leaf(int count) : entries_(nullptr), count_(count) {}

tree_leaf::~tree_leaf() { delete entries_; }

void tree_leaf::add(par_box const &, ELEM2D *e, par_box const &, int level) {
    // New entries go to the head, so a leaf is walked from newest to oldest. This decides which
    // element find_element returns at a shared parameter.
    entries_ = new tree_list(entries_, e, level);
    ++count_;
}

void tree_leaf::add(interval const &, ELEM1D *e, interval const &) {
    entries_ = new tree_list(entries_, e, -1);
    ++count_;
}

void tree_leaf::add(ELEM1D *first, ELEM1D *last, interval const &, int n) {
    // Bounded by n as well, should last not lie on the chain.
    int made = 0;
    for (ELEM1D *e = first; e != nullptr; e = next_curve_element(e)) {
        entries_ = new tree_list(entries_, e, -1);
        ++count_;
        ++made;
        // An n of zero or less sets no bound, and the walk then ends at last or at the end of the
        // chain. On a closed curve a positive n also keeps it from going round again.
        if (e == last || (n > 0 && made >= n))
            break;
    }
}

namespace {
// Unlinks and deletes the first entry of e; 1 when one was found.
int unlink_entry(tree_list *&head, ELEM const *e) {
    // Walking by links rather than entries treats the head like the others. An element entered
    // twice keeps its second entry.
    for (tree_list **link = &head; *link; link = &(*link)->next) {
        if ((*link)->element == e) {
            tree_list *gone = *link;
            *link = gone->next;
            // The entry's destructor deletes everything after it, so the link must be cleared or
            // the rest of the leaf would go too.
            gone->next = nullptr;
            delete gone;
            return 1;
        }
    }
    return 0;
}
}  // namespace

int tree_leaf::remove(par_box const &, ELEM2D *e, par_box const &, int *found) {
    if (found != nullptr)
        *found = 0;
    // A leaf that was already empty reports so as well, and the parent deletes it.
    if (entries_ == nullptr)
        return 1;
    if (unlink_entry(entries_, e)) {
        --count_;
        if (found != nullptr)
            *found = 1;
    }
    return entries_ == nullptr;
}

int tree_leaf::remove(interval const &, ELEM1D *e, interval const &) {
    if (entries_ == nullptr)
        return 1;
    if (unlink_entry(entries_, e))
        --count_;
    return entries_ == nullptr;
}

// Returns the first entry whose range holds t, ends included. With [0, 2] and then [2, 4] added to
// a leaf, t = 2 gives [2, 4], the newer entry.
ELEM1D *tree_leaf::find_element(double const &t, interval const &) const {
    for (tree_list *l = entries_; l; l = l->next) {
        if (l->element == nullptr || !is_ELEM1D(l->element))
            return nullptr;
        ELEM1D *e = static_cast<ELEM1D *>(l->element);
        interval const r = e->param_range();
        ELEM1D *after = next_curve_element(e);
        ELEM1D *before = previous_curve_element(e);
        // Only open ends and breaks of the chain are widened: a shared node belongs to
        // whichever element comes first.
        double const high_tol = (after == nullptr || e->end() != after->start()) ? resnor : 0.0;
        double const low_tol = (before == nullptr || e->start() != before->end()) ? resnor : 0.0;
        if (r.start_pt() - low_tol <= t && t <= r.end_pt() + high_tol)
            return e;
        if (tree_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr) {
            obri_fprintf(debug_file_ptr, "Par %lf not in range ", t);
            r.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
            obri_fflush(debug_file_ptr);
        }
    }
    return nullptr;
}

mesh_tree *tree_leaf::copy(scan_list *target, scan_list &source) const {
    // The count is taken over as it stands and not built up while copying, so it must already
    // match the chain.
    std::unique_ptr<tree_leaf> c(new tree_leaf(count_));
    c->marks = marks;
    // Appending at the tail keeps the order of the entries, so the copy resolves a shared
    // parameter to the matching element.
    tree_list **tail = &c->entries_;
    for (tree_list *l = entries_; l; l = l->next) {
        ELEM *e = l->element;
        // The element's number in source is looked up again in target, so both scan lists must
        // number corresponding elements alike.
        if (target != nullptr)
            e = target->index_element(source.lookup_element(e));
        *tail = new tree_list(nullptr, e, l->level);
        tail = &(*tail)->next;
    }
    return c.release();
}

void tree_leaf::count_stuff(int depth) const {
    tree_statistics &s = tree_counters();
    ++s.leaves;
    s.bytes += (int)sizeof(tree_leaf);
    for (tree_list *l = entries_; l; l = l->next) {
        s.bytes += (int)sizeof(tree_list);
        ++s.entries;
    }
    if (s.levels < depth + 1)
        s.levels = depth + 1;
}

// One set of counters serves all trees. The count_stuff methods only add to it or raise the level,
// so the figures of successive walks run together unless the caller clears them in between.
tree_statistics &tree_counters() {
    static tree_statistics counters = {0, 0, 0, 0, 0};
    return counters;
}
