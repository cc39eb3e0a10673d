// Commands of the rendering library: "render-info" lists the shaders of every kind; the library
// is linked also so that its message modules and render entities are known.

#include <stdio.h>

#include "renderkit/renderkit.h"
#include "tools/obri/obri_command.h"

namespace {

obri_library const renderkit_library("renderkit", initialize_rendering, terminate_rendering);

struct shader_kind {
    char const *label;
    outcome (*list)(int &, char const **&);
};

// In the order of the kinds' numbers; the environment map has no table.
shader_kind const kinds[] = {
    {"background", api_rh_get_background_types},   {"foreground", api_rh_get_foreground_types},
    {"texture space", api_rh_get_texture_space_types}, {"light", api_rh_get_light_types},
    {"reflectance", api_rh_get_reflect_comp_list}, {"displacement", api_rh_get_displace_comp_list},
    {"color", api_rh_get_color_comp_list},         {"transparency", api_rh_get_transp_comp_list},
};

obri_command render_info_cmd("render-info", "", [](int argc, char **) -> int {
    if (argc != 1)
        return obri_usage(render_info_cmd);
    outcome const started = api_initialize_rendering();
    if (!started.ok())
        return obri_fail(started.error_number());
    for (shader_kind const &kind : kinds) {
        int count = 0;
        char const **names = nullptr;
        outcome const listed = kind.list(count, names);
        if (!listed.ok()) {
            api_terminate_rendering();
            return obri_fail(listed.error_number());
        }
        printf("%s:", kind.label);
        for (int i = 0; i < count; ++i)
            printf("%s %s", i ? "," : "", names[i] ? names[i] : "");
        printf("\n");
    }
    outcome const stopped = api_terminate_rendering();
    return stopped.ok() ? 0 : obri_fail(stopped.error_number());
}, "Prints the shaders of each kind the rendering library knows, one kind a line:\n"
   "\"KIND: NAME, NAME, ...\" (background, foreground, texture space, light, reflectance,\n"
   "displacement, color, transparency).\n");

}  // namespace
