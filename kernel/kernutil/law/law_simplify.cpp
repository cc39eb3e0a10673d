#include "kernel/kernutil/law/law_simplify.h"

// No rewrite rules are registered yet: every law is its own simplest form.
law *law_simplify(law *in, int, int) { return in; }
