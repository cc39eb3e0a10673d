// Finite-difference completion of the derivative orders that a surface's evaluator does not
// give: order k + 1 from order k at four nearby points, one order per level of recursion.

#include <math.h>

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

constexpr int fixed_orders = 6;
// Vectors of orders 1..6 together: 2 + 3 + ... + 7.
constexpr int fixed_vectors = fixed_orders * (fixed_orders + 3) / 2;

bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }

template <class V>
void trace_value(char const *label, V const &v) {
    obri_fprintf(debug_file_ptr, "%s", label);
    v.debug(debug_file_ptr);
    debug_newline(debug_file_ptr);
}

vector as_vector(position const &p) { return p - position(0.0, 0.0, 0.0); }

// The difference rule for values F0 at the point and F1, F2 at the two samples, step h.
vector difference(vector const &F0, vector const &F1, vector const &F2, double h, bool central) {
    if (central)
        return (F1 - F2) / (2.0 * h);
    return (4.0 * F1 - F2 - 3.0 * F0) / (2.0 * h);
}

// The orders the caller did not ask for, given temporary arrays for the length of one call and
// put back to null on every way out, so that the caller's table is left as it was given.
class borrowed_orders {
    vector **derivs_;
    int nd_;
    vector fixed_store_[fixed_vectors];
    bool fixed_flags_[fixed_orders] = {};
    vector *heap_store_ = nullptr;
    bool *heap_flags_ = nullptr;
    bool *flags_;
    bool any_ = false;

public:
    borrowed_orders(vector **derivs, int nd) : derivs_(derivs), nd_(nd) {
        vector *store = fixed_store_;
        flags_ = fixed_flags_;
        if (nd > fixed_orders) {
            heap_store_ = new vector[nd * (nd + 3) / 2];
            heap_flags_ = new bool[nd]();
            store = heap_store_;
            flags_ = heap_flags_;
        }
        // Order i + 1 starts at vector (i + 3) i / 2 of the store.
        for (int i = 0; i < nd; ++i) {
            if (derivs[i] != nullptr)
                continue;
            vector *a = store + (i + 3) * i / 2;
            for (int j = 0; j < i + 2; ++j)
                a[j] = null_vector;
            derivs[i] = a;
            flags_[i] = true;
            any_ = true;
        }
    }
    ~borrowed_orders() {
        for (int i = 0; i < nd_; ++i)
            if (flags_[i])
                derivs_[i] = nullptr;
        delete[] heap_store_;
        delete[] heap_flags_;
    }
    borrowed_orders(borrowed_orders const &) = delete;
    borrowed_orders &operator=(borrowed_orders const &) = delete;
    bool any() const { return any_; }
};

// Orders 1..k at the four sample points: orders below k in one shared pool, order k in one
// array per sample point. Fixed buffers up to order six.
class sample_orders {
    int k_;
    vector fixed_pool_[fixed_vectors];
    vector fixed_top_[4][fixed_orders + 1];
    vector *fixed_table_[fixed_orders];
    vector *heap_pool_ = nullptr;
    vector *heap_top_ = nullptr;
    vector **heap_table_ = nullptr;
    vector *pool_;
    vector *top_[4];
    vector **table_;

public:
    explicit sample_orders(int k) : k_(k) {
        pool_ = fixed_pool_;
        table_ = fixed_table_;
        for (int s = 0; s < 4; ++s)
            top_[s] = fixed_top_[s];
        if (k > fixed_orders) {
            heap_pool_ = new vector[k * (k + 3) / 2];
            heap_top_ = new vector[4 * (k + 1)];
            heap_table_ = new vector *[k];
            pool_ = heap_pool_;
            table_ = heap_table_;
            for (int s = 0; s < 4; ++s)
                top_[s] = heap_top_ + s * (k + 1);
        }
    }
    ~sample_orders() {
        delete[] heap_pool_;
        delete[] heap_top_;
        delete[] heap_table_;
    }
    sample_orders(sample_orders const &) = delete;
    sample_orders &operator=(sample_orders const &) = delete;

    // The table for sample point s, every vector cleared.
    vector **table(int s) {
        for (int d = 0; d + 1 < k_; ++d) {
            table_[d] = pool_ + (d + 3) * d / 2;
            for (int j = 0; j < d + 2; ++j)
                table_[d][j] = null_vector;
        }
        if (k_ > 0) {
            table_[k_ - 1] = top_[s];
            for (int j = 0; j <= k_; ++j)
                top_[s][j] = null_vector;
        }
        return table_;
    }
    vector const *top(int s) const { return top_[s]; }
};

}  // namespace

int surface::finite_difference_derivatives(par_pos const &uv, position &pos, vector **derivs, int nd, int nfound,
                                           double du, double dv, evaluate_surface_quadrant quadrant) const {
    surface_evaluator_poll();
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\n\tsurface::finite_difference_derivatives\n");
        obri_fprintf(debug_file_ptr, "\t\tat uv = %.15g, %.15g\n", uv.u, uv.v);
        obri_fprintf(debug_file_ptr, "\n\t\tquadrant = %s\n", evaluate_surface_quadrant_name(quadrant));
        obri_fprintf(debug_file_ptr, "\n\t\tdu = ");
        debug_real(du, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\t\tdv = ");
        debug_real(dv, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\t\tnd = %d nfound = %d\n", nd, nfound);
    }
    if (nfound < 0 || nfound >= nd)
        return nfound;
    double hu = fabs(du) / 2.0;
    double hv = fabs(dv) / 2.0;
    // Without a table or a step no difference can be taken.
    if (derivs == nullptr || hu == 0.0 || hv == 0.0)
        return nfound;

    bool const central = quadrant == evaluate_surface_unknown;
    if (!central) {
        if (quadrant == evaluate_surface_below_above || quadrant == evaluate_surface_below_below)
            hu = -hu;
        if (quadrant == evaluate_surface_above_below || quadrant == evaluate_surface_below_below)
            hv = -hv;
    }
    par_pos const uv_du1(uv.u + hu, uv.v);
    par_pos const uv_du2(central ? uv.u - hu : uv.u + 2.0 * hu, uv.v);
    par_pos const uv_dv1(uv.u, uv.v + hv);
    par_pos const uv_dv2(uv.u, central ? uv.v - hv : uv.v + 2.0 * hv);
    par_pos const samples[4] = {uv_du1, uv_du2, uv_dv1, uv_dv2};

    int const k = nfound;
    volatile int result = nfound;
    // Owned here, outside the trap's body, so that they are released on every way out.
    EXCEPTION_BEGIN
        borrowed_orders borrowed(derivs, nd);
        sample_orders at(k);
    EXCEPTION_TRY
        if (borrowed.any())
            evaluate(uv, pos, derivs, nfound, quadrant);
        if (tracing(30)) {
            obri_fprintf(debug_file_ptr, "\t\tuv_du1 = %.15g, %.15g\n", uv_du1.u, uv_du1.v);
            obri_fprintf(debug_file_ptr, "\t\tuv_du2 = %.15g, %.15g\n", uv_du2.u, uv_du2.v);
            obri_fprintf(debug_file_ptr, "\t\tuv_dv1 = %.15g, %.15g\n", uv_dv1.u, uv_dv1.v);
            obri_fprintf(debug_file_ptr, "\t\tuv_dv2 = %.15g, %.15g\n", uv_dv2.u, uv_dv2.v);
        }

        if (k == 0) {
            position P0(0.0, 0.0, 0.0);
            if (is_null_ref(pos))
                evaluate(uv, P0, nullptr, 0, quadrant);
            else
                P0 = pos;
            position P[4] = {P0, P0, P0, P0};
            for (int s = 0; s < 4; ++s)
                evaluate(samples[s], P[s], nullptr, 0, quadrant);
            vector const F0 = as_vector(P0);
            derivs[0][0] = difference(F0, as_vector(P[0]), as_vector(P[1]), hu, central);
            derivs[0][1] = difference(F0, as_vector(P[2]), as_vector(P[3]), hv, central);
            if (tracing(35)) {
                trace_value("\t\tP0 = ", P0);
                trace_value("\t\tPdu1 = ", P[0]);
                trace_value("\t\tPdu2 = ", P[1]);
                trace_value("\t\tPdv1 = ", P[2]);
                trace_value("\t\tPdv2 = ", P[3]);
                trace_value("\t\tderiv[0][0] = Pu = ", derivs[0][0]);
                trace_value("\t\tderiv[0][1] = Pv = ", derivs[0][1]);
            }
        } else {
            for (int s = 0; s < 4; ++s) {
                vector **table = at.table(s);
                int got = evaluate(samples[s], NULL_REF, table, k, quadrant);
                // An evaluator that stops short is completed the same way, so that no
                // difference is taken of a vector that was never computed.
                if (got < k)
                    finite_difference_derivatives(samples[s], NULL_REF, table, k, got < 0 ? 0 : got, du, dv,
                                                  quadrant);
            }
            vector const *here = derivs[k - 1];
            for (int j = 0; j <= k + 1; ++j) {
                vector e1 = null_vector, e2 = null_vector;
                if (j >= 1)
                    e1 = difference(here[j - 1], at.top(2)[j - 1], at.top(3)[j - 1], hv, central);
                if (j <= k)
                    e2 = difference(here[j], at.top(0)[j], at.top(1)[j], hu, central);
                vector d = j == 0 ? e2 : j == k + 1 ? e1 : 0.5 * (e1 + e2);
                derivs[k][j] = d;
                if (tracing(35)) {
                    if (j > 0 && j < k + 1) {
                        trace_value("\t\t\te1 = ", e1);
                        trace_value("\t\t\te2 = ", e2);
                    }
                    obri_fprintf(debug_file_ptr, "\t\tderiv[%d][%d] = ", k, j);
                    d.debug(debug_file_ptr);
                    debug_newline(debug_file_ptr);
                }
            }
        }

        if (nfound + 1 < nd)
            finite_difference_derivatives(uv, pos, derivs, nd, nfound + 1, du, dv, quadrant);
        result = nd;
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return result;
}
