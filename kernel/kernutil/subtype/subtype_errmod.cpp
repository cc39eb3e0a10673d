#include "kernel/kernutil/subtype/subtype_errmod.h"

namespace {
message_list const subtype_messages[] = {
    {"UNKNOWN_SUBTYPE_BINARY", "subtype object of unknown type in binary save file"},
    {"UNKNOWN_SUBTYPE_OLD", "subtype object of unknown type in old_style save file"},
    {"SUBTYPE_USE_COUNT_ERROR", "subtype use-count error"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_subtype_errmod("kernel/kernutil/subtype", subtype_messages);
