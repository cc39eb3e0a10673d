/*
 * Bases for laws that hold counted law_data items: constructors take a use of each item,
 * destructors give it back, and udstring and mdstring print a name with the items in parentheses.
 */
#include "kernel/kernutil/law/data_law.h"

#include <string.h>

#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/law/law_text.h"

unary_data_law::unary_data_law(law_data *d) : data_(d) {
    if (data_)
        data_->add();
}

unary_data_law::~unary_data_law() {
    if (data_)
        data_->remove();
}

LAW_TYPE_DEFS(unary_data_law, law)

char *unary_data_law::udstring(char const *name, int form) {
    // Both branches give new text, so the delete[] below fits either one.
    char *inner = data_ ? data_->string(form) : law_text_copy("");
    char *text = law_text_printf("%s(%s)", name, inner);
    delete[] inner;
    return text;
}

// Items are not compared: two laws count as different even when they hold the same item.
int unary_data_law::same(law *, law *) { return 0; }
law *unary_data_law::make_one(law_data *) { return nullptr; }
int unary_data_law::accepts(law_data *) { return 1; }

multiple_data_law::multiple_data_law() : data_(nullptr), count_(0) {}

// The pointers are copied, so the caller keeps its array. A null item keeps its place, and a null
// array or n below 1 gives a law without items.
multiple_data_law::multiple_data_law(law_data **items, int n) : data_(nullptr), count_(0) {
    if (items && n > 0) {
        data_ = new law_data *[n];
        for (int i = 0; i < n; ++i) {
            data_[i] = items[i];
            if (data_[i])
                data_[i]->add();
        }
        count_ = n;
    }
}

multiple_data_law::~multiple_data_law() {
    for (int i = 0; i < count_; ++i)
        if (data_[i])
            data_[i]->remove();
    delete[] data_;
}

LAW_TYPE_DEFS(multiple_data_law, law)

char *multiple_data_law::mdstring(char const *name, int form) {
    char *text = law_text_printf("%s(", name);
    for (int i = 0; i < count_; ++i) {
        char *item = data_[i] ? data_[i]->string(form) : law_text_copy("");
        // Each pass builds a longer text and frees the last one: F( then F(a then F(a,b for items
        // a and b.
        char *longer = law_text_printf("%s%s%s", text, i > 0 ? "," : "", item);
        delete[] item;
        delete[] text;
        text = longer;
    }
    char *closed = law_text_printf("%s)", text);
    delete[] text;
    return closed;
}

int multiple_data_law::same(law *, law *) { return 0; }
law *multiple_data_law::make_one(law_data **, int) { return nullptr; }
int multiple_data_law::accepts(law_data *, int, int) { return 1; }
