/*
 * Converts the spline library's intersection records for two curves into a new list of
 * curve_curve_int in the same order. The library's list is needed only during the copy and is
 * freed on success and on error alike.
 */
#include "kernel/kernint/intsfsf/bs3_curve_cci.h"

#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_curve_int.h"

namespace {
void delete_records(bs3_curve_int_rec *r) {
    while (r) {
        bs3_curve_int_rec *n = r->next;
        delete r;
        r = n;
    }
}
}  // namespace

curve_curve_int *bs3_curve_bs3_curve_int(bs3_curve a, bs3_curve b, double tol) {
    bs3_curve_int_rec *volatile recs = nullptr;
    curve_curve_int *volatile head = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        recs = bs3_curve_bs3_curve_records(a, b, tol);
        curve_curve_int *last = nullptr;
        for (bs3_curve_int_rec *r = recs; r; r = r->next) {
            curve_curve_int *c = new curve_curve_int(nullptr, r->point, r->param1, r->param2);
            // The two libraries number the relations alike.
            c->low_rel = r->low_rel;
            c->high_rel = r->high_rel;
            // Each record is linked as soon as it is made, so after an error the cleanup reaches
            // the partial list through head.
            if (last)
                last->next = c;
            else
                head = c;
            last = c;
        }
    EXCEPTION_CATCH(true)
        delete_records(recs);
        recs = nullptr;
        if (error_no != 0 || obri_interrupted()) {
            // zk_delete_cci takes a reference to a plain pointer, which the volatile head cannot
            // bind to, hence the copy.
            curve_curve_int *h = head;
            zk_delete_cci(h);
            head = nullptr;
        }
    EXCEPTION_END
    return head;
}
