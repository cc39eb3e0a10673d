#pragma once
// Items of one parameter: the base path_law_data (PATH), and the curve item (EDGE). Curve and
// wire items keep a small cache of recent evaluations, since laws ask for a position and then
// its derivatives at one parameter.

#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class curve;
class law;

// The last few evaluations of a path: parameter, position and up to two derivatives per entry.
class law_data_cache {
    int levels_;
    int derivs_;
    int *stamps_;  // 0 marks an empty entry
    double *params_;
    position *pos_;
    vector *d1_;
    vector *d2_;

    void clear();

public:
    law_data_cache(int levels, int derivs);
    ~law_data_cache();
    law_data_cache(law_data_cache const &) = delete;
    law_data_cache &operator=(law_data_cache const &) = delete;

    // Frees the entries and sizes new empty ones (0 levels: no cache).
    void set_levels(int levels, int derivs);
    int levels() const { return levels_; }
    int derivs() const { return derivs_; }
    // The entry holding t exactly, or -1.
    int find(double t) const {
        for (int i = 0; i < levels_; ++i)
            if (stamps_[i] != 0 && params_[i] == t)
                return i;
        return -1;
    }
    // A kept value at t, the hit of an evaluation: true when found.
    bool hit(double t, int which, vector &v) const {
        if (levels_ <= 0 || which < 0 || which > derivs_ || which > 2)
            return false;
        int const i = find(t);
        if (i < 0)
            return false;
        v = which == 0 ? vector(pos_[i].x(), pos_[i].y(), pos_[i].z()) : which == 1 ? d1_[i] : d2_[i];
        return true;
    }
    // The entry that takes t (oldest first), stamped as new.
    int take(double t);
    position &pos(int i) { return pos_[i]; }
    vector &d1(int i) { return d1_[i]; }
    vector &d2(int i) { return d2_[i]; }
    int stamp(int i) const { return stamps_[i]; }
};

class path_law_data : public law_data {
protected:
    double start_;
    double end_;
    ~path_law_data() override;

public:
    path_law_data(double start, double end);
    double data_start() const { return start_; }
    double data_end() const { return end_; }

    char const *symbol(int form) override;
    // Position (which 0, as a vector from the origin) or derivative of order which at t; the
    // base has no path and answers the zero vector.
    virtual vector eval(double t, int which);
    virtual double curvature(double t);
    virtual int singularities(double **where, int **kind);
};

class curve_law_data : public path_law_data {
    curve *curve_;  // owned copy; null in the prototype
    law_data_cache cache_;

protected:
    ~curve_law_data() override;

public:
    // Holds a copy of c (none for null); the caller keeps c.
    curve_law_data(curve const *c, double start, double end);
    curve const *get_curve() const { return curve_; }

    void save() override;
    char const *symbol(int form) override;
    vector eval(double t, int which) override;
    double curvature(double t) override;
    // The curve's own law, one use for the caller; null when its kind has none.
    law *law_form();
    void set_levels(int levels, int derivs) { cache_.set_levels(levels, derivs); }
    law_data_cache const &cache() const { return cache_; }
};

// The cached evaluation behind curve and wire items: fn evaluates the position and n
// derivatives (0 to 2) at t; err is raised for a which or a kept count beyond two.
vector law_data_cached_eval(law_data_cache &cache, double t, int which, int err,
                            void (*fn)(void *ctx, double t, int n, position &P, vector &d1, vector &d2),
                            void *ctx);
