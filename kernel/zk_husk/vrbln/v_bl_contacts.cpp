/*
 * Holds the slices of a blend and the sorted chains made from them. A slice owns its four
 * evaluators but not its successor; a list owns the whole chain through head. Sorting is by v,
 * upwards or downwards according to incr, and slices within tol of each other count as the same
 * place, so adding one there frees the one it replaces. start_slice and end_slice are marks on
 * members of the chain, and each operation that drops, swaps or copies slices has to keep them in
 * step. The printing routines only read.
 */
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"

#include <math.h>

#include <memory>

#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// A side may lack a surface or a curve, so null in gives null out.
template <class E>
std::unique_ptr<E> copy_of(E const *e) {
    return std::unique_ptr<E>(e == nullptr ? nullptr : new E(*e));
}

// Holds a chain being built until a list takes it; frees it when an error arrives first.
struct chain_holder {
    // Non-null only while the chain is still unowned; release() clears it, which turns the
    // destructor into a no-op.
    v_bl_contacts *first = nullptr;
    ~chain_holder() {
        if (first != nullptr) {
            // delete_chain spares the slice it is called on, so the first one needs its own
            // delete.
            first->delete_chain();
            delete first;
        }
    }
    v_bl_contacts *release() {
        v_bl_contacts *f = first;
        first = nullptr;
        return f;
    }
};

}  // namespace

// ---- slices

v_bl_contacts::v_bl_contacts()
    : v(0.0), plane_pt(0, 0, 0), plane_norm(0, 0, 0), off_pt(0, 0, 0), left_svec(nullptr), right_svec(nullptr),
      left_cvec(nullptr), right_cvec(nullptr), left_rad(0.0), left_rad_v(0.0), left_rad_vv(0.0), left_rad_vvv(0.0),
      right_rad(0.0), right_rad_v(0.0), right_rad_vv(0.0), right_rad_vvv(0.0), left_dv(0, 0, 0), right_dv(0, 0, 0),
      left_dvv(0, 0, 0), right_dvv(0, 0, 0), left_dvvv(0, 0, 0), right_dvvv(0, 0, 0), left_norm_dv(0, 0, 0),
      right_norm_dv(0, 0, 0), left_norm_dvv(0, 0, 0), right_norm_dvv(0, 0, 0), left_norm_dvvv(0, 0, 0),
      right_norm_dvvv(0, 0, 0), off_pt_dv(0, 0, 0), off_pt_dvv(0, 0, 0), off_pt_dvvv(0, 0, 0), num_derivs(-1),
      v_set(0), plane_set(0), left_set(0), right_set(0), next(nullptr) {}

// A null blend, or a side without a support, simply leaves the pointers null. The evaluators are
// copies, so stepping a contact in this slice does not move the support's own.
v_bl_contacts::v_bl_contacts(blend_spl_sur *blend) : v_bl_contacts() {
    if (blend == nullptr)
        return;
    blend_support const *l = blend->left_sup();
    blend_support const *r = blend->right_sup();
    std::unique_ptr<SVEC> ls = copy_of(l ? l->svec() : nullptr);
    std::unique_ptr<SVEC> rs = copy_of(r ? r->svec() : nullptr);
    std::unique_ptr<CVEC> lc = copy_of(l ? l->cvec() : nullptr);
    std::unique_ptr<CVEC> rc = copy_of(r ? r->cvec() : nullptr);
    left_svec = ls.release();
    right_svec = rs.release();
    left_cvec = lc.release();
    right_cvec = rc.release();
}

// Assignment copies the link too, so it is cut afterwards. Otherwise the copy would point into the
// source's chain and a later delete_chain would free slices it does not own.
v_bl_contacts::v_bl_contacts(v_bl_contacts *s) : v_bl_contacts() {
    if (s != nullptr)
        *this = *s;
    next = nullptr;
}

v_bl_contacts::v_bl_contacts(v_bl_contacts const &other) : v_bl_contacts() {
    *this = other;
    next = nullptr;
}

// Leaves next alone: deleting one slice never frees its followers.
v_bl_contacts::~v_bl_contacts() {
    delete left_svec;
    delete right_svec;
    delete left_cvec;
    delete right_cvec;
}

v_bl_contacts &v_bl_contacts::operator=(v_bl_contacts const &o) {
    // Without this test the old evaluators would be replaced for no gain by copies of themselves.
    if (&o == this)
        return *this;
    // The copies first, so that an error leaves this slice as it was.
    std::unique_ptr<SVEC> ls = copy_of(o.left_svec);
    std::unique_ptr<SVEC> rs = copy_of(o.right_svec);
    std::unique_ptr<CVEC> lc = copy_of(o.left_cvec);
    std::unique_ptr<CVEC> rc = copy_of(o.right_cvec);
    delete left_svec;
    delete right_svec;
    delete left_cvec;
    delete right_cvec;
    left_svec = ls.release();
    right_svec = rs.release();
    left_cvec = lc.release();
    right_cvec = rc.release();
    v = o.v;
    plane_pt = o.plane_pt;
    plane_norm = o.plane_norm;
    off_pt = o.off_pt;
    // The level travels with all the derivative fields, so a copy claims exactly what its source
    // claimed, even where higher orders hold leftovers.
    num_derivs = o.num_derivs;
    left_rad = o.left_rad;
    left_rad_v = o.left_rad_v;
    left_rad_vv = o.left_rad_vv;
    left_rad_vvv = o.left_rad_vvv;
    right_rad = o.right_rad;
    right_rad_v = o.right_rad_v;
    right_rad_vv = o.right_rad_vv;
    right_rad_vvv = o.right_rad_vvv;
    left_dv = o.left_dv;
    right_dv = o.right_dv;
    left_dvv = o.left_dvv;
    right_dvv = o.right_dvv;
    left_dvvv = o.left_dvvv;
    right_dvvv = o.right_dvvv;
    left_norm_dv = o.left_norm_dv;
    right_norm_dv = o.right_norm_dv;
    left_norm_dvv = o.left_norm_dvv;
    right_norm_dvv = o.right_norm_dvv;
    left_norm_dvvv = o.left_norm_dvvv;
    right_norm_dvvv = o.right_norm_dvvv;
    off_pt_dv = o.off_pt_dv;
    off_pt_dvv = o.off_pt_dvv;
    off_pt_dvvv = o.off_pt_dvvv;
    v_set = o.v_set;
    plane_set = o.plane_set;
    left_set = o.left_set;
    right_set = o.right_set;
    // After a plain assignment both slices share one successor. The copy constructors cut this
    // link; other callers must see to it themselves.
    next = o.next;
    return *this;
}

// Moves no geometry. It only drops the level to -1, so that the numbers are no longer taken for a
// solved slice.
void v_bl_contacts::operator*=(transf const &) { num_derivs = -1; }

// Frees everything after this slice but not the slice itself, which stays usable with a null next.
void v_bl_contacts::delete_chain() {
    // Iteratively, so that a long chain does not recurse as deep as it is long.
    v_bl_contacts *s = next;
    next = nullptr;
    while (s != nullptr) {
        v_bl_contacts *after = s->next;
        // The link is cleared before the delete, so no slice is destroyed while still pointing at
        // a live one.
        s->next = nullptr;
        delete s;
        s = after;
    }
}

// A curve contact outranks a surface contact when a side has both. With neither, a default
// position comes back, so callers should look at left_set first.
position v_bl_contacts::left_pt() const {
    if (left_cvec != nullptr)
        return left_cvec->P();
    if (left_svec != nullptr)
        return left_svec->P();
    return position();
}

position v_bl_contacts::right_pt() const {
    if (right_cvec != nullptr)
        return right_cvec->P();
    if (right_svec != nullptr)
        return right_svec->P();
    return position();
}

// Parameters and normals come from the surface alone; a side with only a curve gives default
// values, though left_pt still gives its point.
par_pos v_bl_contacts::left_uv() const { return left_svec != nullptr ? left_svec->uv() : par_pos(); }
par_pos v_bl_contacts::right_uv() const { return right_svec != nullptr ? right_svec->uv() : par_pos(); }
unit_vector v_bl_contacts::left_norm() const { return left_svec != nullptr ? left_svec->N() : unit_vector(); }
unit_vector v_bl_contacts::right_norm() const { return right_svec != nullptr ? right_svec->N() : unit_vector(); }

int v_bl_contacts::in_plane(position const &X, double t) const {
    if (!plane_set)
        return 0;
    // plane_norm is a curve tangent of any length, so it is normalised to make the product a
    // distance. With the normal (0, 0, 2), a point 0.001 above the plane measures 0.001 and not
    // 0.002. The comparison is strict, so a tolerance of 0 accepts nothing.
    return fabs((X - plane_pt) % normalise(plane_norm)) < t ? 1 : 0;
}

// The slice comes as an argument so that a null one can be reported too. Fields whose flag is down
// print as not set instead of showing stale numbers.
void v_bl_contacts::debug(v_bl_contacts const *s, char const *leader, int brief, FILE *fp) {
    if (fp == nullptr)
        return;
    char const *L = leader ? leader : "";
    obri_fprintf(fp, "%sv_bl_contacts: ", L);
    if (s == nullptr) {
        obri_fprintf(fp, " NULL\n");
        return;
    }
    obri_fprintf(fp, "\n%s\tv-parameter: ", L);
    if (s->v_set)
        obri_fprintf(fp, "%f", s->v);
    else
        obri_fprintf(fp, "Not Set.");
    obri_fprintf(fp, "%s\tnum_derivs = %d\n", L, s->num_derivs);
    obri_fprintf(fp, "%s\tdefining curve point (plane point):\t", L);
    if (s->plane_set)
        s->plane_pt.debug(fp);
    else
        obri_fprintf(fp, "\tNot Set.");
    obri_fprintf(fp, "\n%s\tdefining curve tangent (plane normal):\t", L);
    if (s->plane_set)
        s->plane_norm.debug(fp);
    else
        obri_fprintf(fp, "\tNot Set.");
    // At level -1 the radii may not belong to this v, so they are left out.
    if (s->num_derivs >= 0) {
        obri_fprintf(fp, "\n%s\tleft & right radii: ", L);
        debug_real(s->left_rad, fp);
        obri_fprintf(fp, " ");
        debug_real(s->right_rad, fp);
    }
    if (brief)
        return;
    obri_fprintf(fp, "%s\tleft contact point: ", L);
    if (s->left_set) {
        s->left_pt().debug(fp);
        debug_newline(fp);
    } else {
        obri_fprintf(fp, "Not Set.\n");
    }
    obri_fprintf(fp, "%s\tright contact point: ", L);
    if (s->right_set) {
        s->right_pt().debug(fp);
        debug_newline(fp);
    } else {
        obri_fprintf(fp, "Not Set.\n");
    }
    obri_fprintf(fp, "\n%s\toffset (spine) point:\t", L);
    // One contact is enough for the offset point to be shown.
    if (s->left_set || s->right_set)
        s->off_pt.debug(fp);
    else
        obri_fprintf(fp, "\tNot Set.");
    // One row for each derivative order, so that a single loop prints all three in the same
    // layout.
    struct level {
        char const *d;  // "v", "vv" or "vvv"
        double lr, rr;
        vector const *ld, *lnd, *rd, *rnd, *od;
    };
    level const levels[3] = {
        {"v", s->left_rad_v, s->right_rad_v, &s->left_dv, &s->left_norm_dv, &s->right_dv, &s->right_norm_dv,
         &s->off_pt_dv},
        {"vv", s->left_rad_vv, s->right_rad_vv, &s->left_dvv, &s->left_norm_dvv, &s->right_dvv, &s->right_norm_dvv,
         &s->off_pt_dvv},
        {"vvv", s->left_rad_vvv, s->right_rad_vvv, &s->left_dvvv, &s->left_norm_dvvv, &s->right_dvvv,
         &s->right_norm_dvvv, &s->off_pt_dvvv},
    };
    // Prints only the orders the slice holds: num_derivs = 2 gives the v and vv blocks, and -1 or
    // 0 gives none.
    for (int k = 0; k < 3 && k < s->num_derivs; ++k) {
        level const &e = levels[k];
        obri_fprintf(fp, "%s\tleft_rad_%s:\t", L, e.d);
        debug_real(e.lr, fp);
        obri_fprintf(fp, "\n%s\tleft_d%s:\t", L, e.d);
        e.ld->debug(fp);
        obri_fprintf(fp, "\n%s\tleft_norm_d%s:\t", L, e.d);
        e.lnd->debug(fp);
        obri_fprintf(fp, "\n");
        obri_fprintf(fp, "%s\tright_rad_%s:\t", L, e.d);
        debug_real(e.rr, fp);
        obri_fprintf(fp, "\n%s\tright_d%s:\t", L, e.d);
        e.rd->debug(fp);
        obri_fprintf(fp, "\n%s\tright_norm_d%s:\t", L, e.d);
        e.rnd->debug(fp);
        obri_fprintf(fp, "\n");
        obri_fprintf(fp, "\n%s\toff_pt_d%s:\t", L, e.d);
        e.od->debug(fp);
        obri_fprintf(fp, "\n");
    }
    obri_fprintf(fp, "%s\tnext = %p\n", L, (void *)s->next);
}

namespace {

void print_row(char const *label, double x, double y, double z) {
    obri_printf("%s    %16.12f    %16.12f    %16.12f\n", label, x, y, z);
}
void print_row(char const *label, position const &p) { print_row(label, p.x(), p.y(), p.z()); }
void print_row(char const *label, vector const &d) { print_row(label, d.x(), d.y(), d.z()); }

void more_than_set() { obri_printf(" *** More derivs requested than set in slice ***\n"); }

}  // namespace

// The result tells how far the printing got: -1 for a null slice, 0 when only the heading was
// printed, otherwise the first order not printed, or 4 after all three. Asking for 3 from a slice
// that holds 1 prints the first order, then the notice, and returns 2.
int print_slice(v_bl_contacts const *s, int level) {
    if (s == nullptr)
        return -1;
    obri_printf("slice %p, param %16.12f, num_derivs %d, derivs req %d, next %p\n", (void const *)s, s->v,
                s->num_derivs, level, (void *)s->next);
    if (level < 0)
        return 0;
    if (s->num_derivs < 0) {
        more_than_set();
        return 0;
    }
    // This row shows the left radius and its derivatives; the right side's are not printed.
    obri_printf("    radius\t%12.8f\t%12.8f\t%12.8f\t%12.8f\n", s->left_rad, s->left_rad_v, s->left_rad_vv,
                s->left_rad_vvv);
    print_row("    crv pt     ", s->plane_pt);
    print_row("    crv tan    ", s->plane_norm);
    print_row("    left pt    ", s->left_pt());
    print_row("    right pt   ", s->right_pt());
    print_row("    off pt     ", s->off_pt);
    struct rows {
        char const *l, *r, *o;
        vector const *ld, *rd, *od;
    };
    rows const by_level[3] = {
        {"    left dv    ", "    right dv   ", "    off dv     ", &s->left_dv, &s->right_dv, &s->off_pt_dv},
        {"    left dvv   ", "    right dvv  ", "    off dvv    ", &s->left_dvv, &s->right_dvv, &s->off_pt_dvv},
        {"    left dvvv  ", "    right dvvv ", "    off dvvv   ", &s->left_dvvv, &s->right_dvvv, &s->off_pt_dvvv},
    };
    for (int k = 1; k <= 3; ++k) {
        // Tested before the slice's own level, so a request that is fully met ends without the
        // notice.
        if (level < k)
            return k;
        if (s->num_derivs < k) {
            more_than_set();
            return k;
        }
        rows const &r = by_level[k - 1];
        print_row(r.l, *r.ld);
        print_row(r.r, *r.rd);
        print_row(r.o, *r.od);
    }
    return 4;
}

// ---- lists

list_of_contacts::list_of_contacts()
    : count(0), head(nullptr), start_slice(nullptr), end_slice(nullptr), incr(1), tol(resabs) {}

// A null slice makes an empty list, not a list of one that holds nothing.
list_of_contacts::list_of_contacts(v_bl_contacts *s)
    : count(s != nullptr ? 1 : 0), head(s), start_slice(nullptr), end_slice(nullptr), incr(1), tol(resabs) {}

// Begins as an empty list because copy_from first frees whatever head points at.
list_of_contacts::list_of_contacts(list_of_contacts const &other) : list_of_contacts() { copy_from(other); }

list_of_contacts &list_of_contacts::operator=(list_of_contacts const &other) {
    // Copying onto itself would free the chain before it could be read.
    if (&other != this)
        copy_from(other);
    return *this;
}

list_of_contacts::~list_of_contacts() { remove_all(); }

// Deep copy, with each mark moved to the copy of the slice it marked. The old content goes first,
// and head is set only once the new chain is complete, so an error midway leaves an empty list and
// the holder frees the part already built.
void list_of_contacts::copy_from(list_of_contacts const &o) {
    remove_all();
    chain_holder made;
    v_bl_contacts *last = nullptr;
    v_bl_contacts *start = nullptr, *end = nullptr;
    for (v_bl_contacts *p = o.head; p != nullptr; p = p->next) {
        // The copy arrives with a null next, so the new chain ends properly after every step.
        v_bl_contacts *c = new v_bl_contacts(p);
        if (last == nullptr)
            made.first = c;
        else
            last->next = c;
        last = c;
        if (p == o.start_slice)
            start = c;
        if (p == o.end_slice)
            end = c;
    }
    head = made.release();
    count = o.count;
    incr = o.incr;
    tol = o.tol;
    start_slice = start;
    end_slice = end;
}

slice_rel list_of_contacts::relation(v_bl_contacts const *a, v_bl_contacts const *b) const {
    if (a == nullptr || b == nullptr)
        return slice_unrelated;
    double const t = tol;
    if (incr) {
        if (a->v < b->v - t)
            return slice_before;
        if (a->v >= b->v + t)
            return slice_after;
        return slice_same;
    }
    if (a->v > b->v + t)
        return slice_before;
    if (a->v <= b->v - t)
        return slice_after;
    return slice_same;
}

// Does not compare v, so the caller must already have found the right neighbour.
void list_of_contacts::insert_after(v_bl_contacts *s, v_bl_contacts *pred) {
    if (s == nullptr || pred == nullptr)
        return;
    s->next = pred->next;
    pred->next = s;
    ++count;
}

v_bl_contacts *list_of_contacts::find_match(v_bl_contacts const *s) const {
    for (v_bl_contacts *p = head; p != nullptr; p = p->next) {
        if (equal(p, s))
            return p;
        // The chain is sorted, so once s would come before p no later slice can match.
        if (before(s, p))
            return nullptr;
    }
    return nullptr;
}

// Swaps new_s in and frees old_s; count stays as it is and marks on the old slice pass to the new
// one. The two must differ, or the slice just linked in would be deleted, and the callers test for
// that.
void list_of_contacts::take_place(v_bl_contacts *prev, v_bl_contacts *old_s, v_bl_contacts *new_s) {
    new_s->next = old_s->next;
    if (prev == nullptr)
        head = new_s;
    else
        prev->next = new_s;
    if (start_slice == old_s)
        start_slice = new_s;
    if (end_slice == old_s)
        end_slice = new_s;
    old_s->next = nullptr;
    delete old_s;
}

// The list takes s over. With slices at 1, 2 and 3, adding 2.5 links it between 2 and 3 and makes
// four. Adding another 2 frees the old one and the count stays at three, so pointers to the
// replaced slice must not be used afterwards.
void list_of_contacts::add(v_bl_contacts *s) {
    if (s == nullptr)
        return;
    if (count <= 0 || head == nullptr) {
        head = s;
        // Only s itself enters an empty list; any chain hanging on it is cut off.
        s->next = nullptr;
        count = 1;
        return;
    }
    if (before(s, head)) {
        s->next = head;
        head = s;
        ++count;
        return;
    }
    if (after(s, head)) {
        // p stops at the last slice before s, so what follows it is nothing, s itself, an equal
        // slice to replace, or a later one.
        v_bl_contacts *p = head;
        while (p->next != nullptr && before(p->next, s))
            p = p->next;
        // Adding a member again must change nothing; taken for an equal slice, it would be
        // replaced by itself and freed.
        if (p->next == s)
            return;
        if (p->next != nullptr && equal(p->next, s))
            take_place(p, p->next, s);
        else
            insert_after(s, p);
        return;
    }
    // Neither before nor after the head, so s falls on the head's place, which it takes unless it
    // is the head.
    if (s != head)
        take_place(nullptr, head, s);
}

// Searches by address, not by v, and leaves a slice that is not in this list untouched and
// undeleted.
void list_of_contacts::remove(v_bl_contacts *s) {
    if (s == nullptr || count <= 0)
        return;
    v_bl_contacts *prev = nullptr;
    v_bl_contacts *p = head;
    while (p != nullptr && p != s) {
        prev = p;
        p = p->next;
    }
    if (p == nullptr)
        return;
    if (prev == nullptr)
        head = s->next;
    else
        prev->next = s->next;
    // A mark on the removed slice becomes null; it does not move to a neighbour.
    if (start_slice == s)
        start_slice = nullptr;
    if (end_slice == s)
        end_slice = nullptr;
    s->next = nullptr;
    delete s;
    --count;
}

// A null old slice turns this into add, a null new one into remove. Otherwise new_s takes the
// exact place without a look at its v, so the caller must keep the order.
void list_of_contacts::replace(v_bl_contacts *old_s, v_bl_contacts *new_s) {
    if (old_s == new_s)
        return;
    if (old_s == nullptr) {
        add(new_s);
        return;
    }
    if (new_s == nullptr) {
        remove(old_s);
        return;
    }
    v_bl_contacts *prev = nullptr;
    v_bl_contacts *p = head;
    while (p != nullptr && p != old_s) {
        prev = p;
        p = p->next;
    }
    // If old_s is not in the list nothing happens, and new_s still belongs to the caller.
    if (p != nullptr)
        take_place(prev, old_s, new_s);
}

// Marks s as the start after adding it, wherever its v puts it in the chain. A null s adds nothing
// and clears the mark.
void list_of_contacts::set_first(v_bl_contacts *s) {
    add(s);
    start_slice = s;
}

// Sets the mark only: the last slice of the chain, which end() finds, may be another one.
void list_of_contacts::set_last(v_bl_contacts *s) {
    add(s);
    end_slice = s;
}

void list_of_contacts::reverse() {
    // Marks and direction change even for a list of none or one, so this comes before the early
    // return. A chain 1, 2, 3 with incr 1 becomes 3, 2, 1 with incr 0 and still counts as sorted.
    v_bl_contacts *const m = start_slice;
    start_slice = end_slice;
    end_slice = m;
    incr = incr ? 0 : 1;
    if (count < 2)
        return;
    v_bl_contacts *prev = nullptr;
    v_bl_contacts *p = head;
    while (p != nullptr) {
        // The successor is saved first, because the next line overwrites the link that leads to
        // it.
        v_bl_contacts *n = p->next;
        p->next = prev;
        prev = p;
        p = n;
    }
    head = prev;
}

// Leaves an empty list that can be filled again; incr and tol keep their values.
void list_of_contacts::remove_all() {
    if (head != nullptr) {
        head->delete_chain();
        delete head;
    }
    head = start_slice = end_slice = nullptr;
    count = 0;
}

v_bl_contacts *list_of_contacts::locate(double v, double t) const {
    v_bl_contacts *p = head;
    if (incr) {
        while (p != nullptr && p->v < v - t)
            p = p->next;
        return p == nullptr || p->v > v + t ? nullptr : p;
    }
    while (p != nullptr && p->v > v + t)
        p = p->next;
    return p == nullptr || p->v < v - t ? nullptr : p;
}

// Walks the links, as no tail pointer is kept; an empty list gives null.
v_bl_contacts *list_of_contacts::end() const {
    v_bl_contacts *p = head;
    while (p != nullptr && p->next != nullptr)
        p = p->next;
    return p;
}

void list_of_contacts::debug(list_of_contacts const *l, char const *leader, int brief, FILE *fp) {
    if (fp == nullptr)
        return;
    char const *L = leader ? leader : "";
    obri_fprintf(fp, "%slist_of_contacts:", L);
    if (l == nullptr) {
        obri_fprintf(fp, " NULL\n");
        return;
    }
    obri_fprintf(fp, "\n%s\tcount = %d\n", L, l->count);
    obri_fprintf(fp, "%s\ttol = %f;\t", L, l->tol);
    obri_fprintf(fp, l->incr ? "increasing\n" : "decreasing\n");
    obri_fprintf(fp, "%s\tStart slice, End slice: %p %p\n", L, (void *)l->start_slice, (void *)l->end_slice);
    // Follows the links and not count, so the slices printed can be compared with the count in the
    // heading.
    for (v_bl_contacts const *p = l->head; p != nullptr; p = p->next) {
        obri_fprintf(fp, "\n");
        obri_fprintf(fp, "%sslice = %p", L, (void const *)p);
        // Tested separately, since one slice may carry both marks.
        if (p == l->start_slice)
            obri_fprintf(fp, "\t(Start Slice)");
        if (p == l->end_slice)
            obri_fprintf(fp, "\t(End Slice)");
        obri_fprintf(fp, "\n");
        p->debug(L, brief, fp);
    }
}
