/*
 * Wraps a law as a data item, holding one use of it from constructor to destructor; a null law is
 * accepted and reads as LAW.
 */
#include "kernel/kernutil/law/law_law_data.h"

#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_text.h"

law_law_data::law_law_data(law *l) : law_(l) {
    if (law_)
        law_->add();
}

law_law_data::~law_law_data() {
    if (law_)
        law_->remove();
}

void law_law_data::save() {}

char const *law_law_data::symbol(int) { return "LAW"; }

// Replaces the base version, so the wrapper itself takes no index and no place in a listing.
char *law_law_data::string(int) { return law_ ? law_->string(1) : law_text_copy("LAW"); }
