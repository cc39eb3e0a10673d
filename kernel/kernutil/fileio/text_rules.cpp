/*
 * Scoped switches of the thread's locale and floating-point traps, undone by their destructors,
 * and the matching of logical and enumeration words. A zero locale_t marks a switch that did not
 * happen, and the destructors then leave the locale alone.
 */
#include "kernel/kernutil/fileio/text_rules.h"

#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"

namespace {
struct c_locale_holder {
    locale_t loc;
    c_locale_holder() : loc(newlocale(LC_ALL_MASK, "C", (locale_t)0)) {}
    ~c_locale_holder() {
        if (loc != (locale_t)0)
            freelocale(loc);
    }
};
}  // namespace

locale_t c_locale() {
    static c_locale_holder holder;
    return holder.loc;
}

c_locale_scope::c_locale_scope() : old_((locale_t)0) {
    locale_t c = c_locale();
    if (c != (locale_t)0)
        old_ = uselocale(c);
}

c_locale_scope::~c_locale_scope() {
    if (old_ != (locale_t)0)
        uselocale(old_);
}

locale_scope::~locale_scope() {
    if (made_ != (locale_t)0) {
        uselocale(previous_);
        freelocale(made_);
    }
}

void locale_scope::set(char const *name, int error) {
    locale_t l = newlocale(LC_ALL_MASK, name ? name : "", (locale_t)0);
    if (l == (locale_t)0) {
        sys_error(error);
        return;
    }
    // The new locale becomes current before the one it replaces is freed; previous_ is taken at
    // the first switch only.
    locale_t previous = uselocale(l);
    if (made_ == (locale_t)0)
        previous_ = previous;
    else
        freelocale(made_);
    made_ = l;
}

fp_quiet_scope::fp_quiet_scope() : traps_(fegetexcept()) {
    fegetexceptflag(&flags_, FE_ALL_EXCEPT);
    if (traps_ > 0)
        fedisableexcept(traps_);
}

fp_quiet_scope::~fp_quiet_scope() {
    // Flags go back before the traps, so an overflow flag from the conversion is gone by then.
    fesetexceptflag(&flags_, FE_ALL_EXCEPT);
    if (traps_ > 0)
        feenableexcept(traps_);
}

int match_logical_word(char const *word, size_t length, char const *false_word, char const *true_word) {
    // Length 0 is refused because strncmp over no characters would match the false word.
    if (length == 0 || length > text_word_limit)
        return -1;
    if (false_word && strncmp(false_word, word, length) == 0)
        return 0;
    if (true_word && strncmp(true_word, word, length) == 0)
        return 1;
    return -1;
}

int match_enum_word(char const *word, size_t length, enum_table const &table) {
    // The table compares the whole terminated word; length serves the limit alone.
    if (length > text_word_limit)
        return table.value(nullptr);
    return table.value(word);
}
