#pragma once
// int_cur_extension: the extenders' way into the definitions they change in place (the
// approximation, its parameter curves, surfaces, discontinuities and safe range), and the few
// steps that only a definition's own kind may take. Nothing else uses it.

#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/intcur/silh_int_cur.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

class int_cur_extension {
public:
    static bs3_curve &cur(int_cur &c) { return c.cur_data; }
    static double &fitol(int_cur &c) { return c.fitol_data; }
    static surface *&surf1(int_cur &c) { return c.surf1_data; }
    static surface *&surf2(int_cur &c) { return c.surf2_data; }
    static bs2_curve &pcur1(int_cur &c) { return c.pcur1_data; }
    static bs2_curve &pcur2(int_cur &c) { return c.pcur2_data; }
    static discontinuity_info &disc(int_cur &c) { return c.disc_info; }
    static interval &safe(int_cur &c) { return c.safe_range; }

    // Both ranges over the surfaces become unbounded.
    static void free_over_surface(off_int_cur &c) {
        c.range1 = unbounded_interval();
        c.range2 = unbounded_interval();
    }
    // A new bounded surface over the box and a fresh unevaluated point on it.
    static void rebound(silh_int_cur &c, par_box const &b) { c.make_bounded(&b); }
    // The definition run the other way, over the negated range (a traced piece that runs
    // against the curve it is to join).
    static void reverse(int_cur &c) {
        if (c.cur_data == nullptr)
            return;
        interval const r = bs3_curve_range(c.cur_data);
        bs3_curve_reverse(c.cur_data);
        bs3_curve_reparam(-r.end_pt(), -r.start_pt(), c.cur_data);
        for (bs2_curve p : {c.pcur1_data, c.pcur2_data})
            if (p) {
                interval const pr = bs2_curve_range(p);
                bs2_curve_reverse(p);
                bs2_curve_reparam(-pr.end_pt(), -pr.start_pt(), p);
            }
        c.safe_range = -c.safe_range;
        c.disc_info.negate();
        if (off_int_cur *o = dynamic_cast<off_int_cur *>(&c)) {
            o->range1 = -o->range1;
            o->range2 = -o->range2;
        }
    }
    // The holder's discontinuity cache no longer matches its definition.
    static void stale(intcurve const &c) { c.stale(); }
};
