#include "kernel/meshhusk/mesh/mesh_elem.h"

#include <math.h>
#include <string.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_node.h"

module_debug element_module_header("element");

void (*graphics_moveto_func)(double, double, double) = nullptr;
void (*graphics_lineto_func)(double, double, double) = nullptr;

ENTITY_DEF_LISTS(ELEM, ENTITY, "elem", "elem", "elem")
ENTITY_DEF_LISTS(ELEM1D, ELEM, "1d", "1d", "1d")
ENTITY_DEF_LISTS(ELEM2D, ELEM, "2d", "2d", "2d")

namespace {
// The id of a curve element whose curve is a straight line (or not yet made).
char const straight_id[] = "s";
// Longest curve identifier a curve element's record may hold.
int const curve_id_size = 256;
}  // namespace

// ---- ELEM

ELEM::ELEM() : next_(nullptr), previous_(nullptr) {}

ELEM::ELEM(ELEM const *other) : ELEM() { *this = *other; }

ELEM::~ELEM() { check_destroy(); }

void ELEM::lose() { ENTITY::lose(); }

void ELEM::set_next(ELEM *e) {
    backup();
    next_ = e;
}

void ELEM::set_previous(ELEM *e) {
    backup();
    previous_ = e;
}

void ELEM::write_fields(mesh_ref_writer const &w) const {
    write_id_level("elem", ELEM_LEVEL);
    w.write_chain(attrib(), true);
}

void ELEM::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list)); }

void ELEM::save(scan_list &numbering) const { write_fields(mesh_ref_writer(numbering)); }

void ELEM::restore_common() { ENTITY::restore_common(); }

void ELEM::fix_common(ENTITY **array) { ENTITY::fix_common(array); }

void ELEM::fix_pointers(scan_list &numbering) {
    set_attrib(mesh_ref_fixer(numbering).fixed_as<ATTRIB>(attrib(), mesh_ref_attrib, is_ATTRIB_MESH));
}

void ELEM::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

void ELEM::copy_common(ENTITY_LIST &list, ELEM const *from) { ENTITY::copy_common(list, from); }

void ELEM::copy_attrib_number(ELEM *copy, scan_list &source) const {
    ATTRIB const *kept = mesh_kept_attrib(attrib(), true);
    ATTRIB_MESH const *a = is_ATTRIB_MESH(kept) ? static_cast<ATTRIB_MESH const *>(kept) : nullptr;
    copy->set_attrib(reinterpret_cast<ATTRIB *>(index_pointer(source.lookup_attrib(a))));
}

void ELEM::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Next pointer", next_, fp);
    debug_old_pointer("Previous pointer", previous_, fp);
}

ELEM &ELEM::operator*=(transf const &) { return *this; }

int ELEM::operator==(ELEM const *) const { return 0; }

void ELEM::check(int) const {}

box ELEM::bound() { return static_cast<ELEM const *>(this)->bound(); }

box ELEM::bound() const { return box(); }

ELEM *ELEM::copy(scan_list &) const { return nullptr; }

// ---- ELEM1D

ELEM1D::ELEM1D() : start_(nullptr), end_(nullptr), equation_(nullptr), cached_box_(nullptr) {}

ELEM1D::ELEM1D(P1NODE *start, P1NODE *end, curve *equation)
    : start_(start), end_(end), equation_(equation), cached_box_(nullptr) {}

ELEM1D::ELEM1D(ELEM1D const *other) : ELEM1D() { *this = *other; }

ELEM1D::ELEM1D(ELEM1D const &other)
    : ELEM(other), start_(other.start_), end_(other.end_),
      equation_(other.equation_ ? other.equation_->make_copy() : nullptr), cached_box_(nullptr) {}

ELEM1D &ELEM1D::operator=(ELEM1D const &other) {
    if (this == &other)
        return *this;
    // Copy first: a copy that raises leaves this element as it was.
    curve *c = other.equation_ ? other.equation_->make_copy() : nullptr;
    ELEM::operator=(other);
    start_ = other.start_;
    end_ = other.end_;
    delete equation_;
    equation_ = c;
    delete cached_box_;
    cached_box_ = nullptr;
    return *this;
}

ELEM1D::~ELEM1D() {
    check_destroy();
    delete equation_;
    delete cached_box_;
}

void ELEM1D::lose() { ELEM::lose(); }

void ELEM1D::set_start(P1NODE *n) {
    backup();
    start_ = n;
}

void ELEM1D::set_end(P1NODE *n) {
    backup();
    end_ = n;
}

curve const &ELEM1D::equation() const {
    if (equation_ == nullptr)
        return null_ref_object<curve>();
    return *equation_;
}

void ELEM1D::set_equation(curve *c) {
    backup();
    if (equation_ != nullptr && equation_ != c)
        delete equation_;
    equation_ = c;
}

void ELEM1D::set_bound(box *b) {
    backup();
    if (cached_box_ != b)
        delete cached_box_;
    cached_box_ = b;
}

void ELEM1D::write_fields(mesh_ref_writer const &w) const {
    write_id_level("1d", ELEM1D_LEVEL);
    ELEM::write_fields(w);
    // Inside its mesh a straight is remade from the end nodes; an entity record (a history)
    // has no composite curve to do that and keeps the curve whole.
    // Only a unit-speed straight: one of another scale would come back at another speed, its
    // node parameters then mapping to other points.
    // Below 103 a curve's kind is a number, which no name can stand beside: the curve is whole.
    if (save_version_number < 103)
        save_curve(equation_);
    else if (equation_ == nullptr || (w.by_number() && equation_->type() == 1 &&
                                 fabs(static_cast<straight const *>(equation_)->param_scale - 1.0) <= resnor))
        write_id(straight_id);
    else
        equation_->save();
}

void ELEM1D::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list)); }

void ELEM1D::save(scan_list &numbering) const { write_fields(mesh_ref_writer(numbering)); }

void ELEM1D::restore_common() {
    ELEM::restore_common();
    if (restore_version_number < 103) {
        equation_ = restore_curve();
        return;
    }
    char id[curve_id_size];
    id[0] = 0;
    read_id(id, curve_id_size);
    // "s" leaves the curve to the composite curve, which makes the straight between the nodes.
    if (id[0] == 0 || strcmp(id, straight_id) == 0)
        equation_ = nullptr;
    else
        equation_ = dispatch_restore_cu(id);
}

void ELEM1D::fix_common(ENTITY **array) { ELEM::fix_common(array); }

void ELEM1D::copy_scan(ENTITY_LIST &list) const { ELEM::copy_scan(list); }

void ELEM1D::copy_common(ENTITY_LIST &list, ELEM1D const *from) {
    ELEM::copy_common(list, from);
    curve *c = from->equation_ ? from->equation_->make_copy() : nullptr;
    delete equation_;
    equation_ = c;
}

ELEM *ELEM1D::copy(scan_list &source) const {
    curve *c = equation_ ? equation_->make_copy() : nullptr;
    ELEM1D *e = new ELEM1D(nullptr, nullptr, c);
    copy_attrib_number(e, source);
    return e;
}

void ELEM1D::debug_ent(FILE *fp) const {
    ELEM::debug_ent(fp);
    debug_old_pointer("Start pointer", start_, fp);
    debug_old_pointer("End pointer", end_, fp);
    if (equation_ != nullptr && fp != nullptr)
        equation_->debug("\t", fp);
    if (fp)
        obri_fprintf(fp, "\n");
}

ELEM &ELEM1D::operator*=(transf const &t) {
    backup();
    delete cached_box_;
    cached_box_ = nullptr;
    if (equation_ != nullptr)
        *equation_ *= t;
    return *this;
}

box ELEM1D::bound() const {
    if (cached_box_ != nullptr)
        return *cached_box_;
    if (equation_ == nullptr || equation_->type() == 1) {
        if (start_ != nullptr && end_ != nullptr)
            return box(start_->coords(), end_->coords());
        if (equation_ == nullptr)
            return box();
    }
    return equation_->bound(equation_->param_range());
}

box ELEM1D::bound() {
    box const b = static_cast<ELEM1D const *>(this)->bound();
    if (cached_box_ == nullptr) {
        backup();
        cached_box_ = new box(b);
    }
    return b;
}

void ELEM1D::sketch(transf const &) const {}

interval ELEM1D::param_range() { return static_cast<ELEM1D const *>(this)->param_range(); }

interval ELEM1D::param_range() const {
    if (start_ == nullptr || end_ == nullptr)
        return interval();
    return interval(start_->t(), end_->t());
}

// ---- ELEM2D

ELEM2D::ELEM2D() : mark_(0) {}

ELEM2D::ELEM2D(ELEM2D const *other) : ELEM2D() { *this = *other; }

ELEM2D::~ELEM2D() { check_destroy(); }

void ELEM2D::lose() { ELEM::lose(); }

void ELEM2D::write_fields(mesh_ref_writer const &w) const {
    write_id_level("2d", ELEM2D_LEVEL);
    ELEM::write_fields(w);
    for (int i = 0; i < node_count(); ++i)
        w.write(index_node(i), mesh_ref_node);
    for (int i = 0; i < element_count(); ++i)
        w.write(index_element(i), mesh_ref_element);
}

void ELEM2D::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list)); }

void ELEM2D::save(scan_list &numbering) const { write_fields(mesh_ref_writer(numbering)); }

void ELEM2D::restore_common() {
    ELEM::restore_common();
    for (int i = 0; i < node_count(); ++i)
        private_set_node(i, reinterpret_cast<NODE *>(read_ptr()));
    for (int i = 0; i < element_count(); ++i)
        private_set_element(i, reinterpret_cast<ELEM2D *>(read_ptr()));
}

namespace {
void fix_corners(ELEM2D *e, mesh_ref_fixer const &f, void (*set_node)(ELEM2D *, int, NODE *),
                 void (*set_elem)(ELEM2D *, int, ELEM2D *)) {
    int const nn = e->node_count();
    for (int i = 0; i < nn; ++i)
        set_node(e, i, f.fixed_as<NODE>(e->index_node(i), mesh_ref_node, is_NODE));
    int const ne = e->element_count();
    for (int i = 0; i < ne; ++i)
        set_elem(e, i, f.fixed_as<ELEM2D>(e->index_element(i), mesh_ref_element, is_ELEM2D));
}
}  // namespace

void ELEM2D::fix_common(ENTITY **array) {
    ELEM::fix_common(array);
    fix_corners(
        this, mesh_ref_fixer(array), [](ELEM2D *e, int i, NODE *n) { e->private_set_node(i, n); },
        [](ELEM2D *e, int i, ELEM2D *n) { e->private_set_element(i, n); });
}

void ELEM2D::fix_pointers(scan_list &numbering) {
    ELEM::fix_pointers(numbering);
    fix_corners(
        this, mesh_ref_fixer(numbering), [](ELEM2D *e, int i, NODE *n) { e->private_set_node(i, n); },
        [](ELEM2D *e, int i, ELEM2D *n) { e->private_set_element(i, n); });
}

void ELEM2D::copy_scan(ENTITY_LIST &list) const {
    ELEM::copy_scan(list);
    for (int i = 0; i < node_count(); ++i)
        list.add(index_node(i));
    for (int i = 0; i < element_count(); ++i)
        list.add(index_element(i));
}

void ELEM2D::copy_common(ENTITY_LIST &list, ELEM2D const *from) {
    ELEM::copy_common(list, from);
    mark_ = from->mark_;
    for (int i = 0; i < from->node_count(); ++i) {
        NODE *n = from->index_node(i);
        private_set_node(i, reinterpret_cast<NODE *>(index_pointer(n ? list.lookup(n) : -1)));
    }
    for (int i = 0; i < from->element_count(); ++i) {
        ELEM2D *n = from->index_element(i);
        private_set_element(i, reinterpret_cast<ELEM2D *>(index_pointer(n ? list.lookup(n) : -1)));
    }
}

void ELEM2D::copy_numbers(ELEM2D *copy, scan_list &source) const {
    copy_attrib_number(copy, source);
    for (int i = 0; i < node_count(); ++i)
        copy->private_set_node(i, reinterpret_cast<NODE *>(index_pointer(source.lookup_node(index_node(i)))));
    for (int i = 0; i < element_count(); ++i)
        copy->private_set_element(
            i, reinterpret_cast<ELEM2D *>(index_pointer(source.lookup_element(index_element(i)))));
}

ELEM *ELEM2D::copy(scan_list &source) const {
    ELEM2D *e = new ELEM2D;
    copy_numbers(e, source);
    return e;
}

void ELEM2D::debug_ent(FILE *fp) const {
    ELEM::debug_ent(fp);
    for (int i = 0; i < node_count(); ++i)
        debug_old_pointer("Node pointer", index_node(i), fp);
    for (int i = 0; i < element_count(); ++i)
        debug_old_pointer("Element pointer", index_element(i), fp);
}

int ELEM2D::operator==(ELEM const *other) const {
    if (!is_ELEM2D(other))
        return 0;
    ELEM2D const *o = static_cast<ELEM2D const *>(other);
    for (int i = 0; i < node_count(); ++i)
        if (index_node(i) != o->index_node(i))
            return 0;
    return 1;
}

box ELEM2D::bound() { return static_cast<ELEM2D const *>(this)->bound(); }

box ELEM2D::bound() const {
    box b;
    for (int i = 0; i < node_count(); ++i)
        if (NODE *n = index_node(i))
            b |= box(n->coords());
    return b;
}

void ELEM2D::private_set_node(int, NODE *) {}
void ELEM2D::private_set_element(int, ELEM2D *) {}
int ELEM2D::node_count() const { return 0; }
int ELEM2D::element_count() const { return 0; }
NODE *ELEM2D::index_node(int) const { return nullptr; }
ELEM2D *ELEM2D::index_element(int) const { return nullptr; }
int ELEM2D::lookup_node(NODE const *) const { return 0; }
int ELEM2D::lookup_element(ELEM const *) const { return 0; }

int ELEM2D::node_position(NODE const *n) const {
    int const count = node_count();
    for (int i = 0; i < count; ++i)
        if (index_node(i) == n)
            return i;
    return count;
}

ELEM2D *ELEM2D::next_element(NODE const *n) const { return index_element(node_position(n)); }

ELEM2D *ELEM2D::previous_element(NODE const *n) const {
    int const i = node_position(n);
    return i > 0 ? index_element(i - 1) : index_element(element_count() - 1);
}

NODE *ELEM2D::next_node(ELEM2D const *neighbour) const {
    int j = 0;
    int const count = element_count();
    while (j < count && index_element(j) != neighbour)
        ++j;
    return j < node_count() - 1 ? index_node(j + 1) : index_node(0);
}

NODE *ELEM2D::previous_node(ELEM2D const *neighbour) const {
    int j = 0;
    int const count = element_count();
    while (j < count && index_element(j) != neighbour)
        ++j;
    return index_node(j);
}

NODE *ELEM2D::next_vertex_node(NODE const *n) const {
    int const k = lookup_node(n);
    return k + 1 == node_count() ? index_node(0) : index_node(k + 1);
}

void ELEM2D::sketch(transf const &t) const {
    if (graphics_moveto_func == nullptr || graphics_lineto_func == nullptr)
        return;
    int const count = node_count();
    if (count == 0 || index_node(0) == nullptr)
        return;
    position const first = index_node(0)->coords() * t;
    graphics_moveto_func(first.x(), first.y(), first.z());
    for (int i = 1; i < count; ++i) {
        if (NODE *n = index_node(i)) {
            position const p = n->coords() * t;
            graphics_lineto_func(p.x(), p.y(), p.z());
        }
    }
    graphics_lineto_func(first.x(), first.y(), first.z());
}

void ELEM2D::sketch_uv(double) const {}
void ELEM2D::set_node(int, NODE *) {}
void ELEM2D::set_element(int, ELEM2D *) {}

namespace {
position corner(ELEM2D const *e, int i) {
    NODE *n = e->index_node(i);
    return n ? n->coords() : position(0, 0, 0);
}
}  // namespace

surface *ELEM2D::surf() const {
    position const p0 = corner(this, 0), p1 = corner(this, 1), p2 = corner(this, 2);
    unit_vector n = normalise((p2 - p1) * (p0 - p1));
    // An element without three distinct corners has no normal of its own.
    if (n.len() == 0)
        n = unit_vector(0, 0, 1);
    return new plane(p0, n);
}

par_box ELEM2D::param_range() { return static_cast<ELEM2D const *>(this)->param_range(); }

par_box ELEM2D::param_range() const { return par_box(unbounded_interval(), unbounded_interval()); }

position ELEM2D::side_mid_pos(int side) const {
    NODE *n = index_node(side);
    NODE *m = n ? next_vertex_node(n) : nullptr;
    if (n == nullptr || m == nullptr)
        return position(0, 0, 0);
    return interpolate(0.5, n->coords(), m->coords());
}

int ELEM2D::inside(position const &) const { return 0; }
int ELEM2D::inside(par_pos const &) const { return 0; }
void ELEM2D::get_node_directions(NODE *, unit_vector &, unit_vector &) const {}

surf_normcone ELEM2D::normal_cone(int) const {
    return surf_normcone(unit_vector(1, 0, 0), 0.0, surface_vardir_none, 0, 0);
}

void ELEM2D::point_perp(position const &, position &, unit_vector &, surf_princurv &, par_pos const &,
                        par_pos &) const {}

unit_vector ELEM2D::point_normal(position const &) const {
    position const p0 = corner(this, 0), p1 = corner(this, 1), p2 = corner(this, 2);
    return normalise((p1 - p0) * (p2 - p1));
}

double ELEM2D::point_cross(position const &p, unit_vector const &d, par_pos const &) const {
    unit_vector const dir = is_null_ref(d) ? unit_vector(1, 0, 0) : d;
    surf_princurv const c = eval_curv(param(p));
    double const a = dir % c.dir2;
    double const b = dir % c.dir1;
    return c.cur1 * a * a + c.cur2 * b * b;
}

par_pos ELEM2D::param(position const &) const { return par_pos(0, 0); }
par_vec ELEM2D::param_unitvec(unit_vector const &, par_pos const &) const { return par_vec(0, 0); }
par_pos ELEM2D::mesh_parameters(par_pos const &) const { return par_pos(0, 0); }
par_vec ELEM2D::mesh_direction(par_vec const &, par_pos const &) const { return par_vec(0, 0); }
par_pos ELEM2D::element_parameters(par_pos const &) const { return par_pos(0, 0); }
position ELEM2D::closest_point(position const &, par_pos const &, par_pos &) const { return position(0, 0, 0); }
void ELEM2D::evaluate(par_pos const &, position &, vector **) const {}
position ELEM2D::eval_position(par_pos const &) const { return position(0, 0, 0); }
unit_vector ELEM2D::eval_normal(par_pos const &) const { return unit_vector(1, 0, 0); }

surf_princurv ELEM2D::eval_curv(par_pos const &) const {
    return surf_princurv(unit_vector(1, 0, 0), 0.0, unit_vector(1, 0, 0), 0.0);
}

unit_vector ELEM2D::eval_side_deriv(par_pos const &) const { return unit_vector(1, 0, 0); }
NODE *ELEM2D::eval_node(par_pos const &) const { return nullptr; }
ELEM2D *ELEM2D::eval_neighbor(par_pos const &) const { return nullptr; }
void ELEM2D::make_compatible(par2_tree *) {}
