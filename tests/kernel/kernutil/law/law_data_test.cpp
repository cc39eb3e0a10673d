// Law items: texts while a law is listed, laws handed in whole, transforms.

#include <string.h>

#include <string>

#include "kernel/kernutil/law/data_law.h"
#include "kernel/kernutil/law/law_chain.h"
#include "kernel/kernutil/law/law_law_data.h"
#include "kernel/kernutil/law/law_list.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/transform_law_data.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;

namespace {

// A data law of several items, standing in for the geometric laws.
class pair_law : public multiple_data_law {
protected:
    // Protected, so that outside code can end the law only through remove() and neither deletes it
    // nor puts it on the stack.
    ~pair_law() override {}

public:
    pair_law(law_data **items, int n) : multiple_data_law(items, n) {}
    char const *symbol(int) override { return "PAIR"; }
    // mdstring writes the given name and then the items' texts in brackets, separated by commas.
    // An item in a listing adds its number there.
    char *string(int form) override { return mdstring("PAIR", form); }
};

// string() hands over an array made with new[], so the text is copied out before the array is
// freed.
std::string item_text(law_data *d) {
    char *t = d->string(1);
    std::string s = t;
    delete[] t;
    return s;
}

}  // namespace

// string_and_data returns the text together with the items it mentions, so that a number in the
// text leads to an entry of the list.
TEST_F(LawTest, ItemTextsAndListing) {
    law_data *t1 = new transform_law_data(nullptr);
    law_data *t2 = new transform_law_data(nullptr);
    EXPECT_EQ(item_text(t1), "TRANS");
    law_use inner(parse("X^2+1"));
    // An item that holds a law shows that law's own text and has no symbol to number.
    law_data *held = new law_law_data(inner.get());
    EXPECT_EQ(item_text(held), "X^2+1");
    // t1 stands in the list twice on purpose, to show what happens to a repeated item.
    law_data *items[4] = {t1, t2, held, t1};
    law_use p(new pair_law(items, 4));
    law_data **listed = nullptr;
    // Starts at -1, so that the count checked below must have been written by the call.
    int count = -1;
    char *text = p->string_and_data(&listed, &count, 1);
    // Numbers go by place in the listing, not by item: t1 appears as TRANS1 and again as TRANS3.
    // The held law is written out in full, so it is not listed and takes no number.
    EXPECT_STREQ(text, "PAIR(TRANS1,TRANS2,X^2+1,TRANS3)");
    delete[] text;
    ASSERT_EQ(count, 3);
    EXPECT_EQ(listed[0], t1);
    EXPECT_EQ(listed[1], t2);
    EXPECT_EQ(listed[2], t1);
    EXPECT_EQ(t1->use_count(), 1 + 2 + 2);  // own, the law's two, the listing's two
    // The listing gives the caller one use of each entry, counting repeats, and the array itself
    // is freed separately.
    for (int i = 0; i < count; ++i)
        listed[i]->remove();
    delete[] listed;
    // Outside a listing the symbol alone again.
    EXPECT_EQ(item_text(t1), "TRANS");
    // Gives back only the test's own uses; p still holds its items until it goes out of scope.
    t1->remove();
    t2->remove();
    held->remove();
}

TEST_F(LawTest, ItemSavingAndTransforms) {
    law_data *t = new transform_law_data(nullptr);
    // A transform item has a saved form (here with no stream open: nothing written).
    EXPECT_EQ(trapped([&] { t->save(); }), 0);
    EXPECT_EQ(t->date(), 202);
    transform_law_data *tr = static_cast<transform_law_data *>(t);
    // With a null transform the point comes back unmoved.
    position p = tr->transform(position(1, 2, 3));
    EXPECT_EQ(p.y(), 2.0);
    law_use l(parse("X"));
    law_data *held = new law_law_data(l.get());
    EXPECT_EQ(trapped([&] { held->save(); }), 0);
    held->remove();
    t->remove();
}

// A chain of one associative operator is taken apart into a flat list of operands and put together
// again from such a list.
TEST_F(LawTest, OperatorChains) {
    law_use l(parse("(A1+A2)+(A3+A4)"));
    int n = 0;
    // The nested sum is flattened from left to right: (A1+A2)+(A3+A4) gives A1, A2, A3, A4. The
    // cast relies on the top of the parsed law being a binary law.
    law **ops = get_asso_list(static_cast<binary_law *>(l.get()), &n);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text_of(ops[i]), std::string("A") + char('1' + i));
    // Serves only to tell make_list_law which operator to build with, so it needs no operands.
    law_use proto(new times_law(nullptr, nullptr));
    law_use chain(make_list_law(ops, n, static_cast<binary_law *>(proto.get())));
    EXPECT_EQ(text_of(chain.get()), "A1*A2*A3*A4");
    // The new chain leans to the left, ((A1*A2)*A3)*A4, so the right side of its top law is the
    // last operand itself and not a copy.
    EXPECT_TRUE(static_cast<binary_law *>(chain.get())->fright() == ops[3]);
    // Holds borrowed pointers: no uses are taken, so the array is freed without removing its
    // entries.
    law **reversed = new law *[n];
    for (int i = 0; i < n; ++i)
        reversed[i] = ops[n - 1 - i];
    EXPECT_TRUE(same_law_list(ops, reversed, n));
    // The list is now A1, A3, A2, A1. Each entry does occur in ops, but A4 has no partner, so
    // every operand may be matched only once.
    reversed[0] = ops[0];
    EXPECT_FALSE(same_law_list(ops, reversed, n));
    delete[] reversed;
    // Only the array belongs to the caller; the operands stay with the law they came from, and no
    // uses are given back here.
    delete[] ops;
    law_use m(parse("X-Y"));
    // A difference cannot be regrouped, so there is no list, and n is set back from 4 to 0.
    EXPECT_EQ(get_asso_list(static_cast<binary_law *>(m.get()), &n), nullptr);
    EXPECT_EQ(n, 0);
}

namespace {

// A one-item data law that takes only transforms, standing in for the geometric laws.
class moved_law : public unary_data_law {
protected:
    ~moved_law() override {}

public:
    explicit moved_law(law_data *d) : unary_data_law(d) {}
    char const *symbol(int) override { return "MOVED"; }
    char *string(int form) override { return udstring("MOVED", form); }
    // Reading a text calls this on the registered prototype to make the real law round the item it
    // found.
    law *make_one(law_data *d) override { return new moved_law(d); }
    // Decides which items the law may be built from: a law item fails the cast and is turned away
    // as bad syntax.
    int accepts(law_data *d) override { return dynamic_cast<transform_law_data *>(d) != nullptr; }
    // The law takes no inputs, so the number passed to eval has no effect on the result.
    int take_dim() override { return 0; }
    void evaluate(double *, double *out) override { out[0] = 1.0; }
};

class pair_maker : public pair_law {
protected:
    ~pair_maker() override {}

public:
    pair_maker() : pair_law(nullptr, 0) {}
    // Makes a plain pair_law: the prototype exists only to be registered and holds no items.
    law *make_one(law_data **items, int n) override { return new pair_law(items, n); }
};

// Registers a prototype for one test and withdraws it after.
struct registered {
    law_list *node;
    explicit registered(law *proto) : node(new law_list(proto)) {}
    // The prototype is fetched before its node is deleted, and released only after the node has
    // gone, so the list at no time points to a dead law.
    ~registered() {
        law *proto = node->prototype;
        delete node;
        proto->remove();
    }
};

}  // namespace

TEST_F(LawTest, DataLawsReadTheirItems) {
    // The prototypes are registered before any law is read, and as locals declared first they are
    // withdrawn last, after m and p have been released.
    registered one(new moved_law(nullptr));
    registered many(new pair_maker());
    law_use inner(parse("X+1"));
    // Numbers in the text count from 1: TRANS1 is items[0] and LAW2 is items[1].
    law_data *items[2] = {new transform_law_data(nullptr), new law_law_data(inner.get())};
    law_use m(str_to_law("MOVED(TRANS1)", items, 2));
    ASSERT_NE(m.get(), nullptr);
    // The law holds the caller's item itself, not a copy of it.
    EXPECT_EQ(static_cast<unary_data_law *>(m.get())->fdata(), items[0]);
    EXPECT_EQ(m->eval(0.0), 1.0);
    // Mixes the ways to name an item: by number, and as a plain law, X^2, which is in no array and
    // gets wrapped in a new item.
    law_use p(str_to_law("PAIR(TRANS1,X^2,LAW2)", items, 2));
    ASSERT_NE(p.get(), nullptr);
    multiple_data_law *pl = static_cast<multiple_data_law *>(p.get());
    ASSERT_EQ(pl->fsize(), 3);
    EXPECT_EQ(pl->fdata()[0], items[0]);
    // Outside a listing the transform loses its number, and the law named as LAW2 is spelled out.
    EXPECT_EQ(text_of(p.get()), "PAIR(TRANS,X^2,X+1)");
    // The wrapping items are held by the law alone.
    EXPECT_EQ(pl->fdata()[1]->use_count(), 1);
    // The message shows the place of the trouble. An item number out of range, such as 3 of 2 or
    // 0, is reported at the item, while a wrong kind or count of arguments is reported at the
    // law's name.
    struct {
        char const *text;
        char const *message;
    } const bad[] = {
        {"MOVED(X)", "Error bad syntax at MOVED(X)\n"},
        {"MOVED(TRANS3)", "Error bad syntax at TRANS3)\n"},
        {"MOVED(TRANS1,TRANS1)", "Error bad syntax at MOVED(TRANS1,TRANS1)\n"},
        {"MOVED", "Error bad syntax at MOVED\n"},
        {"PAIR(TRANS0)", "Error bad syntax at TRANS0)\n"},
        {"PAIR(+)", "Error bad syntax at +)\n"},
    };
    for (auto const &c : bad) {
        // The fixture gathers what is printed, so it is emptied to leave only this case's message
        // for the comparison.
        printed.clear();
        EXPECT_EQ(str_to_law(c.text, items, 2), nullptr) << c.text;
        EXPECT_EQ(printed, c.message) << c.text;
    }
    // MOVED of the law item: not a kind it takes.
    printed.clear();
    // The number picks an item by place whatever its kind, so TRANS1 now finds the law item, which
    // accepts() then refuses.
    law_data *swapped[1] = {items[1]};
    EXPECT_EQ(str_to_law("MOVED(TRANS1)", swapped, 1), nullptr);
    EXPECT_EQ(printed, "Error bad syntax at MOVED(TRANS1)\n");
    items[0]->remove();
    items[1]->remove();
}

namespace {
// A data law whose text lists its inner law's items itself.
class wrapping_law : public pair_law {
protected:
    ~wrapping_law() override {}

public:
    // Borrowed, with no use taken: whoever builds the wrapper must keep this law alive longer. The
    // test below does so by declaring inner before outer.
    law *inner;
    wrapping_law(law_data **items, int n, law *l) : pair_law(items, n), inner(l) {}
    char *string(int form) override {
        law_data **none = nullptr;
        int count = -1;
        // Called before the law's own text is made, so the inner law's items receive the lower
        // numbers.
        char *in = inner->string_and_data(&none, &count, form);
        char *own = mdstring("PAIR", form);
        std::string joined = std::string(own) + "/" + in + "/" + std::to_string(count);
        delete[] in;
        delete[] own;
        // Copied into an array from new[], with one place for the closing zero, because callers of
        // string() free it with delete[].
        char *t = new char[joined.size() + 1];
        memcpy(t, joined.c_str(), joined.size() + 1);
        return t;
    }
};
}  // namespace

TEST_F(LawTest, NestedListingListsIntoTheOuterOne) {
    law_data *t = new transform_law_data(nullptr);
    law_data *items[1] = {t};
    law_use inner(new pair_law(items, 1));
    law_use outer(new wrapping_law(items, 1, inner.get()));
    law_data **listed = nullptr;
    int count = 0;
    char *text = outer->string_and_data(&listed, &count, 1);
    // The inner listing ran first and took number 1, although its text stands second. The final 0
    // is the count the nested call reported: its items went to the outer list.
    EXPECT_STREQ(text, "PAIR(TRANS2)/PAIR(TRANS1)/0");
    delete[] text;
    // Both entries are the same item t, listed once by each law, so the loop gives back two uses
    // of it.
    EXPECT_EQ(count, 2);
    for (int i = 0; i < count; ++i)
        listed[i]->remove();
    delete[] listed;
    t->remove();
}
