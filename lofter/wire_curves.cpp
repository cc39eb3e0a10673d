/*
 * Makes separate curves from the coedges of section wires. zk_create_curves_from_wires calls
 * zk_create_curves_from_wire for each wire and moves the results into one flat array in wire
 * order, without marking where a wire begins. The caller owns the returned array and its curves;
 * on an error, what was made is freed.
 */
#include "lofter/wire_curves.h"

#include "kernel/geomhusk/zk_curve_helpers.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "lofter/wire_utils.h"

int zk_create_curves_from_wire(WIRE *wire, curve ***curves) {
    if (wire == nullptr || wire->coedge() == nullptr)
        return 0;
    int const n = zk_no_coedges_in_wire(wire);
    COEDGE *first = wire->coedge();
    curve **arr = nullptr;
    int made = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (first->edge() && first->edge()->geometry()) {
            arr = new curve *[n]();
            for (COEDGE *c = first; c && made < n; c = zk_wire_walk_next(c, first)) {
                curve *k = zk_coedge_curve(c);
                // A coedge that yields no curve is passed over, so the count returned can be less
                // than the number of coedges.
                if (k == nullptr)
                    continue;
                // Stored before it is limited, so that the error block frees it if limiting fails.
                arr[made++] = k;
                interval range = c->edge()->param_range();
                // A reversed coedge runs through negated parameters: an edge range of 2 to 5
                // becomes -5 to -2.
                if (c->sense())
                    range = -range;
                k->limit(range);
            }
        } else {
            // A point section: one curve, whatever the count of its coedges.
            arr = new curve *[1]();
            arr[made++] = new degenerate_curve(first->edge() ? first->edge()->start_pos() : position(0, 0, 0));
        }
    EXCEPTION_CATCH(false)
        if (arr)
            for (int i = 0; i < made; ++i)
                delete arr[i];
        delete[] arr;
    EXCEPTION_END
    *curves = arr;
    return made;
}

int zk_create_curves_from_wires(int num_wires, WIRE **wires, curve ***curves) {
    int total = 0;
    for (int i = 0; i < num_wires; ++i)
        total += zk_no_coedges_in_wire(wires[i]);
    curve **all = nullptr, **one = nullptr;
    int made = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        all = new curve *[total > 0 ? total : 1]();
        for (int i = 0; i < num_wires; ++i) {
            // Cleared first, because a wire without coedges returns 0 and leaves the pointer
            // untouched.
            one = nullptr;
            int const n = zk_create_curves_from_wire(wires[i], &one);
            for (int k = 0; k < n && made < total; ++k)
                all[made++] = one[k];
            // Only the array goes; its curves have passed to the joint one.
            delete[] one;
            one = nullptr;
        }
    EXCEPTION_CATCH(false)
        for (int i = 0; i < made; ++i)
            delete all[i];
        delete[] all;
        all = nullptr;
    EXCEPTION_END
    *curves = all;
    return made;
}
