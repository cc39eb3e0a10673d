#pragma once
// One render entity of every kind with renderer data (a material with a string argument, a
// point light, a graduated background, a fog, a cylindrical texture space), and a point whose
// render attribute uses the material and the texture space, for the fuzz seeds.
// Make it inside a board, with the rendering library started.

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "renderkit/entities/attrib_render.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/entities/shader_database.h"

namespace obri_test {

inline void make_render_entities_model(ENTITY_LIST &list) {
    auto *m = new RH_MATERIAL(pi_create_state());
    pi_set_component(m->handle(), COLOR_SHADER, "wrapped image");
    Render_Arg file("oak.lwi");
    pi_set_husk_shader_argument(m->handle(), COLOR_SHADER, "file name", &file);
    list.add(m);
    list.add(new RH_LIGHT("point"));
    list.add(new RH_BACKGROUND("graduated"));
    list.add(new RH_FOREGROUND("fog"));
    auto *space = new RH_TEXTURE_SPACE("cylindrical");
    list.add(space);
    auto *point = new APOINT(position(1, 2, 3));
    new ATTRIB_RENDER(point, m, 2, space);
    list.add(point);
}

}  // namespace obri_test
