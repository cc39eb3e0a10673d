/*
 * Keeps the elements of a mesh findable by their place in parameter space, for surfaces and
 * composite curves alike. Both trees manage only the domain and the root here and leave the
 * descent to the tree nodes. The first add makes the root, and a removal that reports it empty
 * deletes it. Searches by parameter pass the domain down as the root's own box, so it has to match
 * what the tree was filled with. Counting goes through one shared record that byte_count and debug
 * clear before each run.
 */
#include "kernel/meshhusk/mesh/par_tree.h"

#include <memory>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"

namespace {

// The record outlives the call, so stale totals would add up without this reset. The start value
// goes into its last field, which makes the size of the tree object part of the sum.
void clear_counters(int start) {
    tree_statistics &s = tree_counters();
    s = tree_statistics{0, 0, 0, 0, start};
}

void write_counters(char const *branches_label, FILE *fp) {
    tree_statistics const &s = tree_counters();
    debug_int(branches_label, s.branches, fp);
    debug_int("leaves", s.leaves, fp);
    debug_int("entries", s.entries, fp);
    debug_int("levels", s.levels, fp);
    debug_int("bytes", s.bytes, fp);
}

}  // namespace

// ---- par2_tree

par2_tree::par2_tree(par_box const &domain, tree_branches *root) : domain_(domain), root_(root) {}

par2_tree::~par2_tree() { delete root_; }

int par2_tree::add(ELEM2D *e) {
    par_box const b = e->param_range();
    // The domain has to hold the box before the descent starts. With a domain of 0 to 1 in u, an
    // element from 0.8 to 1.2 makes it 0 to 1.2; remove does not shrink it again.
    if (!(domain_ >> b))
        domain_ |= b;
    if (root_ == nullptr)
        root_ = new tree_branches(domain_);
    // Level -1 means that no boundary level is known yet; search_mark looks only at such entries.
    root_->add(b, e, domain_, -1);
    return 1;
}

void par2_tree::remove(ELEM2D *e) {
    // Gathered before the removal. A neighbour met on two sides is listed once, and a side without
    // one is skipped.
    ENTITY_LIST neighbours;
    int const sides = e->element_count();
    for (int i = 0; i < sides; ++i)
        if (ELEM2D *n = e->index_element(i))
            neighbours.add(n);
    // A true result means that nothing is left below the root. Once it is gone, find_list gives
    // null for each neighbour and the loop below changes nothing.
    if (root_ != nullptr && root_->remove(e->param_range(), e, domain_, nullptr)) {
        delete root_;
        root_ = nullptr;
    }
    // The neighbours now border the gap the element leaves.
    neighbours.init();
    // An entry that already got level 2, say, would be passed over by a later mark_boundaries, so
    // its new border has to be recorded here.
    for (ENTITY *n = neighbours.next(); n; n = neighbours.next())
        if (tree_list *l = find_list(static_cast<ELEM2D *>(n)))
            l->level = 0;
}

void par2_tree::mark_boundaries() {
    if (root_ == nullptr)
        return;
    // Missing neighbours give level 0 first, then the splits count from 1 downwards. An entry
    // keeps the first level it gets, so this order lets the outermost border win.
    root_->search_mark(0, 0);
    root_->mark_boundaries(1, 0);
}

tree_leaf const *par2_tree::find_close_leaf(position const &p) const {
    return root_ ? root_->find_close_leaf(p) : nullptr;
}

tree_list *par2_tree::find_candidates(par_pos const &p) const {
    return root_ ? root_->find_candidates(p, domain_, domain_) : nullptr;
}

tree_list *par2_tree::find_list(ELEM2D *e) {
    return root_ ? root_->find_list(e, e->param_range(), domain_) : nullptr;
}

box par2_tree::bound(par_box const &region) {
    if (root_ == nullptr)
        return box();
    if (is_null_ref(region))
        return root_->bound();
    return root_->bound(region, domain_);
}

par2_tree &par2_tree::operator*=(transf const &t) {
    if (root_ != nullptr)
        *root_ *= t;
    return *this;
}

par2_tree *par2_tree::copy(scan_list *target, scan_list &source) const {
    // Holds the copied root until the new tree has taken it over: if that allocation throws, the
    // copy is still deleted. Releasing it afterwards prevents a second delete.
    std::unique_ptr<mesh_tree> root(root_ ? root_->copy(target, source) : nullptr);
    par2_tree *c = new par2_tree(domain_, static_cast<tree_branches *>(root.get()));
    root.release();
    return c;
}

int par2_tree::byte_count() {
    clear_counters((int)sizeof(par2_tree));
    if (root_ != nullptr)
        root_->count_stuff(0);
    return tree_counters().bytes;
}

void par2_tree::debug(FILE *fp) const {
    clear_counters((int)sizeof(par2_tree));
    if (root_ != nullptr)
        root_->count_stuff(0);
    write_counters("r2 branches", fp);
}

// ---- par1_tree

par1_tree::par1_tree(interval const &domain, tree_branches *root) : domain_(domain), root_(root) {}

par1_tree::~par1_tree() { delete root_; }

int par1_tree::add(ELEM1D *e) {
    interval const r = e->param_range();
    if (!(domain_ >> r))
        domain_ |= r;
    if (root_ == nullptr)
        root_ = new tree_branches(domain_);
    root_->add(r, e, domain_);
    return 1;
}

int par1_tree::add(ELEM1D *first, ELEM1D *last, int n) {
    // Unlike the single add, nothing here widens the domain: the root starts from whatever the
    // constructor or earlier adds have set.
    if (root_ == nullptr)
        root_ = new tree_branches(domain_);
    root_->add(first, last, domain_, n);
    return 1;
}

void par1_tree::remove(ELEM1D *e) {
    if (root_ != nullptr && root_->remove(e->param_range(), e, domain_)) {
        delete root_;
        root_ = nullptr;
    }
}

ELEM1D *par1_tree::find_element(double const &t) const { return root_ ? root_->find_element(t, domain_) : nullptr; }

tree_leaf const *par1_tree::find_close_leaf(position const &p) const {
    return root_ ? root_->find_close_leaf(p) : nullptr;
}

par1_tree &par1_tree::operator*=(transf const &t) {
    if (root_ != nullptr)
        *root_ *= t;
    return *this;
}

par1_tree *par1_tree::copy(scan_list *target, scan_list &source) const {
    std::unique_ptr<mesh_tree> root(root_ ? root_->copy(target, source) : nullptr);
    par1_tree *c = new par1_tree(domain_, static_cast<tree_branches *>(root.get()));
    root.release();
    return c;
}

int par1_tree::byte_count() {
    clear_counters((int)sizeof(par1_tree));
    if (root_ != nullptr)
        root_->count_stuff(0);
    return tree_counters().bytes;
}

void par1_tree::debug(FILE *fp) const {
    clear_counters((int)sizeof(par1_tree));
    if (root_ != nullptr)
        root_->count_stuff(0);
    write_counters("r1 branches", fp);
}
