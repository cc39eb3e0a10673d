/*
 * Checks the render husk's error vocabulary and the way it reports errors. The first two tests
 * walk tables of expected identifiers and texts and look each number up through find_err_ident and
 * find_err_mess, so a message that is moved, renamed or reworded fails at its own row. The fixture
 * then clears the globals rh_errno, rh_errsev and rh_errstr, and the last test sends one error
 * through rh_error_notify at four severities to see which of them raises, which warns and which
 * merely record.
 */
#include "renderkit/intrface/rh_errors.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "renderkit/entities/rh_ent_errmod.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

// The module's messages in order, as the renderer's vocabulary has them.
struct message_case {
    // A row's position is its message index: row i is compared with message_code(i), so a new
    // message goes in at its place in the module. Texts are compared character by character,
    // spelling and spacing included.
    char const *ident, *text;
} const intrface_messages[] = {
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
};

TEST(RenderkitMessages, TheInterfaceModuleHoldsItsMessagesInOrder) {
    // The loop bound below repeats 49 as a literal. The ASSERT stops the test before a shorter
    // table could be read past its end.
    ASSERT_EQ(sizeof intrface_messages / sizeof intrface_messages[0], 49u);
    for (int i = 0; i < 49; ++i) {
        // Puts the index into a failure report, since all rows share the same source lines.
        SCOPED_TRACE(i);
        // Goes from index to error number; the two lookups must then lead back to row i. Index 0,
        // for instance, has to give RH_CE_NONE and "no error".
        int const n = renderkit_intrface_errmod.message_code(i);
        EXPECT_STREQ(find_err_ident(n), intrface_messages[i].ident);
        EXPECT_STREQ(find_err_mess(n), intrface_messages[i].text);
        // A second route to the number, by module name and identifier, has to agree with the one
        // by index.
        EXPECT_EQ(n, obri_test::error_number("renderkit/intrface", intrface_messages[i].ident));
    }
    // Catches a message added to the module after the last row, which the loop would not reach.
    EXPECT_EQ(renderkit_intrface_errmod.count(), 49);
}

// These warnings are found by their constants and not by index, so their order inside the modules
// is not tested.
TEST(RenderkitMessages, TheEntitiesModulesHoldTheMaterialAndShaderWarnings) {
    struct entity_case {
        int number;
        char const *ident, *text;
    } const cases[] = {
        {UNKNOWN_COLOR_MATERIAL, "UNKNOWN_COLOR_MATERIAL", "unknown color material component"},
        {UNKNOWN_REFLECTANCE_MATERIAL, "UNKNOWN_REFLECTANCE_MATERIAL", "unknown reflectance material component"},
        {UNKNOWN_DISPLACEMENT_MATERIAL, "UNKNOWN_DISPLACEMENT_MATERIAL", "unknown displacement material component"},
        {UNKNOWN_TRANSPARENCY_MATERIAL, "UNKNOWN_TRANSPARENCY_MATERIAL", "unknown transparency material component"},
        {RH_SHADER_ARG_MISMATCH, "RH_SHADER_ARG_MISMATCH", "Adding Shader:  Name already known, but different arg types"},
    };
    for (entity_case const &k : cases) {
        EXPECT_STREQ(find_err_ident(k.number), k.ident);
        EXPECT_STREQ(find_err_mess(k.number), k.text);
    }
    // Two separate error module objects carry the same module name, so the name does not tell
    // which of them holds a message.
    EXPECT_STREQ(renderkit_entities_errmod.module(), "renderkit/entities");
    EXPECT_STREQ(renderkit_rh_ent_errmod.module(), "renderkit/entities");
}

// ---- errors the renderer reports

class RendererErrors : public ModellerTest {
protected:
    // The three globals outlive a test. Clearing them here means that a value seen later was set
    // by the test's own call.
    void SetUp() override {
        ModellerTest::SetUp();
        rh_errno = 0;
        rh_errsev = 0;
        rh_errstr = nullptr;
    }
};

// Severity 3 leaves rh_error_notify by raising, 2 returns and adds a warning, 1 and 0 just return.
// The globals must be filled in each case, even when the call does not come back.
TEST_F(RendererErrors, EachSeverityRecordsAndOnlyThreeRaises) {
    // Static because rh_errstr still points at this array after the test has ended.
    static char text[] = "no light";
    int const error = RH_IE_UNKN_LITYPE;
    struct severity_case {
        int severity;
        bool raised, warned;
    } const cases[] = {{3, true, false}, {2, false, true}, {1, false, false}, {0, false, false}};
    for (severity_case const &k : cases) {
        SCOPED_TRACE(k.severity);
        // Without this the warning from the round with severity 2 would still be last in the list
        // when 1 and 0 are checked.
        init_warnings();
        bool returned = false;
        // A raise skips the assignment to returned and ends in trapped, which gives the error
        // number, or 0 if nothing was raised.
        int const got = obri_test::trapped([&] {
            rh_error_notify(error, k.severity, text);
            returned = true;
        });
        EXPECT_EQ(got, k.raised ? error : 0);
        EXPECT_EQ(returned, !k.raised);
        EXPECT_EQ(rh_errno, error);
        EXPECT_EQ(rh_errsev, k.severity);
        // Compares addresses: the global holds the caller's pointer and not a copy of the text.
        EXPECT_EQ(rh_errstr, text);
        int *warned = nullptr;
        int const n = get_warnings(warned);
        // The newest warning is at n - 1. Testing n > 0 first keeps an empty list from being
        // indexed with -1.
        EXPECT_EQ(n > 0 && warned[n - 1] == error, k.warned);
    }
}

}  // namespace
