#include "intersct/kernint/intsfsf/int_surf_surf.h"

#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/registry/diadic_answers.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
constinit polyadic_function_header *registry_head = nullptr;

module_debug intsfsf_module_header("intsfsf");

bool tracing() { return intsfsf_module_header.level >= DEBUG_DETAILS; }

void trace_surface(surface const &s, FILE *fp) {
    if (is_null_ref(s))
        obri_fprintf(fp, "NULL surface");
    else
        s.debug("\t\t", fp);
}

// The guess for a term on surface `which` (1 or 2): the record's parameter curve there, or
// one made from its curve for the purpose.
bool guess_for(surf_surf_int const *r, int which, double t, par_pos &guess) {
    pcurve const *pc = which == 1 ? r->pcurve1 : r->pcurve2;
    if (pc) {
        guess = pc->eval_position(t);
        return true;
    }
    if (r->int_curve && r->int_curve->pcur_present(which)) {
        std::unique_ptr<pcurve> made(r->int_curve->pcur(which));
        if (made) {
            guess = made->eval_position(t);
            return true;
        }
    }
    return false;
}

// Whether two points lie further apart than resabs by their distance. A coordinate apart by
// twice the tolerance puts them apart whatever the rounding of the length; only closer points
// need the length itself.
[[gnu::always_inline]] inline bool points_apart(position const &p, position const &q) {
    double const twice = 2.0 * resabs;
    if (fabs(p.x() - q.x()) > twice || fabs(p.y() - q.y()) > twice || fabs(p.z() - q.z()) > twice)
        return true;
    return !((p - q).len() <= resabs);
}

// Whether two cones' bases' centres differ as their bases' comparison says (VEC_equal, by the
// squared distance); a coordinate apart by twice the tolerance settles it without the squares.
[[gnu::always_inline]] inline bool base_centres_apart(position const &p, position const &q) {
    double const twice = 2.0 * resabs;
    if (fabs(p.x() - q.x()) > twice || fabs(p.y() - q.y()) > twice || fabs(p.z() - q.z()) > twice)
        return true;
    return !VEC_equal(p, q);
}

// Two closed-form surfaces of kind k whose centres or roots lie apart compare unequal, and so do
// their negations (negation leaves those points where they are): the comparison that decides
// it first, alone.
bool kept_apart(surface const &a, surface const &b, int k) {
    switch (k) {
    case 1: return points_apart(static_cast<plane const &>(a).root_point, static_cast<plane const &>(b).root_point);
    case 2:
        return base_centres_apart(static_cast<cone const &>(a).base.centre, static_cast<cone const &>(b).base.centre);
    case 3: return points_apart(static_cast<sphere const &>(a).centre, static_cast<sphere const &>(b).centre);
    case 4: return points_apart(static_cast<torus const &>(a).centre, static_cast<torus const &>(b).centre);
    default: return false;
    }
}

template <class S> bool equals_negated_copy(surface const &a, surface const &b) {
    S negated(static_cast<S const &>(b));
    negated.negate();
    return a == negated;
}

// Whether a equals b negated; the closed forms are copied on the stack.
bool equals_negated(surface const &a, surface const &b) {
    switch (b.type()) {
    case 1: return equals_negated_copy<plane>(a, b);
    case 2: return equals_negated_copy<cone>(a, b);
    case 3: return equals_negated_copy<sphere>(a, b);
    case 4: return equals_negated_copy<torus>(a, b);
    default: {
        std::unique_ptr<surface> negated(b.copy_surf());
        negated->negate();
        return a == *negated;
    }
    }
}

void complete_term(surf_surf_int const *r, surf_surf_term *term, double t, surface const &s1, surface const &s2) {
    if (!term || term->params_known)
        return;
    par_pos g(0.0, 0.0);
    term->uv1 = guess_for(r, 1, t, g) ? s1.param(term->point, g) : s1.param(term->point);
    term->uv2 = guess_for(r, 2, t, g) ? s2.param(term->point, g) : s2.param(term->point);
    term->params_known = 1;
}
}  // namespace

surf_surf_intersector::surf_surf_intersector(int type1, int type2, surf_surf_function f)
    : diadic_function_entry(type1, type2, registry_head), fn(f) {}

polyadic_function_header *&surf_surf_registry() { return registry_head; }

module_debug &intsfsf_module() { return intsfsf_module_header; }

void int_surf_surf_anchor() {}

surf_surf_function find_ssint_function(surface const &s1, surface const &s2) {
    if (is_null_ref(s1) || is_null_ref(s2))
        return nullptr;
    auto *e = static_cast<surf_surf_intersector *>(find_diadic_function_entry_quick(s1.type(), s2.type(), registry_head));
    return e ? e->fn : nullptr;
}

surf_surf_int *make_coincidence_record(surf_int_kind kind) {
    surf_surf_int *r = new surf_surf_int(nullptr, nullptr, nullptr, nullptr);
    r->int_kind = kind;
    r->left_containment[0] = r->left_containment[1] = surf_coincident;
    r->right_containment[0] = r->right_containment[1] = surf_coincident;
    return r;
}

void delete_surf_surf_list(surf_surf_int *list) {
    while (list) {
        surf_surf_int *n = list->next;
        delete list;
        list = n;
    }
}

surf_surf_int *int_surf_surf(surface const &s1, FACE *, transf const &, surface const &s2, FACE *, transf const &,
                             box const &region) {
    OBRIExceptionCheck("int_surf_surf");
    FILE *fp = debug_file_ptr;
    bool const trace = tracing();
    if (trace) {
        obri_fprintf(fp, "\n****** Intersecting surfaces:\n\t");
        trace_surface(s1, fp);
        obri_fprintf(fp, "\n\t");
        trace_surface(s2, fp);
        obri_fprintf(fp, "\n\twithin box\n\t\t");
        region.debug("\t\t", fp);
        debug_newline(fp);
    }
    surf_surf_list_owner result{nullptr};
    if (!is_null_ref(s1) && !is_null_ref(s2)) {
        int const k1 = s1.type(), k2 = s2.type();
        // A plane, cone, sphere or torus compares unequal to a surface of another kind (its
        // comparison tells the kinds first).
        bool const apart = k1 != k2 ? k1 >= 1 && k1 <= 4 : kept_apart(s1, s2, k1);
        if (apart) {
            auto *e = static_cast<surf_surf_intersector *>(find_diadic_function_entry_quick(k1, k2, registry_head));
            if (e && e->fn)
                result.list = e->fn(s1, s2, region);
        } else if (s1 == s2) {
            if (trace)
                obri_fprintf(fp, "Surfaces equal\n");
            result.list = make_coincidence_record(int_tangent);
        } else {
            // Surfaces of different kinds never compare equal, so the negated copy is made only
            // for two of one kind.
            bool const opposite = k1 == k2 && equals_negated(s1, s2);
            if (opposite) {
                if (trace)
                    obri_fprintf(fp, "Surfaces equal but opposite\n");
                result.list = make_coincidence_record(int_antitangent);
            } else if (surf_surf_function f = find_ssint_function(s1, s2)) {
                result.list = f(s1, s2, region);
            }
        }
    }
    for (surf_surf_int *r = result.list; r; r = r->next) {
        complete_term(r, r->start_term, r->start_param, s1, s2);
        complete_term(r, r->end_term, r->end_param, s1, s2);
    }
    if (trace) {
        if (!result.list)
            obri_fprintf(fp, "No intersection\n");
        else {
            obri_fprintf(fp, "Intersection:\n");
            for (surf_surf_int *r = result.list; r; r = r->next)
                r->debug(fp);
        }
    }
    return result.release();
}
