/*
 * Defines two message tables and the modules that publish them; the header's macros reach a
 * message by its position in its table.
 */
#include "renderkit/entities/rh_ent_errmod.h"

namespace {
// Order matters: entry 0 is the colour warning and entry 3 the transparency one, so an insertion
// shifts the codes behind the macros.
message_list const entities_messages[] = {
    {"UNKNOWN_COLOR_MATERIAL", "unknown color material component"},
    {"UNKNOWN_REFLECTANCE_MATERIAL", "unknown reflectance material component"},
    {"UNKNOWN_DISPLACEMENT_MATERIAL", "unknown displacement material component"},
    {"UNKNOWN_TRANSPARENCY_MATERIAL", "unknown transparency material component"},
    {nullptr, nullptr},
};
message_list const rh_ent_messages[] = {
    {"RH_SHADER_ARG_MISMATCH", "Adding Shader:  Name already known, but different arg types"},
    {nullptr, nullptr},
};
}  // namespace

message_module renderkit_entities_errmod("renderkit/entities", entities_messages);
message_module renderkit_rh_ent_errmod("renderkit/entities", rh_ent_messages);
