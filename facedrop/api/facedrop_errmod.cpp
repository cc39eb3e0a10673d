/*
 * Pairs the library's message identifiers with their texts; the header's macros pick them by
 * position, so their order must match.
 */
#include "facedrop/api/facedrop_errmod.h"

namespace {
message_list const facedrop_messages[] = {
    {"FD_NO_FACES", "no faces given to remove"},
    {"FD_NOT_ONE_BODY", "faces to remove do not all belong to one solid body"},
    {"FD_GAP_NOT_CLOSED", "gap left by the faces not closed by their neighbours"},
    {nullptr, nullptr},
};
}  // namespace

message_module facedrop_api_errmod("facedrop/api", facedrop_messages);
