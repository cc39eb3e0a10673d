// The records of the divide-and-conquer solver and their elementary operations.

#include "intersct/kernint/divcon/divcon.h"

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/vector/tolerance.h"

// Keeps the records of a solver that intersects two surfaces by cutting their parameter boxes into
// smaller regions. dc_setup owns the root region and the results; regions form a binary tree in
// which a parent deletes its children. A point is shared by its branches, the dc_neighbour
// records, which are linked in two ways: in a ring around the point through ring_next, and in a
// list through next that a region or dc_point_list owns. Deleting the last branch on a ring
// deletes the point.
module_debug divcon_module_header("divcon");

namespace {

free_list_desc &region_free_list() {
    static free_list_desc list("dc_region", (int)sizeof(dc_region));
    return list;
}
free_list_desc &point_list_free_list() {
    static free_list_desc list("dc_point_list", (int)sizeof(dc_point_list));
    return list;
}
free_list_desc &neighbour_free_list() {
    static free_list_desc list("dc_neighbour", (int)sizeof(dc_neighbour));
    return list;
}
free_list_desc &point_free_list() {
    static free_list_desc list("dc_point", (int)sizeof(dc_point));
    return list;
}

// Builds the lists during static initialisation rather than inside the first allocation. Their
// being function-local statics also covers an allocation made by an earlier initialiser.
struct make_free_lists {
    make_free_lists() {
        region_free_list();
        point_list_free_list();
        neighbour_free_list();
        point_free_list();
    }
} free_lists_at_load;

// The tables are indexed by enum values, so their order must follow the enums, and the counts
// passed to name_of must follow their lengths.
char const *const select_names[] = {" surf1 u", " surf1 v", " surf2 u", " surf2 v"};
char const *const type_names[] = {"normal", "term", "isol", "split1", "split2", "split1_bw", "split2_bw", "none"};
char const *const sense_names[] = {"unknown", "entering", "leaving"};
char const *const kind_names[] = {"inside", "tangent", "coincident", "none"};
char const *const boundary_names[] = {"unknown", "sing", "free", "split"};

char const *name_of(char const *const *names, int n, int i) { return i >= 0 && i < n ? names[i] : "?"; }

}  // namespace

char const *dc_select_name(int s) { return name_of(select_names, 4, s); }
char const *dc_point_type_name(int t) { return name_of(type_names, 8, t); }
char const *dc_sense_name(int s) { return name_of(sense_names, 3, s); }
char const *dc_kind_name(int k) { return name_of(kind_names, 4, k); }
char const *dc_boundary_name(int k) { return name_of(boundary_names, 4, k); }

bool dc_direction_allows(int select, int type) {
    if (select < 2)
        return type != dc_split2 && type != dc_split2_bw;
    return type != dc_split1 && type != dc_split1_bw;
}

// ---- dc_setup

dc_setup::dc_setup() : root(nullptr), no_errors(0), results(nullptr), depth(0) {
    for (per_surface &s : sf)
        s = {nullptr, 1, 0.0, 0.0};
}

// A which of 0 or 1 picks that surface alone; other values pick both, and a missing surface forces
// the choice to the other one. An unpicked surface keeps uv_sense 1 and zero periods. The
// destructor does not delete the surfaces.
dc_setup::dc_setup(surface const &sf1, surface const &sf2, int which) : dc_setup() {
    surface const *given[2] = {is_null_ref(sf1) ? nullptr : &sf1, is_null_ref(sf2) ? nullptr : &sf2};
    if (!given[0])
        which = 1;
    else if (!given[1])
        which = 0;
    for (int i = 0; i < 2; ++i) {
        sf[i].surf = given[i];
        bool picked = which > 1 || which < 0 || which == i;
        if (given[i] && picked) {
            sf[i].uv_sense = given[i]->left_handed_uv() ? 0 : 2;
            sf[i].u_period = given[i]->param_period_u();
            sf[i].v_period = given[i]->param_period_v();
        }
    }
}

dc_setup::~dc_setup() {
    delete root;
    while (results) {
        surf_surf_int *n = results->next;
        delete results;
        results = n;
    }
}

// An odd select fixes v at the line's value and asks for a curve along u; an even one fixes u.
void dc_setup::make_param(dc_param_line &line) {
    surface const *s = sf[line.select >> 1].surf;
    if (!s)
        return;
    delete line.line;
    line.line = (line.select & 1) ? s->u_param_line(line.value) : s->v_param_line(line.value);
    curve *c = line.line;
    if (!c)
        return;
    interval have = c->param_range(NULL_REF);
    if (have.finite() && line.range.finite() && have.start_pt() == line.range.start_pt() &&
        have.end_pt() == line.range.end_pt())
        return;
    // split hands back the piece before the parameter and leaves the rest in c. For a curve over 0
    // to 10 and a wanted range of 2 to 5, the first call gives 0 to 2, which is dropped; the
    // second gives 2 to 5, which is kept while c, now 5 to 10, is deleted.
    curve *before = c->split(line.range.start_pt());
    if (!before)
        return;
    delete before;
    curve *inside = c->split(line.range.end_pt());
    if (!inside)
        return;
    line.line = inside;
    delete c;
}

dc_neighbour *dc_setup::find_turning_points(dc_region *) { return nullptr; }
curve_interp *dc_setup::make_curve_interp(int, position const *, vector const *, par_pos const *, par_pos const *) {
    return nullptr;
}
surf_surf_int *dc_setup::isol_point(dc_neighbour *, box const &) { return nullptr; }

// ---- dc_region

void *dc_region::operator new(size_t) { return region_free_list().allocate(); }
void dc_region::operator delete(void *p) { region_free_list().discard(p); }

dc_region::dc_region()
    : split_state(3), setup(nullptr), parent(nullptr), neighbours(nullptr), child1(nullptr), child2(nullptr),
      lists(nullptr), isolated(nullptr) {
    for (per_surface &s : sf)
        s = {par_box(interval(0.0), interval(0.0)), nullptr, nullptr, 0, 0, 0, 0, {0, 0, 0, 0}};
}

// Starts from the full parameter boxes of the surfaces in use. The setup becomes the owner and
// will delete this region, so it must be created with new.
dc_region::dc_region(dc_setup *set) : dc_region() {
    setup = set;
    for (int i = 0; i < 2; ++i) {
        surface const *s = set->sf[i].surf;
        if (!set->used(i) || !s)
            continue;
        per_surface &r = sf[i];
        r.box = s->param_range(NULL_REF);
        r.closed_u = s->closed_u();
        r.closed_v = s->closed_v();
        r.periodic_u = s->periodic_u();
        r.periodic_v = s->periodic_v();
        interval u = r.box.u_range(), v = r.box.v_range();
        // Sides are numbered low u, high u, low v, high v. The bounded test comes first because an
        // unbounded end has no value to ask about.
        r.side[0] = u.bounded_below() && s->singular_u(u.start_pt()) ? dc_bdy_sing : dc_bdy_unknown;
        r.side[1] = u.bounded_above() && s->singular_u(u.end_pt()) ? dc_bdy_sing : dc_bdy_unknown;
        r.side[2] = v.bounded_below() && s->singular_v(v.start_pt()) ? dc_bdy_sing : dc_bdy_unknown;
        r.side[3] = v.bounded_above() && s->singular_v(v.end_pt()) ? dc_bdy_sing : dc_bdy_unknown;
    }
    set->root = this;
}

dc_region::dc_region(dc_region *par) : dc_region() {
    for (int i = 0; i < 2; ++i) {
        sf[i] = par->sf[i];
        // The destructor deletes both members, so sharing the parent's pointers would free them
        // twice.
        sf[i].surf = nullptr;
        sf[i].bound = nullptr;
    }
    split_state = par->split_state;
    setup = par->setup;
    parent = par;
}

// Each loop steps past a record before deleting it, since the link lies inside that record. The
// neighbours, lists and isolated chains all use a branch's one next field, so a branch can be on
// just one of them.
dc_region::~dc_region() {
    while (neighbours) {
        dc_neighbour *n = neighbours;
        neighbours = n->next;
        delete n;
    }
    delete child1;
    delete child2;
    for (per_surface &s : sf) {
        delete s.surf;
        delete s.bound;
    }
    while (lists) {
        dc_point_list *l = lists;
        lists = l->next;
        delete l;
    }
    while (isolated) {
        dc_neighbour *n = isolated;
        isolated = n->next;
        delete n;
    }
}

// Cuts one direction of one surface's box and leaves the other surface's box alone. The child
// order depends on the direction: cutting 0 to 10 at 4 in u gives child1 0 to 4 and child2 4 to
// 10, but in v child1 gets 4 to 10 and child2 0 to 4.
void dc_region::make_children(dc_uv_select select, double value) {
    int q = select >> 1;
    bool in_v = select & 1;
    if (!child1)
        child1 = new dc_region(this);
    if (!child2)
        child2 = new dc_region(this);
    child1->split_state = child2->split_state = select;
    bool closed = in_v ? sf[q].closed_v : sf[q].closed_u;
    // A piece of a closed direction no longer joins up with itself. The same holds for the whole
    // range once it is cut at the seam.
    for (dc_region *c : {child1, child2}) {
        if (in_v)
            c->sf[q].closed_v = c->sf[q].periodic_v = 0;
        else
            c->sf[q].closed_u = c->sf[q].periodic_u = 0;
    }
    interval u = sf[q].box.u_range(), v = sf[q].box.v_range();
    interval range = in_v ? v : u;
    double lo = range.start_pt(), hi = range.end_pt();
    if (value > lo && value < hi) {
        if (!in_v) {
            child1->sf[q].box = par_box(interval(lo, value), v);
            child2->sf[q].box = par_box(interval(value, hi), v);
            child1->sf[q].side[1] = dc_bdy_split;
            child2->sf[q].side[0] = dc_bdy_split;
        } else {
            child1->sf[q].box = par_box(u, interval(value, hi));
            child2->sf[q].box = par_box(u, interval(lo, value));
            child1->sf[q].side[2] = dc_bdy_split;
            child2->sf[q].side[3] = dc_bdy_split;
        }
        return;
    }
    // A cut at an end: only the child inside the box remains, with the whole box.
    dc_region **keep = nullptr, **drop = nullptr;
    int side = 0;
    if (!in_v && value == lo) {
        keep = &child2, drop = &child1, side = 0;
    } else if (!in_v) {
        keep = &child1, drop = &child2, side = 1;
    } else if (value == lo) {
        keep = &child1, drop = &child2, side = 2;
    } else {
        keep = &child2, drop = &child1, side = 3;
    }
    per_surface &k = (*keep)->sf[q];
    // In a closed direction both ends are the same curve, so cutting there makes both sides split.
    // Otherwise just the side at the cut changes, and it becomes free.
    if (closed) {
        k.side[in_v ? 2 : 0] = dc_bdy_split;
        k.side[in_v ? 3 : 1] = dc_bdy_split;
    } else {
        k.side[side] = dc_bdy_free;
    }
    // After a cut at an end one child is null, so code that walks the tree must test both
    // pointers.
    delete *drop;
    *drop = nullptr;
}

// Shifts the new point's parameters by whole periods towards this region's boxes and sets the
// region of its branches. They are not on the region's list until add_branches_of puts them there.
dc_point *dc_region::make_point(position const &pos, par_pos const &uv1, par_pos const &uv2, dc_point_type type) {
    dc_point *p = setup->make_point(pos, uv1, uv2, type);
    if (!p)
        return nullptr;
    for (int i = 0; i < 2; ++i) {
        double per[2] = {setup->sf[i].u_period, setup->sf[i].v_period};
        interval rng[2] = {sf[i].box.u_range(), sf[i].box.v_range()};
        double *val[2] = {&p->uv[i].u, &p->uv[i].v};
        for (int d = 0; d < 2; ++d) {
            if (per[d] <= 0.0 || !rng[d].finite())
                continue;
            // The resnor margin stops rounding from moving a value on an end by a whole period.
            // With period 6.28 and range 3 to 5, -2.5 becomes 3.78. If no shifted value fits, the
            // second loop decides: for range 2 to 3, 0.5 goes to 6.78 and back to 0.5.
            while (*val[d] < rng[d].start_pt() - resnor)
                *val[d] += per[d];
            while (*val[d] > rng[d].end_pt() + resnor)
                *val[d] -= per[d];
        }
    }
    dc_neighbour *b = p->branches;
    if (b) {
        dc_neighbour *last = b;
        // The branches may arrive as an open chain ending in null. The ring is closed here because
        // dc_point::remove walks it without a null test.
        for (;;) {
            last->region = this;
            last->point = p;
            if (!last->ring_next || last->ring_next == b)
                break;
            last = last->ring_next;
        }
        last->ring_next = b;
    }
    return p;
}

// Overwrites next, so the branch must not be on another list. From here on the region deletes it.
void dc_region::add_branch(dc_neighbour *n) {
    n->region = this;
    n->next = neighbours;
    neighbours = n;
}

// Takes the whole ring, even branches that name another region, so none may be listed yet. A ring
// a, b, c ends up at the front as c, b, a.
void dc_region::add_branches_of(dc_point *p) {
    if (!p || !p->branches)
        return;
    dc_neighbour *b = p->branches;
    dc_neighbour *n = b;
    do {
        dc_neighbour *next = n->ring_next;
        add_branch(n);
        n = next;
    } while (n && n != b);
}

// Unlinks the branch without deleting it, so the caller becomes its owner. Its region field and
// its place on the ring stay as they were.
bool dc_region::take_branch(dc_neighbour *n) {
    for (dc_neighbour **pp = &neighbours; *pp; pp = &(*pp)->next)
        if (*pp == n) {
            *pp = n->next;
            n->next = nullptr;
            return true;
        }
    return false;
}

int dc_region::branches_of(dc_point const *p) const {
    int count = 0;
    dc_neighbour *b = p->branches;
    if (!b)
        return 0;
    dc_neighbour *n = b;
    do {
        if (n->region == this)
            ++count;
        n = n->ring_next;
    } while (n && n != b);
    return count;
}

void dc_region::trace_points(FILE *fp) const {
    if (!neighbours) {
        obri_fprintf(fp, "\tno points\n");
        return;
    }
    obri_fprintf(fp, "\tpoints:\n");
    for (dc_neighbour *n = neighbours; n; n = n->next) {
        obri_fprintf(fp, "\t\t");
        n->debug("\t\t", fp);
        obri_fprintf(fp, "\n");
    }
}

// ---- dc_point

void *dc_point::operator new(size_t) { return point_free_list().allocate(); }
void dc_point::operator delete(void *p) { point_free_list().discard(p); }

dc_point::dc_point(position const &p, par_pos const &uv1, par_pos const &uv2, dc_point_type t)
    : pos(p), type(t), term(nullptr), branches(nullptr), next_copy(this) {
    uv[0] = is_null_ref(uv1) ? par_pos(0, 0) : uv1;
    uv[1] = is_null_ref(uv2) ? par_pos(0, 0) : uv2;
    normal[0] = normal[1] = x_axis;
}

// Joins the ring of copies right after the other point: A, B becomes A, new, B. Branches are not
// copied. The shared term gains a use, which the destructor gives back.
dc_point::dc_point(dc_point *other)
    : pos(other->pos), type(other->type), term(other->term), branches(nullptr), next_copy(other->next_copy) {
    uv[0] = other->uv[0];
    uv[1] = other->uv[1];
    normal[0] = other->normal[0];
    normal[1] = other->normal[1];
    if (term)
        term->add();
    other->next_copy = this;
}

dc_point::~dc_point() {
    if (term)
        term->remove();
    if (next_copy != this) {
        dc_point *prev = next_copy;
        while (prev->next_copy != this)
            prev = prev->next_copy;
        prev->next_copy = next_copy;
    }
}

// A null after means behind the first branch. In a ring a, b, c, adding x after b gives a, b, x,
// c, while null gives a, x, b, c.
void dc_point::add(dc_neighbour *branch, dc_neighbour *after) {
    branch->point = this;
    if (!branches) {
        branches = branch;
        branch->ring_next = branch;
        return;
    }
    dc_neighbour *at = after ? after : branches;
    branch->ring_next = at->ring_next;
    at->ring_next = branch;
}

// Detaches the branch without deleting it, and ignores one that is not on the ring. The point may
// delete itself here, so do not use it afterwards unless other branches remain.
void dc_point::remove(dc_neighbour *branch) {
    if (!branches)
        return;
    dc_neighbour *prev = branches;
    do {
        if (prev->ring_next == branch)
            break;
        prev = prev->ring_next;
    } while (prev != branches);
    if (prev->ring_next != branch)
        return;
    if (branch->ring_next == branch) {
        branches = nullptr;
        branch->ring_next = nullptr;
        branch->point = nullptr;
        delete this;
        return;
    }
    prev->ring_next = branch->ring_next;
    if (branches == branch)
        branches = branch->ring_next;
    branch->ring_next = nullptr;
    branch->point = nullptr;
}

int dc_point::branch_count() const {
    if (!branches)
        return 0;
    int n = 0;
    dc_neighbour const *b = branches;
    do {
        ++n;
        b = b->ring_next;
    } while (b && b != branches);
    return n;
}

// ---- dc_neighbour

void *dc_neighbour::operator new(size_t) { return neighbour_free_list().allocate(); }
void dc_neighbour::operator delete(void *p) { neighbour_free_list().discard(p); }

dc_neighbour::dc_neighbour(unit_vector const &d, par_dir const &p1, par_dir const &p2)
    : point(nullptr), dir(is_null_ref(d) ? null_unitvec : d), sense(0), kind(0), next(nullptr), list(nullptr),
      region(nullptr), ring_next(nullptr) {
    pdir[0] = is_null_ref(p1) ? par_dir() : p1;
    pdir[1] = is_null_ref(p2) ? par_dir() : p2;
}

// Leaves the ring but not the next chain, so a branch on a list must be unlinked there before it
// is deleted.
dc_neighbour::~dc_neighbour() {
    if (point)
        point->remove(this);
}

// The twin goes right after this branch on the ring. It copies the region but joins no list, so
// the ring is the way to reach it until add_branch is called.
void dc_neighbour::split() {
    dc_neighbour *b = new dc_neighbour(dir, pdir[0], pdir[1]);
    b->sense = sense;
    b->kind = kind;
    b->region = region;
    if (point)
        point->add(b, this);
}

void dc_neighbour::debug(char const *leader, FILE *fp) const {
    if (!fp)
        return;
    debug_pointer(this, fp);
    obri_fprintf(fp, " (");
    debug_pointer(point, fp);
    if (point && point->has_copy()) {
        obri_fprintf(fp, "->");
        debug_pointer(point->next_copy, fp);
    }
    obri_fprintf(fp, ", %s) %s, %s", point ? dc_point_type_name(point->type) : "none", dc_sense_name(sense),
                 dc_kind_name(kind));
    if (point && point->term) {
        obri_fprintf(fp, ", term ");
        debug_pointer(point->term, fp);
    }
    if (!point)
        return;
    obri_fprintf(fp, "\n%s\tat (", leader);
    point->pos.debug(fp);
    obri_fprintf(fp, "), (");
    dir.debug(fp);
    obri_fprintf(fp, ")");
    // The setup knows which surfaces are in use, so a branch without a region prints no parameter
    // values.
    dc_setup const *set = region ? region->setup : nullptr;
    for (int i = 0; i < 2; ++i) {
        if (!set || !set->used(i))
            continue;
        obri_fprintf(fp, "\n%s\tpar%d (", leader, i + 1);
        point->uv[i].debug(fp);
        obri_fprintf(fp, "), (");
        pdir[i].debug(fp);
        obri_fprintf(fp, ")");
    }
}

// ---- dc_point_list

void *dc_point_list::operator new(size_t) { return point_list_free_list().allocate(); }
void dc_point_list::operator delete(void *p) { point_list_free_list().discard(p); }

// Takes over the chain at h, whose branches must already be off the region's own list, or both
// would delete them. With a null region the caller has to delete the list.
dc_point_list::dc_point_list(dc_region *reg, dc_neighbour *h) : next(nullptr), region(reg), head(h), periodic(0) {
    for (dc_neighbour *n = head; n; n = n->next)
        n->list = this;
    if (reg) {
        next = reg->lists;
        reg->lists = this;
    }
}

dc_point_list::~dc_point_list() {
    while (head) {
        dc_neighbour *n = head;
        head = n->next;
        delete n;
    }
}

// ---- dc_param_line

dc_param_line::dc_param_line(dc_uv_select s, double v, interval const &r) : select(s), value(v), range(r), line(nullptr) {}

// Frees the curve stored by make_param, or nothing if none was made.
dc_param_line::~dc_param_line() { delete line; }
