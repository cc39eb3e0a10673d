// The vertex blend in the save file: the "vertexblendsur" record of the surface, the records of
// its sides, the registry through which a side is read by its kind's name, and the table of
// the forms of circular sides. The approximation is never saved; restore makes it again.

#include <string.h>

#include <cmath>

#include <memory>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/d3_vbl_errmod.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

// Plain data, ready before any registration runs.
constinit BDY_GEOM_restore_def *bdy_defs = nullptr;
constinit int bdy_def_count = 0;

constexpr enum_entry circle_form_entries[] = {
    {0, "cylinder"}, {1, "torus"}, {2, "pipe"}, {3, "given_twist"}, {-9999, nullptr},
};
constexpr enum_table bdy_circle_form_table(circle_form_entries);

// Side counts a file may give; anything else is a damaged file.
int const max_sides = 1024;
// Saved grid sizes taken as they stand; others are rebuilt from scratch.
int const min_saved_grid = 2, max_saved_grid = 500;

struct bs2_holder {
    bs2_curve c = nullptr;
    ~bs2_holder() {
        if (c != nullptr)
            bs2_curve_delete(c);
    }
};

void write_tag(char const *name, int number) {
    if (save_version_number >= 200)
        write_id(name);
    else
        write_int(number);
}

// The pcurve's record: its surface, its B-spline, its sense and fit tolerance.
void save_pcurve_data(pcurve const &p, bool line_end) {
    save_surface(p.surf());
    write_newline(1);
    bs2_curve_save(p.cur());
    write_newline(1);
    write_logical(p.reversed(), 200, "forward", "reversed");
    write_real(p.fitol());
    if (line_end)
        write_newline(1);
}

// A pcurve on [0, 1] from its record.
std::unique_ptr<pcurve> restore_pcurve_data() {
    std::unique_ptr<surface> s(restore_surface());
    bs2_holder b;
    b.c = bs2_curve_restore();
    int const rev = read_logical("forward", "reversed");
    double const fitol = read_real();
    if (s == nullptr || b.c == nullptr)
        sys_error(UNRECOGNIZED_BDY_GEOM);
    std::unique_ptr<pcurve> p(new pcurve(b.c, fitol, *s));
    b.c = nullptr;
    if (rev)
        p->negate();
    p->reparam(0.0, 1.0);
    return p;
}

std::unique_ptr<curve> restore_some_curve() {
    std::unique_ptr<curve> c(restore_curve());
    if (c == nullptr)
        sys_error(UNRECOGNIZED_BDY_GEOM);
    return c;
}

// A kind made with the default construction parameters and read; freed when reading raises.
template <class K>
BDY_GEOM *restore_kind() {
    BDY_GEOM *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new K;
        made->restore();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}

int pcurve_number = -1, plane_number = -1, circle_number = -1, degenerate_number = -1;

// One ordered list: the numbers 0 to 3 are the kinds' codes in old files.
BDY_GEOM_restore_def const bdy_kinds[] = {
    {"pcurve", restore_kind<BDY_GEOM_PCURVE>, pcurve_number},
    {"plane", restore_kind<BDY_GEOM_PLANE>, plane_number},
    {"circle", restore_kind<BDY_GEOM_CIRCLE>, circle_number},
    {"degenerate", restore_kind<BDY_GEOM_DEG>, degenerate_number},
};

// Old files name the kind by its number.
BDY_GEOM *restore_by_number(int code) {
    for (BDY_GEOM_restore_def const &d : bdy_kinds)
        if (BDY_GEOM_kind_number(d.name()) == code)
            return d.restore();
    sys_error(UNRECOGNIZED_BDY_GEOM);
    return nullptr;
}

subtype_object *restore_vbl_surf() { return restore_subtype_kind([] { return new VBL_SURF; }); }

restore_subtype_def const vertexblendsur_def("vertexblendsur", restore_vbl_surf);

subtype_object *restore_vbl_offsurf() { return restore_subtype_kind([] { return new VBL_OFFSURF; }); }

restore_subtype_def const offsetvbsur_def("offsetvbsur", restore_vbl_offsurf);

}  // namespace

void VBL_SURF_savres_anchor() {}

// ---- the registry

BDY_GEOM_restore_def::BDY_GEOM_restore_def(char const *name, BDY_GEOM *(*restore)(), int &number)
    : next_(bdy_defs), name_(name), restore_(restore) {
    bdy_defs = this;
    number = bdy_def_count++;
}

BDY_GEOM_restore_def::~BDY_GEOM_restore_def() {
    for (BDY_GEOM_restore_def **link = &bdy_defs; *link != nullptr; link = &(*link)->next_)
        if (*link == this) {
            *link = next_;
            break;
        }
}

BDY_GEOM_restore_def *BDY_GEOM_restore_defs() { return bdy_defs; }

int BDY_GEOM_kind_number(char const *name) {
    if (strcmp(name, "pcurve") == 0)
        return pcurve_number;
    if (strcmp(name, "plane") == 0)
        return plane_number;
    if (strcmp(name, "circle") == 0)
        return circle_number;
    if (strcmp(name, "degenerate") == 0)
        return degenerate_number;
    return -1;
}

BDY_GEOM *BDY_GEOM_restore() {
    char name[256];
    read_id(name, (int)sizeof name);
    for (BDY_GEOM_restore_def *d = bdy_defs; d != nullptr; d = d->next())
        if (strcmp(d->name(), name) == 0)
            return d->restore();
    sys_error(UNRECOGNIZED_BDY_GEOM);
    return nullptr;
}

// ---- the common part

void BDY_GEOM::save() const {
    if (save_version_number == 105) {
        write_real(fullness_);
        return;
    }
    // Below 105 as from 106: that is what a reader of those versions reads.
    write_logical(cross_curve_, 200, "non_cross", "cross");
    write_vector(magic_);
    write_logical(smooth0_, 200, "non_smooth", "smooth");
    write_logical(smooth1_, 200, "non_smooth", "smooth");
    write_real(fullness_);
    write_newline(1);
}

void BDY_GEOM::restore() {
    if (restore_version_number == 105) {
        double const f = read_real();
        fullness_ = f != 0.0 ? 1.0 : 0.0;
        smooth0_ = smooth1_ = 1;
        return;
    }
    cross_curve_ = read_logical("non_cross", "cross");
    magic_ = normalise(read_vector());
    smooth0_ = read_logical("non_smooth", "smooth");
    smooth1_ = read_logical("non_smooth", "smooth");
    fullness_ = read_real();
}

// ---- the kinds

void BDY_GEOM_PCURVE::save() const {
    write_tag("pcurve", BDY_GEOM_kind_number("pcurve"));
    BDY_GEOM::save();
    // The reader of 105 takes the cross-curve flag here.
    if (save_version_number == 105)
        write_int(cross_curve_);
    save_pcurve_data(*pcur, true);
}

void BDY_GEOM_PCURVE::restore() {
    BDY_GEOM::restore();
    if (restore_version_number == 105)
        cross_curve_ = read_int();
    std::unique_ptr<pcurve> p = restore_pcurve_data();
    set_geometry(*p, NULL_REF);
}

void BDY_GEOM_PLANE::save() const {
    write_tag("plane", BDY_GEOM_kind_number("plane"));
    BDY_GEOM::save();
    write_vector(normal_);
    write_real(a_);
    write_real(b_);
    write_newline(1);
    save_curve(base_curve);
    write_newline(1);
}

void BDY_GEOM_PLANE::restore() {
    BDY_GEOM::restore();
    if (restore_version_number == 105)
        cross_curve_ = 0;
    unit_vector const nrm = normalise(read_vector());
    double const a = read_real();
    double const b = read_real();
    std::unique_ptr<curve> c = restore_some_curve();
    set_geometry(*c, nrm, a, b);
}

void BDY_GEOM_CIRCLE::save() const {
    write_tag("circle", BDY_GEOM_kind_number("circle"));
    BDY_GEOM::save();
    write_newline(1);
    save_curve(base_curve);
    write_newline(1);
    if (save_version_number >= 200)
        write_enum(form_, bdy_circle_form_table);
    else
        write_int(form_);
    switch (form_) {
    case torus: write_position(torus_centre); break;
    case pipe: save_pcurve_data(*pipe_pcur, false); break;
    case given_twist:
        write_vector(twist0);
        write_vector(twist1);
        write_newline(1);
        break;
    default: break;
    }
    write_real(a_);
    write_real(b_);
    if (save_version_number == 105)
        write_int(radius_ < 0.0);
    else
        write_logical(radius_ < 0.0, 200, "forward", "reversed");
    write_newline(1);
}

void BDY_GEOM_CIRCLE::restore() {
    BDY_GEOM::restore();
    bool const old = restore_version_number == 105;
    if (old)
        cross_curve_ = 1;
    std::unique_ptr<curve> c = restore_some_curve();
    ellipse const *e = dynamic_cast<ellipse const *>(c.get());
    if (e == nullptr)
        sys_error(UNRECOGNIZED_BDY_GEOM);
    int form = 0;
    if (old) {
        // 0 a cylinder, 2 and 3 the later forms as written from 106 on; any other a torus.
        int const flag = read_int();
        form = flag == 0 ? cylinder : flag == 2 ? pipe : flag == 3 ? given_twist : torus;
    } else if (restore_version_number >= 200) {
        form = read_enum(bdy_circle_form_table);
    } else {
        form = read_int();
    }
    position centre(0, 0, 0);
    vector t0(0, 0, 0), t1(0, 0, 0);
    std::unique_ptr<pcurve> p;
    switch (form) {
    case cylinder: break;
    case torus: centre = read_position(); break;
    case pipe: p = restore_pcurve_data(); break;
    case given_twist:
        t0 = read_vector();
        t1 = read_vector();
        break;
    default:
        // A form nobody knows leaves the side without geometry.
        sys_error(UNRECOGNIZED_BDY_GEOM);
    }
    double const a = read_real();
    double const b = read_real();
    if (old)
        read_int();
    else
        read_logical("forward", "reversed");
    switch (form) {
    case cylinder: set_geometry(*e, a, b); break;
    case torus: set_geometry(*e, a, b, centre); break;
    case pipe: set_geometry(*e, a, b, *p); break;
    default: set_geometry(*e, a, b, t0, t1); break;
    }
}

void BDY_GEOM_DEG::save() const {
    write_tag("degenerate", BDY_GEOM_kind_number("degenerate"));
    BDY_GEOM::save();
    write_position(point_);
    write_vector(normal0_);
    write_vector(normal1_);
    write_newline(1);
}

void BDY_GEOM_DEG::restore() {
    BDY_GEOM::restore();
    position const p = read_position();
    unit_vector const n0 = normalise(read_vector());
    unit_vector const n1 = normalise(read_vector());
    set_geometry(p, n0, n1);
}

// ---- the surface

void VBL_SURF::save_data() const {
    settle();
    // Before 103 no reader knows the kind: the approximation is written as an exact surface.
    if (save_version_number <= 102) {
        spl_sur::save_data();
        return;
    }
    write_int(n_);
    for (int i = 0; i < n_; ++i)
        bdy[i]->save();
    write_newline(1);
    write_int(sur_data != nullptr ? grid_size : 0);
    write_real(sur_data != nullptr ? fitol_data : -1.0);
    write_newline(1);
}

namespace {

void make_deferred_vbl_fit(spl_sur &s) { static_cast<VBL_SURF &>(s).make_deferred_approximation(); }

}  // namespace

void VBL_SURF::make_restored_sur(int grid, double err) {
    if (grid != 0)
        make_sur(null, grid, 0, err);
    else
        make_sur(0.05, NULL_REF, 0, -1.0);
}

void VBL_SURF::make_deferred_approximation() {
    // An interrupt or error part way leaves the surface as restore left it, still waiting.
    int const grid_was = grid_size;
    double const coord_tol_was = coord_tol, fitol_was = fitol_data;
    try {
        make_restored_sur(deferred_grid_, deferred_err_);
    } catch (...) {
        set_sur(nullptr);
        grid_size = grid_was;
        coord_tol = coord_tol_was;
        fitol_data = fitol_was;
        _reset();
        throw;
    }
}

void VBL_SURF::restore_data() {
    // Asked first: the sides read below nest other definitions.
    bool const may_defer = restore_may_defer_fit();
    int const n = read_int();
    // Checked before anything is made from it.
    if (n < 3 || n > max_sides)
        sys_error(RESTORE_NO_INT);
    _reallocate(n);
    for (int i = 0; i < n; ++i)
        _store(i, restore_version_number >= 200 ? BDY_GEOM_restore() : restore_by_number(read_int()));
    int const m = read_int();
    double const err = read_real();
    int const grid = m != 0 && restore_version_number != 105 && m >= min_saved_grid && m <= max_saved_grid ? m : 0;
    if (may_defer) {
        deferred_grid_ = grid;
        deferred_err_ = err;
        defer_fit(make_deferred_vbl_fit);
        return;
    }
    make_restored_sur(grid, err);
}

void VBL_SURF::debug(char const *leader, int, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "vertex blend surface\n%s", leader);
    obri_fprintf(fp, "number of sides %d\n%s", n_, leader);
    obri_fprintf(fp, "range:\n%s", leader);
    vbl_param_range().debug(leader, fp);
    obri_fprintf(fp, "\n");
}

// ---- the offset surface

void VBL_OFFSURF::save_data() const {
    if (save_version_number <= 102) {
        VBL_SURF::save_data();
        return;
    }
    write_real(offset_);
    write_newline(1);
    VBL_SURF::save_data();
}

void VBL_OFFSURF::restore_data() {
    offset_ = read_real();
    // A distance that is not a number would fault every evaluation.
    if (!std::isfinite(offset_))
        sys_error(RESTORE_NO_REAL);
    VBL_SURF::restore_data();
}

void VBL_OFFSURF::debug(char const *leader, int brief, FILE *fp) const {
    VBL_SURF::debug(leader, brief, fp);
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "%soffset: ", leader);
    debug_real(offset_, fp);
    obri_fprintf(fp, "\n");
}
