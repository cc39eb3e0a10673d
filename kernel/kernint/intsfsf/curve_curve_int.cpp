/*
 * Implements the curve-curve intersection record and the operations on its singly linked lists. A
 * record owns its user data but not its successor, so whole lists are freed through zk_delete_cci,
 * which the trimming code also uses to discard a partial result. Sorting relinks the existing
 * records by way of a temporary pointer array, while trimming leaves its input alone and builds
 * copies. Trimming relies on ascending param1, the default order of the sort.
 */
#include "kernel/kernint/intsfsf/curve_curve_int.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

curve_curve_userdata::~curve_curve_userdata() {}

curve_curve_int::curve_curve_int(curve_curve_int *nxt, position const &pt, double t1, double t2)
    : next(nxt), point(pt), param1(t1), param2(t2), low_rel(cur_cur_unknown), high_rel(cur_cur_unknown),
      user_data(nullptr) {}

curve_curve_int::curve_curve_int(curve_curve_int const &o)
    : next(o.next), point(o.point), param1(o.param1), param2(o.param2), low_rel(o.low_rel), high_rel(o.high_rel),
      user_data(nullptr) {}

// Only the user data goes with the record; the rest of the list stays allocated.
curve_curve_int::~curve_curve_int() { delete user_data; }

void curve_curve_int::debug(FILE *fp) const {
    point.debug(fp);
    obri_fprintf(fp, " (");
    debug_real(param1, fp);
    obri_fprintf(fp, ", ");
    debug_real(param2, fp);
    obri_fprintf(fp, "), %s:%s", curve_curve_rel_name(low_rel), curve_curve_rel_name(high_rel));
}

void zk_debug_cci(curve_curve_int *head, FILE *fp, char const *) {
    for (curve_curve_int *c = head; c; c = c->next) {
        obri_fprintf(fp, " cci record:  ");
        c->debug(fp);
        obri_fprintf(fp, "\n");
    }
}

namespace {

// Both comparisons are strict, so two keys are equal when neither is before the other; sort_range
// depends on this for its middle group.
struct cci_order {
    int descending, by_second;
    double key(curve_curve_int const *c) const { return by_second ? c->param2 : c->param1; }
    bool before(double a, double b) const { return descending ? a > b : a < b; }
};

// Quicksort on the middle element. Keys equal to the pivot gather beside it and are left out
// of both parts, and only the smaller part recurses, so equal keys cost linear time and the
// depth stays logarithmic.
void sort_range(curve_curve_int **a, int lo, int hi, cci_order const &ord) {
    // With ascending keys 5, 2, 5, 1, 5 the pivot is the middle 5. The pass ends with 1, 2, 5, 5,
    // 5, lt = 2 and gt = 5, so only positions 0 and 1 still need sorting.
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        curve_curve_int *t = a[lo];
        a[lo] = a[mid];
        a[mid] = t;
        double pivot = ord.key(a[lo]);
        // a[lo+1 .. lt] before the pivot, a[lt+1 .. i-1] equal, a[gt .. hi] after.
        int lt = lo, i = lo + 1, gt = hi + 1;
        while (i < gt) {
            double k = ord.key(a[i]);
            if (ord.before(k, pivot)) {
                ++lt;
                t = a[lt];
                a[lt] = a[i];
                a[i] = t;
                ++i;
            } else if (ord.before(pivot, k)) {
                // The record swapped in from position gt has not been compared yet, so i stays
                // where it is.
                --gt;
                t = a[gt];
                a[gt] = a[i];
                a[i] = t;
            } else {
                ++i;
            }
        }
        // The pivot waited at lo during the scan; the swap puts it next to its equals, and the
        // record that moves to lo belongs before it.
        t = a[lo];
        a[lo] = a[lt];
        a[lt] = t;
        // Now a[lo .. lt-1] before, a[lt .. gt-1] equal, a[gt .. hi] after.
        if (lt - lo < hi - gt) {
            // The part may be empty (lt - 1 < lo), in which case the call returns at once. The
            // larger part is handled by the next turn of the loop.
            sort_range(a, lo, lt - 1, ord);
            lo = gt;
        } else {
            sort_range(a, gt, hi, ord);
            hi = lt - 1;
        }
    }
}

}  // namespace

// The order of equal keys is not kept: three records with the same key come out with the second
// one first, because the middle element is swapped to the front as pivot.
void zk_sort_cci(curve_curve_int *&head, int descending, int by_second) {
    if (head == nullptr)
        return;
    curve_curve_int **volatile array = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        int n = 0;
        for (curve_curve_int *c = head; c; c = c->next)
            ++n;
        // The links are rewritten only after the allocation and the sort, so a failed allocation
        // leaves the list as it was.
        array = new curve_curve_int *[n];
        int k = 0;
        for (curve_curve_int *c = head; c; c = c->next)
            array[k++] = c;
        sort_range(array, 0, n - 1, cci_order{descending, by_second});
        for (int i = 0; i + 1 < n; ++i)
            array[i]->next = array[i + 1];
        // The record that is now last may have had a successor before the sort; without this the
        // list could run in a circle.
        array[n - 1]->next = nullptr;
        head = array[0];
    EXCEPTION_CATCH(true)
        delete[] array;
    EXCEPTION_END
}

void zk_delete_cci(curve_curve_int *&head) {
    while (head) {
        // The successor must be read before the record that holds it is deleted.
        curve_curve_int *n = head->next;
        delete head;
        head = n;
    }
}

// Records at 1, 2, 3, 4 and 5 trimmed to [2, 3] give copies of 2 and 3, with a copy of 1 in before
// and a copy of 5 in after. If no record lies in the range, the result and both neighbours are
// null. With keep_all the neighbours are null too.
curve_curve_int *zk_trim_cci_to_range(int keep_all, curve_curve_int *head, double lo, double hi,
                                      curve_curve_int *&before, curve_curve_int *&after) {
    before = nullptr;
    after = nullptr;
    curve_curve_int *volatile result = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        curve_curve_int *last = nullptr;
        bool taken = false;
        curve_curve_int *prev = nullptr;
        for (curve_curve_int *c = head; c; prev = c, c = c->next) {
            bool in = keep_all || (lo - resnor < c->param1 && c->param1 < hi + resnor);
            if (in) {
                if (!taken && prev) {
                    // The copy constructor also copies next, so each copy is cut loose from the
                    // caller's list here and below.
                    before = new curve_curve_int(*prev);
                    before->next = nullptr;
                }
                curve_curve_int *copy = new curve_curve_int(*c);
                copy->next = nullptr;
                if (last)
                    last->next = copy;
                else
                    result = copy;
                last = copy;
                taken = true;
            } else if (taken) {
                if (c->next) {
                    after = new curve_curve_int(*c->next);
                    after->next = nullptr;
                }
                // The input is sorted, so no later record can be in the range again.
                break;
            }
        }
    EXCEPTION_CATCH(true)
        // A pending interrupt raises at the end as an error does: nothing is handed back then.
        if (error_no != 0 || obri_interrupted()) {
            curve_curve_int *r = result;
            zk_delete_cci(r);
            result = nullptr;
            delete before;
            before = nullptr;
            delete after;
            after = nullptr;
        }
    EXCEPTION_END
    return result;
}
