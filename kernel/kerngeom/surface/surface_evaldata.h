#pragma once
// surface_evaldata: base of the evaluation caches that some procedural surfaces make
// (make_evaldata) and take back (evaluate_iter). The analytic surfaces make none; what the
// values mean belongs to the surfaces that fill them.

class surface_evaldata {
public:
    double cached_a;
    double cached_b;
    int cached_flag;

    surface_evaldata() : cached_a(0.0), cached_b(0.0), cached_flag(0) {}
    virtual ~surface_evaldata();
};
