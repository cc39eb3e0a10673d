/*
 * Builds the renderer interface's message module from a table of identifiers and texts, and keeps
 * the last error passed to rh_error_notify in three globals. A message's number comes from its
 * position in the table, through message_code(index), so the table and the RH_ macros are one list
 * kept in two places. A reported error goes into the globals first and then, depending on
 * severity, on to the kernel's error system.
 */
#include "renderkit/intrface/rh_errors.h"

#include "kernel/kernutil/errorsys/errorsys.h"

namespace {
// The texts are the renderer's vocabulary, kept as they are written.
message_list const intrface_messages[] = {
    {"RH_CE_NONE", "no error"},
    {"RH_CE_MISC", "core miscellaneous error"},
    {"RH_CE_SYSTEM", "core system error"},
    {"RH_CE_READ_FILE", "core error reading file"},
    {"RH_CE_WRITE_FILE", "core error writing file"},
    {"RH_CE_INVALID_FILE", "core invalid file format"},
    {"RH_CE_MATHS", "core maths error"},
    {"RH_CE_MEMORY", "core general memory failure"},
    {"RH_CE_SHADOW_MEMORY", "core shadow memory failure"},
    {"RH_CE_INVALID_CALL", "core invalid LightWorks call"},
    {"RH_CE_INTERNAL", "LightWorks internal error"},
    {"RH_CE_SHADOWS_START", "preprocessing of shadows"},
    {"RH_CE_SHADOWS_END", "shadow preprocessing ends"},
    {"RH_CE_ENVIRONMENT_START", "preprocessing of env map"},
    {"RH_CE_ENVIRONMENT_END", "env map preprocessing ends"},
    {"RH_CE_ENVIRONMENT_MEMORY", "core env map memory failure"},
    {"RH_CE_TEXTURE_START", "preprocessing of texture"},
    {"RH_CE_TEXTURE_END", "texture preprocessing ends"},
    {"RH_CE_TEXTURE_MEMORY", "core texture memory failure"},
    {"RH_CE_INVALID_SHADER", "core incompatible shader"},
    {"RH_IE_UNDEF_ERR", "Unidentified render husk error"},
    {"RH_IE_ARG_LMTEX", "Internal shader argument list limit reached"},
    {"RH_IE_ARG_UNKNOWN", "Unknown shader argument"},
    {"RH_IE_NULL_HANDLE", "Null handle passed to function"},
    {"RH_IE_BAD_HANDLE", "Bad handle passed to function"},
    {"RH_IE_CRT_FAIL", "Failed to create render entity"},
    {"RH_IE_NOT_INIT", "render husk not initialised"},
    {"RH_IE_CPY_NULL", "attempt to copy render entity with null handle"},
    {"RH_IE_BCLS_CPY", "copying render husk entity base class"},
    {"RH_IE_BCLS_IRES", "restoring render husk entity base class"},
    {"RH_IE_BCLS_ISAV", "saving render husk entity base class"},
    {"RH_IE_RST_ERR", "Error restoring render entity"},
    {"RH_IE_SAV_ERR", "Error saving render entity"},
    {"RH_IE_UNKN_RMODE", "Unknown render mode"},
    {"RH_IE_UNKN_LIMODE", "Unknown internal mode"},
    {"RH_IE_UNKN_OMODE", "Unknown output mode"},
    {"RH_IE_UNKN_CVAR", "Unknown control variable"},
    {"RH_IE_UNKN_LITYPE", "Unknown internal type"},
    {"RH_IE_UNKN_FOTYPE", "Out of range or Unknown Fall off type"},
    {"RH_IE_SHEAR_TRAN", "Attaching Material to body with shear transform"},
    {"RH_IE_OP_INTERRUPT", "Operation interrupted"},
    {"RH_IE_ENTITY_MISMATCH", "Entity type is wrong for requested operation"},
    {"RH_IE_UNKN_SHADER", "Shader type not known for given shader class"},
    {"RH_IE_UNKN_ARG", "Argument not found for given shader"},
    {"RH_IE_ARG_MISMATCH", "Argument type doesn not match expected type"},
    {"RH_IE_EMAP_SAVRES", "Environment Map Save/Restore not currently supported"},
    {"RH_UE_BAD_COLOR_VAL", "Out of range color val, RGB color values must be between 0.0 and 1.0"},
    {"RH_UE_BAD_REFLECT_VAL", "Out of range refletion val, reflection factors must be between 0.0 and 1.0"},
    {"RH_UE_BAD_TRANSP_VAL", "Out of range transparency val, transparency value must be between 0.0 and 1.0"},
    {nullptr, nullptr},
};
}  // namespace

// Row order is the contract with the RH_ macros: RH_CE_INVALID_SHADER asks for index 19 and
// RH_IE_UNDEF_ERR for 20, the twentieth and twenty-first rows. A row put in the middle would shift
// the text of the codes after it, so a new one belongs just before the null pair that ends the
// table, with a macro for index 49.
message_module renderkit_intrface_errmod("renderkit/intrface", intrface_messages);

// One report is held at a time: the next call overwrites all three values, and nothing in this
// file sets them back to their initial state.
int rh_errno = 0;
int rh_errsev = 0;
// Holds the caller's pointer, not a copy of the text, so it can be read only as long as that
// buffer lives.
char *rh_errstr = nullptr;

void rh_error_notify(int error, int severity, char *text) {
    // Recorded before the severity test, so that whoever handles an error raised below can already
    // read the details.
    rh_errno = error;
    rh_errsev = severity;
    rh_errstr = text;
    if (severity == 3)
        sys_error(error);
    else if (severity == 2)
        sys_warning(error);
}
