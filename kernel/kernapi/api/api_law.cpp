/*
 * Wraps the law parser and the numerical law routines in plain frames, so an error raised by a
 * check or by the computation comes back as the outcome's number. Each function first calls the
 * checks for its law or text and for the pointers it requires, without asking api_check_on(), and
 * then hands over to one routine. Extremes, roots and solutions put the interval ends in order
 * beforehand; the integrals pass them on as given.
 */
#include "kernel/kernapi/api/api_law.h"

#include <string.h>

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/law/law_extremes.h"
#include "kernel/kernutil/law/law_integrate.h"
#include "kernel/kernutil/law/law_parser.h"
#include "kernel/kernutil/law/nroot.h"
#include "kernel/kernutil/law/numeric_derivative.h"

namespace {

// A null law would be evaluated through a null pointer; a null place for the answer would be
// written through one.
void need_place(void const *p) {
    // The error is caught by the frame's trap, so this belongs between a frame's begin and end.
    if (p == nullptr)
        sys_error(API_FAILED);
}

// Ends 5 and 2 become 2 and 5; equal ends stay as they are. The callers pass their own by-value
// parameters, so the swap never reaches the application's variables.
void order_ends(double &start, double &end) {
    if (end < start) {
        double const t = start;
        start = end;
        end = t;
    }
}

// The largest or smallest value of a law over the interval, in the plain frame traced as the
// api_ function that asks.
outcome extreme_of_law(char const *name, double (*extreme)(law *, double, double), law *f, double start, double end,
                       double *answer) {
    API_NOP_BEGIN_AS(name)
        check_law(f);
        need_place(answer);
        order_ends(start, end);
        *answer = extreme(f, start, end);
    API_NOP_END_AS(name)
    return result;
}

// The parser's copy of the text, freed on every path.
struct text_copy {
    // Null until the buffer is allocated, so leaving early deletes nothing, which delete[] allows.
    char *text = nullptr;
    ~text_copy() { delete[] text; }
};

}  // namespace

outcome api_str_to_law(char const *text, law **out, law_data **data, int count) {
    API_NOP_BEGIN
        check_string(text, "law text");
        need_place(out);
        text_copy copy;
        size_t const n = strlen(text);
        // The extra byte is for the terminating zero, which memcpy copies along: "x+1" has length
        // 3 and takes 4 bytes.
        copy.text = new char[n + 1];
        memcpy(copy.text, text, n + 1);
        *out = checked_str_to_law(copy.text, data, count);
    API_NOP_END
    return result;
}

outcome api_ndifferentiate_law(law *f, double *where, int which, double *answer, int side, int order) {
    API_NOP_BEGIN
        check_law(f);
        need_place(where);
        need_place(answer);
        // Every nonzero side takes the one-sided routine, which expects side between which and
        // answer.
        if (side != 0)
            Ndifferentiate_sided(f, where, which, side, answer, order);
        else
            Ndifferentiate(f, where, which, answer, order);
    API_NOP_END
    return result;
}

outcome api_integrate_law(law *f, double start, double end, double &answer, double tolerance, int min_level,
                          int *level) {
    API_NOP_BEGIN
        check_law(f);
        // The level goes through a local because the caller may pass null for it. If the
        // integrator raises an error, control leaves before the store and *level keeps its old
        // value.
        int const reached = Nintegrate(f, start, end, &answer, tolerance, min_level);
        if (level)
            *level = reached;
    API_NOP_END
    return result;
}

outcome api_integrate_law_wrt(law *f, double start, double end, int which, double *where, double *answer,
                              double tolerance, int min_level, int *level) {
    API_NOP_BEGIN
        check_law(f);
        need_place(where);
        need_place(answer);
        int const reached = Nintegrate_wrt(f, start, end, which, where, answer, tolerance, min_level);
        if (level)
            *level = reached;
    API_NOP_END
    return result;
}

outcome api_integrate_law_wrt_and_splits(law *f, double start, double end, int which, double *where,
                                         double *answer, int split_count, double *splits, double tolerance,
                                         int min_level, int *level) {
    API_NOP_BEGIN
        check_law(f);
        need_place(where);
        need_place(answer);
        // The split array is required only when there is something in it: with split_count 0 a
        // null array passes, with 2 it gives API_FAILED.
        if (split_count > 0)
            need_place(splits);
        int const reached = Nintegrate_wrt_and_split(f, start, end, which, where, answer, split_count, splits,
                                                     tolerance, min_level);
        if (level)
            *level = reached;
    API_NOP_END
    return result;
}

outcome api_nmax_of_law(law *f, double start, double end, double *answer) {
    // __func__ is taken here rather than in the helper, where it would name the helper in the
    // trace.
    return extreme_of_law(__func__, Nmax, f, start, end, answer);
}

outcome api_nmin_of_law(law *f, double start, double end, double *answer) {
    return extreme_of_law(__func__, Nmin, f, start, end, answer);
}

outcome api_nroots_of_law(law *f, double start, double end, int *count, double **roots) {
    API_NOP_BEGIN
        check_law(f);
        // Both places are checked before the search, so a missing one cannot strand a newly made
        // array.
        need_place(count);
        need_place(roots);
        order_ends(start, end);
        *roots = Nroot(f, start, end, count);
    API_NOP_END
    return result;
}

outcome api_nsolve_laws(law *f, law *g, double start, double end, int *count, double **roots) {
    API_NOP_BEGIN
        check_law(f);
        check_law(g);
        need_place(count);
        need_place(roots);
        order_ends(start, end);
        *roots = Nsolve(f, g, start, end, count);
    API_NOP_END
    return result;
}
