/*
 * Wraps one parameter line of a surface in an intersection record and links it at the tail of the
 * caller's list. Both entry points share add_param_line and differ only in the direction flag. The
 * list changes only once the record is complete, so a raise before that leaves it alone.
 */
#include "intersct/zk_husk/utils/param_line.h"

#include <memory>

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"

namespace {

void add_param_line(surface const &sf, bool along_u, double at, box const &region, surf_surf_int *&list,
                    surface *&aux) {
    std::unique_ptr<curve> c(along_u ? sf.u_param_line(at) : sf.v_param_line(at));
    if (!c)
        return;
    interval const run = along_u ? sf.param_range_u(region) : sf.param_range_v(region);
    bool const periodic = (along_u ? sf.periodic_u() : sf.periodic_v()) != 0;
    surf_surf_term *st = nullptr, *et = nullptr;
    // The record takes its own use of each term; ours go on every path.
    struct hold {
        // References, so the destructor sees terms assigned after held is made.
        surf_surf_term *&a, *&b;
        ~hold() {
            if (a)
                a->remove();
            if (b)
                b->remove();
        }
    } held{st, et};
    // A periodic line closes on itself and has no ends; an unbounded side likewise keeps a null
    // term.
    if (!periodic) {
        if (run.bounded_below()) {
            st = new surf_surf_term(c->eval_position(run.start_pt()));
            st->add();
        }
        if (run.bounded_above()) {
            et = new surf_surf_term(c->eval_position(run.end_pt()));
            et->add();
        }
    }
    std::unique_ptr<surf_surf_int> rec(new surf_surf_int(c.get(), nullptr, st, et));
    // Released only now, so a raise from new still frees the curve through c.
    c.release();
    rec->pcurve1 = rec->int_curve->pcur(1);
    surf_surf_int **end = &list;
    while (*end)
        end = &(*end)->next;
    *end = rec.release();
    aux = nullptr;
}

}  // namespace

void zk_surface_u_param_line(surface const &sf, double v, box const &region, surf_surf_int *&list, surface *&aux) {
    add_param_line(sf, true, v, region, list, aux);
}

void zk_surface_v_param_line(surface const &sf, double u, box const &region, surf_surf_int *&list, surface *&aux) {
    add_param_line(sf, false, u, region, list, aux);
}
