#pragma once
// A traced zero curve of a two-parameter function: a singly linked chain of points, each
// owning a copy of the function value there and the direction the curve runs through it.
// Neither class is copied: each owns what it points to.

#include "kernel/kernutil/vector/param.h"

class FVAL_2V;
class FUNC_2V;

class FN2_CURVE_POINT {
    FVAL_2V *fval_;
    par_dir duv_;
    FN2_CURVE_POINT *next_;
    friend class FUNC_2V;
    friend class FN2_CURVE;

public:
    // Holds the value's own copy (FVAL_2V::copy).
    FN2_CURVE_POINT(FVAL_2V const &v, par_dir const &duv);
    FN2_CURVE_POINT(FN2_CURVE_POINT const &) = delete;
    FN2_CURVE_POINT &operator=(FN2_CURVE_POINT const &) = delete;
    virtual ~FN2_CURVE_POINT();

    FVAL_2V &fval() const { return *fval_; }
    par_pos const &uv() const;
    par_dir const &duv() const { return duv_; }
    FN2_CURVE_POINT *next() const { return next_; }
    // Unlinks the point after this one and deletes it.
    void remove_next();
};

class FN2_CURVE {
    FN2_CURVE_POINT *start_;
    FN2_CURVE_POINT *end_;
    FN2_CURVE *next_;
    int tangent_;
    friend class FUNC_2V;

public:
    // An empty curve linked before next; constexpr so the marker curves need no initialiser.
    constexpr FN2_CURVE(FN2_CURVE *next = nullptr) : start_(nullptr), end_(nullptr), next_(next), tangent_(0) {}
    FN2_CURVE(FN2_CURVE const &) = delete;
    FN2_CURVE &operator=(FN2_CURVE const &) = delete;
    // Deletes every point.
    virtual ~FN2_CURVE();

    FN2_CURVE_POINT *start() const { return start_; }
    FN2_CURVE_POINT *end() const { return end_; }
    FN2_CURVE *next() const { return next_; }
    void set_next(FN2_CURVE *c) { next_ = c; }
    int tangent() const { return tangent_; }
    void set_tangent(int t) { tangent_ = t; }
    // Links point after the given one (at the start when after is null); the curve owns it.
    void insert(FN2_CURVE_POINT *after, FN2_CURVE_POINT *point);
    // Unlinks and deletes the point after prev (the first point when prev is null).
    void remove_after(FN2_CURVE_POINT *prev);
};
