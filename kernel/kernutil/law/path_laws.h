#pragma once
// Laws that carry directions along paths and over surfaces, or choose between laws by ranges
// of their input: TWIST, SURFVEC, STEP, MINROT.

#include "kernel/kernutil/law/multiple_law.h"

#define LAW_PATH_DECLS(cls)                                                                      \
protected:                                                                                       \
    ~cls() override;                                                                             \
                                                                                                 \
public:                                                                                          \
    cls(law **laws, int n);                                                                      \
    law *derivative(int which) override;                                                         \
    void evaluate(double *in, double *out) override;                                             \
    LAW_TYPE_DECLS                                                                               \
    char const *symbol(int form) override;                                                       \
    char *string(int form) override;                                                             \
    law *make_one(law **laws, int n) override;

// TWIST(R, P, A): R turned about P's unit tangent by the angle A, through its expansion
// (SIN(A) * CROSS(NORM(P'), R)) + (COS(A) * R).
class twist_path_law : public multiple_law {
    law *expansion_;  // one use held; null in the prototype
    LAW_PATH_DECLS(twist_path_law)
    twist_path_law(law *rail, law *path, law *angle);
    law *expansion() const { return expansion_; }
    law *sub_simplify() override;
};

// SURFVEC(S, V, P): V as a unit direction (a, b) in the parameter plane of the surface law S
// at the parameters (u, v) = P; the value is (a, b, u, v).
class surfvec_law : public multiple_law {
    LAW_PATH_DECLS(surfvec_law)
    // Raises LAW_SYNTAX when P does not give two values.
    surfvec_law(law *surface, law *vec, law *params);
    int return_dim() override;
    int take_dim() override;
};

// STEP(A_0, b_1, A_1, ..., b_k, A_k): A_j for b_j <= x < b_(j+1), the breakpoints constants in
// non-decreasing order.
class step_law : public multiple_law {
    LAW_PATH_DECLS(step_law)
    int take_dim() override;
};

// MINROT(P, V[, s0, s1]): V carried along the path P from s0 to s1 with the least rotation,
// from a table of samples made once.
class min_rotation_law : public multiple_law {
    int sample_count_;
    vector *samples_;  // owned; null in the prototype
    double s0_;
    double s1_;
    LAW_PATH_DECLS(min_rotation_law)
    int sample_count() const { return sample_count_; }
    vector const &sample(int i) const { return samples_[i]; }
    int return_dim() override;
    law_domain *domain() override;
    int term_domain(int which, interval &range) override;
};

#undef LAW_PATH_DECLS

// prev carried from parameter t0 to t1 of the path law P (one input, three outputs).
vector min_rotation_step(law *P, vector const &prev, double t0, double t1);
