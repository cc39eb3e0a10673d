#pragma once
// off_spl_sur: the procedural definition of the surface at a constant signed distance from
// another surface, its progenitor, along the progenitor's normal. It owns a copy of the
// progenitor.

#include "kernel/kerngeom/splsur/spl_sur.h"

class surface;

class off_spl_sur : public spl_sur {
    surface *progenitor;  // owned copy; null when made from a null surface

protected:
    explicit off_spl_sur(surface const &prog);
    off_spl_sur(off_spl_sur const &other);

public:
    off_spl_sur &operator=(off_spl_sur const &) = delete;
    ~off_spl_sur() override;

    // NULL_REF when there is none.
    surface const &get_progenitor() const;

    static int id();
    int type() const override;
    // The progenitor moves with the approximation.
    void operator*=(transf const &t) override;
};
