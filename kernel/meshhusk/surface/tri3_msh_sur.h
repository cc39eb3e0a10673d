#pragma once
// tri3_msh_sur: a mesh surface definition of flat triangles, built from plain arrays (node
// positions, index triples, optional (u, v) per node). A mesh that comes without (u, v) is
// mapped onto the unit disc: its outer boundary on the circle, the rest relaxed to the mean of
// its neighbours, holes tied to a centre node of their own.

#include "kernel/meshhusk/surface/msh_sur.h"

class tri3_msh_sur : public msh_sur {
public:
    // An empty mesh (copies and restore fill it).
    tri3_msh_sur();
    // n_nodes positions, n_tris index triples (3t, 3t + 1, 3t + 2); uv null to compute them.
    // VALUE_OUT_RANGE for a count below 1 or an index outside the nodes, before anything is made.
    tri3_msh_sur(int n_nodes, int n_tris, position const *nodes, int const *tris, par_pos const *uv);
    ~tri3_msh_sur() override;

    // Maps a mesh with a boundary onto the unit disc; UNIMPLEMENTED_MSH_SUR without boundary.
    void parametrize();

    msh_sur *copy(ENTITY_LIST const &list = NULL_REF) const override;
    msh_sur *copy_pointers() const override;
    char const *type_name() const override { return "tri3sur"; }
    void save(ENTITY_LIST &list) const override;
    void save_data(ENTITY_LIST &list) const override;
    void debug(char const *leader, int, FILE *fp) const override;

    // The restore of a "tri3sur" mesh.
    void restore_tri3();
};

msh_sur *restore_tri3_msh_sur();
// The registration number of "tri3sur".
extern int tri3_msh_sur_id;
// Relaxation passes before the parametrisation gives up improving (keeping what it has).
constexpr int tri3_relaxation_pass_limit = 1000;
