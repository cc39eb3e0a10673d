// The locale switch of save and restore: the locale before the first switch comes back
// whatever happened in between.

#include <locale.h>

#include "kernel/kernutil/fileio/text_rules.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

using namespace stream_test;

namespace {

class LocaleScope : public StreamTest {};

TEST_F(LocaleScope, TheLocaleBeforeTheFirstSwitchComesBackAfterTwo) {
    locale_t const before = uselocale((locale_t)0);
    int const error = fileio_error("RESTORE_NO_REAL");
    EXPECT_EQ(trapped([&] {
                  locale_scope scope;
                  scope.set("C", error);
                  locale_t const first = uselocale((locale_t)0);
                  EXPECT_NE(first, before);
                  // The second switch frees the first locale: it must not become the one that
                  // comes back.
                  scope.set("C", error);
                  EXPECT_NE(uselocale((locale_t)0), before);
              }),
              0);
    EXPECT_EQ(uselocale((locale_t)0), before);
}

TEST_F(LocaleScope, AnUnknownNameRaisesTheCallersErrorAndChangesNothing) {
    locale_t const before = uselocale((locale_t)0);
    int const error = fileio_error("RESTORE_NO_REAL");
    for (int switches_before : {0, 1}) {
        EXPECT_EQ(trapped([&] {
                      locale_scope scope;
                      if (switches_before)
                          scope.set("C", error);
                      locale_t const current = uselocale((locale_t)0);
                      scope.set("no_such_locale_here", error);
                      ADD_FAILURE() << "no error";
                      EXPECT_EQ(uselocale((locale_t)0), current);
                  }),
                  error)
            << switches_before;
        EXPECT_EQ(uselocale((locale_t)0), before) << switches_before;
    }
}

}  // namespace
