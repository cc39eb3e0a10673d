// Commands of the operators library: linked so that its registrations (the comment attribute's
// saved type, the debug modules) are known to the program; its start and stop join when they
// land.

#include "operator/opkit.h"

namespace {
struct opkit_linked {
    opkit_linked() { comment_attr_c_anchor(); }
} const linked;
}  // namespace
