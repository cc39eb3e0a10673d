#pragma once
// The extenders of this folder rebuild definitions whose fields the kinds keep protected. A
// class derived from the kind names those fields as members of the kind; the extender then
// reaches them through member pointers on the definition it was given. Nothing here changes a
// definition but the extenders.

#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kerngeom/splsur/spl_sur.h"

template <class K>
struct splsur_fields : K {
    static bs3_surface &sur(K &k) { return k.*(&splsur_fields::sur_data); }
    static double &fitol(K &k) { return k.*(&splsur_fields::fitol_data); }
    static discontinuity_info &u_disc(K &k) { return k.*(&splsur_fields::u_disc_info); }
    static discontinuity_info &v_disc(K &k) { return k.*(&splsur_fields::v_disc_info); }
};
