// Tagged values and the lists that keep the data of records and subtypes of unknown type.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/fileio/tagged_data.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/subtype/unknown_subtype.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

using namespace stream_test;

namespace {

// Builds tagged values by hand or from text, puts them in lists, and checks how they print, copy,
// save and restore. Strings for the items come from this function as new[] copies, since an item
// keeps its text for itself and a literal could not be released. A capture collects printed
// output, a counted_def makes shared ownership visible through its use count and the number alive,
// and an offset_helper shows when references are mapped and when they are saved. Save and restore
// work on the active stream, so those tests set one first and clear it before it goes out of
// scope.
char *new_text(char const *s) {
    char *c = new char[strlen(s) + 1];
    strcpy(c, s);
    return c;
}

// Text written to a memory stream.
class capture {
    char *buf_ = nullptr;
    size_t len_ = 0;
    // Must stay below buf_ and len_. Members are initialised in the order of declaration, so their
    // initialisers would otherwise run after open_memstream had been given their addresses.
    FILE *fp_;

public:
    capture() : fp_(open_memstream(&buf_, &len_)) {}
    ~capture() {
        // Closing comes first because it can still move the buffer and update buf_. The buffer
        // comes from malloc, so it is released with free and not delete[].
        fclose(fp_);
        free(buf_);
    }
    FILE *fp() const { return fp_; }
    std::string text() {
        // buf_ and len_ are only up to date after a flush or a close.
        fflush(fp_);
        return std::string(buf_, len_);
    }
};

// A subtype object that counts its lives.
class counted_def : public subtype_object {
public:
    // Goes back to 0 when the last object is destroyed, so a leak and a second release both show.
    static int alive;
    counted_def() { ++alive; }
    ~counted_def() override { --alive; }
    int type() const override { return 1000; }
    char const *type_name() const override { return "counted"; }
    void save_data() const override { write_int(5); }
    void debug(char const *, int, FILE *fp) const override { fprintf(fp, "counted"); }
};
int counted_def::alive = 0;

// Maps references by adding 100 and writes them with a marker, recording what it saw.
class offset_helper : public UnknownPointerHelper {
public:
    std::vector<intptr_t> saved;
    // Used when a list is copied: a reference of 4 becomes 104.
    void *map_pointer(void *old) override { return (void *)((intptr_t)old + 100); }
    void save_pointer(void *entity) override {
        // Records the reference as it arrives, before it is written, so a test can tell that the
        // helper was called and with what value.
        saved.push_back((intptr_t)entity);
        write_pointer(entity);
    }
};

class TaggedDataTest : public StreamTest {};

// Several kinds share a name: 7, 8 and 9 are all "char*", and 10 and 11 are both "logical", so the
// name alone does not identify the kind. Values outside the known range, here 22 and -1, answer
// "unknown".
TEST_F(TaggedDataTest, TypeNames) {
    struct Case {
        int kind;
        char const *name;
    } const cases[] = {{0, "no type"},      {1, "byte"},           {2, "char"},        {3, "short"},
                       {4, "long"},         {5, "float"},          {6, "double"},      {7, "char*"},
                       {8, "char*"},        {9, "char*"},          {10, "logical"},    {11, "logical"},
                       {12, "pointer"},     {13, "level 1 id"},    {14, "level 2 id"}, {15, "subtype start"},
                       {16, "subtype end"}, {17, "terminator"},    {18, "literal"},    {19, "position"},
                       {20, "vector"},      {21, "enum"},          {22, "unknown"},    {-1, "unknown"}};
    for (Case const &c : cases) {
        // The kinds that hold text get a heap string of their own, and the others get null. The
        // item is destroyed at the end of each pass, so a string literal must not be passed here.
        bool takes_text = c.kind == 7 || c.kind == 8 || c.kind == 9 || c.kind == 13 || c.kind == 14 || c.kind == 18;
        TaggedData item((TaggedData::DataType)c.kind, takes_text ? new_text("x") : nullptr);
        EXPECT_STREQ(item.type_name(), c.name) << c.kind;
    }
}

// Characters print as numbers, so 'A' gives 65. Coordinates very close to zero print as a plain 0
// without a sign: 1e-15 and -1e-15 do, while 1e-13 is still printed as it is. A kind with no value
// to show prints nothing.
TEST_F(TaggedDataTest, DebugValues) {
    struct Case {
        TaggedData *item;
        char const *text;
    } const cases[] = {
        {new TaggedData((unsigned char)200), "200"},
        {new TaggedData('A'), "65"},
        {new TaggedData((short)-7), "-7"},
        {new TaggedData((long)123456), "123456"},
        {new TaggedData(1.5f), "1.5"},
        {new TaggedData(0.25), "0.25"},
        {new TaggedData(new_text("words")), "words"},
        {new TaggedData(TaggedData::true_type, nullptr), "TRUE"},
        {new TaggedData(TaggedData::false_type, nullptr), "FALSE"},
        {new TaggedData(TaggedData::pointer_type, (void *)(intptr_t)12), "$12"},
        {new TaggedData(TaggedData::subtype_start_type, nullptr), "{"},
        {new TaggedData(TaggedData::subtype_end_type, nullptr), "}"},
        {new TaggedData(TaggedData::terminator_type, nullptr), "ENTITY terminator"},
        {new TaggedData(position(1e-15, 2.0, -3.0)), "0 , 2 , -3"},
        {new TaggedData(vector(-1e-15, 1e-13, 4.5)), "0 , 1e-13 , 4.5"},
        {new TaggedData(TaggedData::enum_type, (void *)(intptr_t)-9), "-9"},
        {new TaggedData(TaggedData::no_type, nullptr), ""},
        {new TaggedData((TaggedData::DataType)22, nullptr), ""},
    };
    for (Case const &c : cases) {
        capture out;
        c.item->debug_value(out.fp());
        // A null file must be accepted, and must add nothing to what the call before it printed.
        c.item->debug_value(nullptr);
        EXPECT_EQ(out.text(), c.text) << c.item->type_name();
        // The table creates its items with new and no list takes them over, so they are deleted
        // here, after the failure message has used the name.
        delete c.item;
    }
}

TEST_F(TaggedDataTest, ACopyOwnsItsStringsAndPositionsAndSharesSubtypes) {
    counted_def *shared = new counted_def;
    // A new object starts with no uses, so this one, held by the test, makes the count 1 and keeps
    // the object alive after the lists have gone.
    shared->add_ref();
    {
        TaggedDataList list;
        list.append(new TaggedData(new_text("text")));
        list.append(new TaggedData(position(1, 2, 3)));
        shared->add_ref();  // the list's own use
        list.append(new TaggedData(TaggedData::subtype_start_type, shared));
        list.append(new TaggedData(TaggedData::pointer_type, (void *)(intptr_t)4));
        // Two uses: the test's and the one taken for the list. Making the item and appending it
        // add none, which is why the caller has to add one beforehand.
        EXPECT_EQ(shared->use_count(), 2);
        {
            TaggedDataList copy;
            offset_helper helper;
            copy.copy_from(&list, &helper);
            // The copy takes a use of its own, unlike the hand-made item above.
            EXPECT_EQ(shared->use_count(), 3);
            // The two iterators move in step, so x and y are the items at the same place in the
            // original and in the copy.
            TaggedDataIterator a(&list), b(&copy);
            TaggedData *x = a.next(), *y = b.next();
            EXPECT_STREQ(y->string_value(), "text");
            // Equal text at a different address: the copy has its own string, so each list can
            // release what it holds.
            EXPECT_NE(y->string_value(), x->string_value());
            x = a.next();
            y = b.next();
            EXPECT_EQ(y->position_value()->y(), 2.0);
            EXPECT_NE(y->position_value(), x->position_value());
            x = a.next();
            y = b.next();
            // The same object and not a second one, which agrees with the use count having gone
            // up.
            EXPECT_EQ(y->subtype_value(), shared);
            x = a.next();
            y = b.next();
            EXPECT_EQ((intptr_t)x->pointer_value(), 4);
            // Only the copy's reference went through the helper: 4 + 100 = 104, with the original
            // still 4.
            EXPECT_EQ((intptr_t)y->pointer_value(), 104);
            TaggedDataList plain(list);  // no helper: references as they are
            TaggedDataIterator c(&plain);
            // Steps over the text, the position and the subtype to reach the reference, the fourth
            // item.
            c.next();
            c.next();
            c.next();
            EXPECT_EQ((intptr_t)c.next()->pointer_value(), 4);
            // The test, the list, the copy and the plain copy hold one use each.
            EXPECT_EQ(shared->use_count(), 4);
        }
        // Both copies were destroyed with the inner block and gave back their uses, 4 - 2 = 2.
        EXPECT_EQ(shared->use_count(), 2);
    }
    EXPECT_EQ(shared->use_count(), 1);
    EXPECT_EQ(counted_def::alive, 1);
    // Giving up the last use destroys the object, so it must not be touched after this.
    shared->remove_ref();
    EXPECT_EQ(counted_def::alive, 0);
}

TEST_F(TaggedDataTest, SaveWritesPointerItemsOnlyThroughAHelper) {
    TaggedDataList list;
    // A literal is written as it stands, blanks included, so it has to carry its own separator
    // before the next item.
    list.append(new TaggedData(TaggedData::literal_type, new_text("1 2 ")));
    list.append(new TaggedData(TaggedData::pointer_type, (void *)(intptr_t)3));
    list.append(new TaggedData((long)7));
    list.append(new TaggedData(TaggedData::subtype_start_type, nullptr));
    list.append(new TaggedData(TaggedData::subtype_end_type, nullptr));
    for (bool with_helper : {false, true}) {
        scratch file;
        QtxFile q(file.fp());
        set_savres_file(&q);
        // Made anew for each pass, so what it saw in one cannot be mistaken for the other.
        offset_helper helper;
        EXPECT_EQ(trapped([&] { list.save(with_helper ? &helper : nullptr); }), 0);
        set_savres_file(nullptr);
        // The subtype-start item saves its (null) object with its brackets; the end item is
        // skipped.
        EXPECT_EQ(file.bytes(), with_helper ? "1 2 $3 7 { null } " : "1 2 7 { null } ");
        // The helper receives the reference as stored, 3 and not 103: saving does not map it.
        EXPECT_EQ(helper.saved, with_helper ? std::vector<intptr_t>{3} : std::vector<intptr_t>{});
    }
}

TEST_F(TaggedDataTest, RestoreStopsAtTheRecordEndNotAtANestedBracket) {
    // The list gets two items: one subtype start that holds all of "outer" with "inner" nested in
    // it, and the text "4 ". The # ends the record, while the closing brackets belong to the
    // subtypes.
    scratch file("{ outer 1 { inner 2 } 3 } 4 #\nnext ");
    QtxFile q(file.fp());
    set_savres_file(&q);
    TaggedDataList list;
    EXPECT_EQ(trapped([&] { list.restore(); }), 0);
    TaggedDataIterator it(&list);
    TaggedData *first = it.next();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->type(), TaggedData::subtype_start_type);
    // The name "outer" has no type of its own here, so its data is kept in an UnknownSubtype.
    UnknownSubtype *outer = dynamic_cast<UnknownSubtype *>(first->subtype_value());
    ASSERT_NE(outer, nullptr);
    EXPECT_STREQ(outer->type_name(), "outer");
    TaggedData *second = it.next();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->string_value(), "4 ");
    // Past the end next keeps answering null until reset, which goes back to the first item. The
    // iterator hands out the list's own items, so the same pointer comes back.
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(it.next(), nullptr);
    it.reset();
    EXPECT_EQ(it.next(), first);

    // The data of "outer" is the text "1 ", the nested subtype, the text "3 " and an end item for
    // its closing bracket. The record's list has no such item for its end.
    TaggedDataIterator inside(&outer->data());
    EXPECT_STREQ(inside.next()->string_value(), "1 ");
    UnknownSubtype *inner = dynamic_cast<UnknownSubtype *>(inside.next()->subtype_value());
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->type_name(), "inner");
    EXPECT_STREQ(inside.next()->string_value(), "3 ");
    EXPECT_EQ(inside.next()->type(), TaggedData::subtype_end_type);
    EXPECT_EQ(inside.next(), nullptr);
    EXPECT_EQ(outer->use_count(), 2);  // the list and the subtype table
    char buf[8];
    // Shows that restore consumed the # as well, leaving the stream at the start of what follows
    // the record.
    EXPECT_EQ(trapped([&] { EXPECT_EQ(read_id(buf, sizeof buf), 4); }), 0);
    EXPECT_STREQ(buf, "next");
    // The stream q is local to the test and is destroyed before TearDown runs, so it must stop
    // being the active one here.
    set_savres_file(nullptr);
}

TEST_F(TaggedDataTest, EmptyListAndIterator) {
    TaggedDataList list;
    EXPECT_TRUE(list.is_empty());
    TaggedDataIterator none(&list);
    EXPECT_EQ(none.next(), nullptr);
    list.append(new TaggedData((long)1));
    list.append(new TaggedData((long)2));
    EXPECT_FALSE(list.is_empty());
    TaggedDataIterator it(&list);
    EXPECT_EQ(it.next()->long_value(), 1);
    EXPECT_EQ(it.next()->long_value(), 2);
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(it.next(), nullptr);
    it.reset();
    EXPECT_EQ(it.next()->long_value(), 1);
    // Copying from a null list is allowed and empties this one: the two items it held are gone.
    list.copy_from(nullptr, nullptr);
    EXPECT_TRUE(list.is_empty());
}

}  // namespace
