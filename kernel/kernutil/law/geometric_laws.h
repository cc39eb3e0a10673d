#pragma once
// Laws of geometry: unit vectors, principal normals and surface normals of other laws (NORM,
// FRENET, SURFNORM), and the laws that read curve, wire, surface and transform items (CUR,
// WIRE, SURF, CURC, CURI, CURD, DCUR, DWIRE, DSURF, MAP, TRANS, ROTATE, SURFPERP).

#include "kernel/kernutil/law/data_law.h"
#include "kernel/kernutil/law/unary_law.h"

class curve_law_data;
class wire_law_data;
class surface_law_data;
class path_law_data;
class transform_law_data;
class transf;

// A unary law that evaluates and differentiates an expanded form built by its constructor.
#define LAW_EXPANDED_DECLS(cls)                                                                  \
    law *expanded_;                                                                              \
                                                                                                 \
protected:                                                                                       \
    ~cls() override;                                                                             \
                                                                                                 \
public:                                                                                          \
    explicit cls(law *a);                                                                        \
    law *expanded() const { return expanded_; }                                                  \
    law *derivative(int which) override;                                                         \
    void evaluate(double *in, double *out) override;                                             \
    LAW_TYPE_DECLS                                                                               \
    char const *symbol(int form) override;                                                       \
    char *string(int form) override;                                                             \
    int return_dim() override;                                                                   \
    law *sub_simplify() override;                                                                \
    law *make_one(law *a) override;

// A * (DOT(A, A) ^ (-0.5)): the unit vector of A (the zero vector at zero, the sign of a scalar).
class norm_law : public unary_law {
    LAW_EXPANDED_DECLS(norm_law)
};

// The principal normal of a curve law: the unit derivative of its unit tangent.
class frenet_law : public unary_law {
    LAW_EXPANDED_DECLS(frenet_law)
};

// CROSS(Su, Sv), not normalised; the simplifier leaves it unexpanded.
class surfnorm_law : public unary_law {
    LAW_EXPANDED_DECLS(surfnorm_law)
    int take_dim() override;
};

#undef LAW_EXPANDED_DECLS

#define LAW_UDATA_DECLS(cls)                                                                     \
protected:                                                                                       \
    ~cls() override;                                                                             \
                                                                                                 \
public:                                                                                          \
    explicit cls(law_data *d);                                                                   \
    law *derivative(int which) override;                                                         \
    void evaluate(double *in, double *out) override;                                             \
    LAW_TYPE_DECLS                                                                               \
    char const *symbol(int form) override;                                                       \
    char *string(int form) override;                                                             \
    law *make_one(law_data *d) override;                                                         \
    int accepts(law_data *d) override;

// The position on a curve item.
class curve_law : public unary_data_law {
    LAW_UDATA_DECLS(curve_law)
    int return_dim() override;
    law_domain *domain() override;
    int term_domain(int which, interval &range) override;
    law *sub_simplify() override;
};

// The position on a wire item.
class wire_law : public unary_data_law {
    LAW_UDATA_DECLS(wire_law)
    int return_dim() override;
    law_domain *domain() override;
    int term_domain(int which, interval &range) override;
};

// The position on a surface item at (u, v).
class surface_law : public unary_data_law {
    LAW_UDATA_DECLS(surface_law)
    int return_dim() override;
    int take_dim() override;
    law_domain *domain() override;
    int term_domain(int which, interval &range) override;
};

// The curvature of a curve or wire item; a wire's joints are its singularities.
class curvature_law : public unary_data_law {
    LAW_UDATA_DECLS(curvature_law)
    int singularities(double **where, int **kind) override;
};

// |P(s) - P(t)|^2 / (s - t)^2, and 1e10 on the diagonal.
class intersect_law : public unary_data_law {
    LAW_UDATA_DECLS(intersect_law)
    int take_dim() override;
};

// |P(s) - P(t)|.
class distance_law : public unary_data_law {
    LAW_UDATA_DECLS(distance_law)
    int take_dim() override;
};

#undef LAW_UDATA_DECLS

#define LAW_MDATA_DECLS(cls)                                                                     \
protected:                                                                                       \
    ~cls() override;                                                                             \
                                                                                                 \
public:                                                                                          \
    cls(law_data **items, int n);                                                                \
    law *derivative(int which) override;                                                         \
    void evaluate(double *in, double *out) override;                                             \
    LAW_TYPE_DECLS                                                                               \
    char const *symbol(int form) override;                                                       \
    char *string(int form) override;                                                             \
    law *make_one(law_data **items, int n) override;                                             \
    int accepts(law_data *d, int i, int n) override;

// The order-th derivative of a curve item (order read from a law item at 1.0).
class dcurve_law : public multiple_data_law {
    int order_;
    LAW_MDATA_DECLS(dcurve_law)
    int order() const { return order_; }
    int return_dim() override;
    law *sub_simplify() override;
};

class dwire_law : public multiple_data_law {
    int order_;
    LAW_MDATA_DECLS(dwire_law)
    int order() const { return order_; }
    int return_dim() override;
};

// A partial derivative of a surface item of orders (u, v); pairs beyond the second give zeros.
class dsurface_law : public multiple_data_law {
    int u_order_;
    int v_order_;
    LAW_MDATA_DECLS(dsurface_law)
    int u_order() const { return u_order_; }
    int v_order() const { return v_order_; }
    int return_dim() override;
    int take_dim() override;
};

// A law of one input re-parametrised from [0, 1] onto a path item's range.
class map_law : public multiple_data_law {
    LAW_MDATA_DECLS(map_law)
    int return_dim() override;
};

// A position law moved by a transform item.
class transform_law : public multiple_data_law {
    LAW_MDATA_DECLS(transform_law)
    // Makes its two items: a law item of f and a transform item of a copy of *t.
    transform_law(law *f, transf const *t);
    int return_dim() override;
    int take_dim() override;
    int term_domain(int which, interval &range) override;
};

// A vector law turned by a transform item (no translation).
class rotate_law : public multiple_data_law {
    LAW_MDATA_DECLS(rotate_law)
    rotate_law(law *f, transf const *t);
    int return_dim() override;
    int take_dim() override;
    int term_domain(int which, interval &range) override;
};

// The (u, v) of the foot of the perpendicular from a point law onto a surface item, from an
// optional guess law.
class surfperp_law : public multiple_data_law {
    LAW_MDATA_DECLS(surfperp_law)
    int return_dim() override;
    int take_dim() override;
};

#undef LAW_MDATA_DECLS
