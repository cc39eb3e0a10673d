/*
 * Defines the solver's message table and the module object built over it. A message is identified
 * only by its row, so this table and the header's macros must change together.
 */
#include "intersct/kernint/divcon/divcon_errmod.h"

namespace {
// Row 0 is CLOSED_LOOP and row 7 UNMATCHED_POINT; the null pair marks the end.
message_list const divcon_messages[] = {
    {"CLOSED_LOOP", "Unexpected closed loop in divide-and-conquer"},
    {"CORNER_TANGENCY", "Special tangency case not yet implemented"},
    {"DISASTER", "Unable to find split parameter for divide-and-conquer"},
    {"INFINITE_RECURSION", "Subdivision too deep - possibly undiscovered branch point"},
    {"NO_END_PT", "No end for curve segment in divide-and-conquer"},
    {"NO_START_PT", "No start for curve segment in divide-and-conquer"},
    {"THREE_NEIGHBOURHOODS", "Three curve ends in divide-and-conquer"},
    {"UNMATCHED_POINT", "Only one curve end in divide-and-conquer"},
    {nullptr, nullptr},
};
}  // namespace

message_module intersct_divcon_errmod("intersct/kernint/divcon", divcon_messages);
