/*
 * Gives each renderer message a name that asks renderkit_intrface_errmod for the code at a fixed
 * index, and declares the globals and the function through which a renderer's own report is kept
 * and passed on. The names and the table in rh_errors.cpp meet only through these indices; the
 * compiler checks nothing between them. A code used as the error argument of rh_error_notify ends
 * up in rh_errno and, for severities 2 and 3, in the kernel's error system.
 */
#pragma once
// The renderer interface's message module, "renderkit/intrface" (numbers computed when used,
// through the module): the renderer's own errors (RH_CE_), renderkit's (RH_IE_) and those in
// values the user gave (RH_UE_); and the errors a renderer reports back.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module renderkit_intrface_errmod;
// The index is the zero-based row in intrface_messages. A macro and its row have to be added,
// moved or removed together, or a name reports another message's text.
#define RH_CE_NONE renderkit_intrface_errmod.message_code(0)
// A name expands to a member call on a global object, so it is evaluated at each use; compare
// codes with if rather than in case labels.
#define RH_CE_MISC renderkit_intrface_errmod.message_code(1)
#define RH_CE_SYSTEM renderkit_intrface_errmod.message_code(2)
#define RH_CE_READ_FILE renderkit_intrface_errmod.message_code(3)
#define RH_CE_WRITE_FILE renderkit_intrface_errmod.message_code(4)
#define RH_CE_INVALID_FILE renderkit_intrface_errmod.message_code(5)
#define RH_CE_MATHS renderkit_intrface_errmod.message_code(6)
#define RH_CE_MEMORY renderkit_intrface_errmod.message_code(7)
#define RH_CE_SHADOW_MEMORY renderkit_intrface_errmod.message_code(8)
#define RH_CE_INVALID_CALL renderkit_intrface_errmod.message_code(9)
#define RH_CE_INTERNAL renderkit_intrface_errmod.message_code(10)
// The START and END pairs mark the beginning and end of a preprocessing stage. Their texts report
// progress, not failure, so a code other than RH_CE_NONE does not by itself mean that something
// went wrong.
#define RH_CE_SHADOWS_START renderkit_intrface_errmod.message_code(11)
#define RH_CE_SHADOWS_END renderkit_intrface_errmod.message_code(12)
#define RH_CE_ENVIRONMENT_START renderkit_intrface_errmod.message_code(13)
#define RH_CE_ENVIRONMENT_END renderkit_intrface_errmod.message_code(14)
#define RH_CE_ENVIRONMENT_MEMORY renderkit_intrface_errmod.message_code(15)
#define RH_CE_TEXTURE_START renderkit_intrface_errmod.message_code(16)
#define RH_CE_TEXTURE_END renderkit_intrface_errmod.message_code(17)
#define RH_CE_TEXTURE_MEMORY renderkit_intrface_errmod.message_code(18)
#define RH_CE_INVALID_SHADER renderkit_intrface_errmod.message_code(19)
// The second group carries straight on from index 19; the prefixes divide the names, not the
// numbering.
#define RH_IE_UNDEF_ERR renderkit_intrface_errmod.message_code(20)
#define RH_IE_ARG_LMTEX renderkit_intrface_errmod.message_code(21)
#define RH_IE_ARG_UNKNOWN renderkit_intrface_errmod.message_code(22)
#define RH_IE_NULL_HANDLE renderkit_intrface_errmod.message_code(23)
#define RH_IE_BAD_HANDLE renderkit_intrface_errmod.message_code(24)
#define RH_IE_CRT_FAIL renderkit_intrface_errmod.message_code(25)
#define RH_IE_NOT_INIT renderkit_intrface_errmod.message_code(26)
#define RH_IE_CPY_NULL renderkit_intrface_errmod.message_code(27)
#define RH_IE_BCLS_CPY renderkit_intrface_errmod.message_code(28)
#define RH_IE_BCLS_IRES renderkit_intrface_errmod.message_code(29)
#define RH_IE_BCLS_ISAV renderkit_intrface_errmod.message_code(30)
#define RH_IE_RST_ERR renderkit_intrface_errmod.message_code(31)
#define RH_IE_SAV_ERR renderkit_intrface_errmod.message_code(32)
#define RH_IE_UNKN_RMODE renderkit_intrface_errmod.message_code(33)
#define RH_IE_UNKN_LIMODE renderkit_intrface_errmod.message_code(34)
#define RH_IE_UNKN_OMODE renderkit_intrface_errmod.message_code(35)
#define RH_IE_UNKN_CVAR renderkit_intrface_errmod.message_code(36)
#define RH_IE_UNKN_LITYPE renderkit_intrface_errmod.message_code(37)
#define RH_IE_UNKN_FOTYPE renderkit_intrface_errmod.message_code(38)
#define RH_IE_SHEAR_TRAN renderkit_intrface_errmod.message_code(39)
#define RH_IE_OP_INTERRUPT renderkit_intrface_errmod.message_code(40)
#define RH_IE_ENTITY_MISMATCH renderkit_intrface_errmod.message_code(41)
#define RH_IE_UNKN_SHADER renderkit_intrface_errmod.message_code(42)
#define RH_IE_UNKN_ARG renderkit_intrface_errmod.message_code(43)
#define RH_IE_ARG_MISMATCH renderkit_intrface_errmod.message_code(44)
#define RH_IE_EMAP_SAVRES renderkit_intrface_errmod.message_code(45)
// The last group, indices 46 to 48, concerns factors whose texts give the range 0.0 to 1.0.
#define RH_UE_BAD_COLOR_VAL renderkit_intrface_errmod.message_code(46)
#define RH_UE_BAD_REFLECT_VAL renderkit_intrface_errmod.message_code(47)
#define RH_UE_BAD_TRANSP_VAL renderkit_intrface_errmod.message_code(48)

// The last error a renderer reported.
extern int rh_errno;
extern int rh_errsev;
// Points at the text given to rh_error_notify, whose owner may free or reuse it; copy it if it
// must be kept. Null before the first report.
extern char *rh_errstr;

// Records the error; severity 3 then raises it, 2 leaves it as a warning, any other only
// records.
void rh_error_notify(int error, int severity, char *text);
