// Shared subtype objects: written once and then referred to, restored through their
// registrations, and kept whole when nobody registered their name.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtrans_object.h"
#include "kernel/kernutil/subtype/subtype_errmod.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/subtype/unknown_subtype.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

using namespace stream_test;

namespace {

// Raised by the constructors and lowered by the destructors of both test classes. TearDown expects
// zero, which catches a leaked use as well as one released too often.
int alive = 0;  // test definitions in existence

// A definition holding one real; transforms scale it.
class test_def : public subtrans_object {
    // Not owned: the pointer is kept as given, so the string has to outlive the object. The tests
    // pass literals.
    char const *name_;

public:
    double value;
    explicit test_def(double v, char const *name = "testdef") : name_(name), value(v) { ++alive; }
    // Copies have to be counted as well, since their destructor lowers alive like that of the
    // others.
    test_def(test_def const &other) : subtrans_object(other), name_(other.name_), value(other.value) { ++alive; }
    test_def &operator=(test_def const &) = default;
    ~test_def() override { --alive; }
    // The number is drawn on the first call and kept, so all test_def objects share one type
    // whatever name they carry.
    static int id() {
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override { return name_; }
    // The type is compared first because the cast is valid only for a test_def. The name plays no
    // part, and the values must match exactly.
    int operator==(subtype_object const &other) const override {
        return other.type() == type() && static_cast<test_def const &>(other).value == value;
    }
    // Writes the payload only; the brackets, the name and any reference number come from
    // save_subtype.
    void save_data() const override { write_real(value); }
    void debug(char const *leader, int, FILE *fp) const override { obri_fprintf(fp, "%s%g", leader, value); }
    subtrans_object *copy() const override { return new test_def(value, name_); }
    // Makes a transform visible as a number: a value of 3 under a scaling of 2 becomes 6.
    void operator*=(transf const &t) override { value *= t.scaling(); }
};

// A definition holding two others.
class test_pair : public subtype_object {
public:
    subtype_object *a;
    subtype_object *b;
    // The pair takes a use of each part, and either part may be null. Parts that nobody else holds
    // therefore live exactly as long as the pair.
    test_pair(subtype_object *x, subtype_object *y) : a(x), b(y) {
        ++alive;
        if (a)
            a->add_ref();
        if (b)
            b->add_ref();
    }
    ~test_pair() override {
        --alive;
        if (a)
            a->remove_ref();
        if (b)
            b->remove_ref();
    }
    int type() const override {
        static int const number = assign_subtype_number();
        return number;
    }
    char const *type_name() const override { return "testpair"; }
    void save_data() const override {
        // Parts go through save_subtype rather than save_data, so they get numbers of their own
        // and can be written as references later.
        save_subtype(a);
        save_subtype(b);
    }
    void debug(char const *, int, FILE *fp) const override { obri_fprintf(fp, "pair"); }
};

subtype_object *restore_def_value() { return new test_def(read_real()); }
subtype_object *restore_exact_value() { return new test_def(read_real(), "exacttestcur"); }
subtype_object *restore_pair() {
    // The parts must be read in the order save_data writes them. Two separate statements fix that
    // order, which two calls inside one argument list would not.
    subtype_object *x = dispatch_restore_subtype(nullptr, nullptr, 0);
    subtype_object *y = dispatch_restore_subtype(nullptr, nullptr, 0);
    return new test_pair(x, y);
}

// These namespace-scope objects register their names before any test runs and stay registered
// throughout.
restore_subtype_def const testdef_registration("testdef", restore_def_value);
restore_subtype_def const exact_registration("exacttestcur", restore_exact_value);
restore_subtype_def const pair_registration("testpair", restore_pair);

// An UnknownPointerHelper that writes every reference plus 100.
class shifted_pointers : public UnknownPointerHelper {
public:
    void *map_pointer(void *old) override { return old; }
    // The shift makes it visible whether the helper was used: a reference $5 comes out as $105.
    void save_pointer(void *entity) override { write_pointer((void *)((intptr_t)entity + 100)); }
};

// Stands for a restore's fix-up: the references kept as they are, taken for entities.
class fixing_pointers : public UnknownPointerHelper {
public:
    void *map_pointer(void *old) override { return old; }
    void save_pointer(void *) override {}
    int gives_entities() const override { return 1; }
};

class SubtypeTest : public StreamTest {
protected:
    // The helper is a global pointer to a local object of one test, so it is cleared here too, in
    // case that test stopped before doing so itself.
    void TearDown() override {
        set_unknown_subtype_pointer_helper(nullptr);
        StreamTest::TearDown();
        EXPECT_EQ(alive, 0) << "test definitions left alive";
    }
    // Returns the text that f writes at the given version. The table is started afresh so that
    // numbering begins at 0, and emptied before the return, which gives back the uses it took of
    // the saved objects.
    template <class F>
    std::string text_of(int version, F f) {
        scratch file;
        QtxFile q(file.fp());
        set_savres_file(&q);
        set_versions(version);
        init_subtype_io_table();
        EXPECT_EQ(trapped(f), 0);
        empty_subtype_io_table();
        set_savres_file(nullptr);
        return file.bytes();
    }
    // Reads from the text with a fresh table, which is emptied afterwards.
    template <class F>
    int reading(std::string const &text, int version, F f) {
        scratch file(text);
        QtxFile q(file.fp());
        set_savres_file(&q);
        set_versions(version);
        init_subtype_io_table();
        // The error code is returned rather than checked, because many callers expect a failure.
        // As trapped comes back either way, the table is emptied after an error too.
        int got = trapped(f);
        empty_subtype_io_table();
        set_savres_file(nullptr);
        return got;
    }
};

TEST_F(SubtypeTest, WrittenOnceThenByReference) {
    test_def *d = new test_def(1.5);
    // The test needs a use of its own: otherwise the table's would be the only one, and emptying
    // the table would delete the object.
    d->add_ref();
    EXPECT_EQ(text_of(300,
                      [&] {
                          save_subtype(d);
                          save_subtype(d);
                          save_subtype(nullptr);
                      }),
              "{ testdef 1.5 } { ref 0 } { null } ");
    EXPECT_EQ(d->use_count(), 1);  // the table's use went with the table
    // At version 103 there are no brackets and no references, so the same object is written out in
    // full both times.
    EXPECT_EQ(text_of(103, [&] {
                  save_subtype(d);
                  save_subtype(d);
                  save_subtype(nullptr);
              }),
              "testdef 1.5 testdef 1.5 null ");
    d->remove_ref();

    subtype_object *first = nullptr, *second = nullptr;
    EXPECT_EQ(reading("{ testdef 1.5 } { ref 0 } { null } 9 ", 300,
                      [&] {
                          first = dispatch_restore_subtype(nullptr, nullptr, 0);
                          second = dispatch_restore_subtype(nullptr, nullptr, 0);
                          EXPECT_EQ(dispatch_restore_subtype(nullptr, nullptr, 0), nullptr);
                          EXPECT_EQ(read_int(), 9);
                          ASSERT_NE(first, nullptr);
                          EXPECT_EQ(first, second);
                          EXPECT_EQ(first->use_count(), 1);  // only the table's: "ref" takes none
                          // These uses must be taken before reading() empties the table, since the
                          // table holds the only other one.
                          first->add_ref();
                          second->add_ref();
                          EXPECT_EQ(subtype_io_table_count(), 1);
                      }),
              0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->use_count(), 2);
    EXPECT_EQ(static_cast<test_def *>(first)->value, 1.5);
    first->remove_ref();
    second->remove_ref();
}

TEST_F(SubtypeTest, OldFilesRestoreTwiceUnlessTestShareMergesThem) {
    for (int share : {1, 0}) {
        // The option is pushed for one round and popped after it, so other tests keep their
        // setting.
        find_option("test_share")->push(share);
        subtype_object *a = nullptr, *b = nullptr;
        EXPECT_EQ(reading("testdef 1.5 testdef 1.5 ", 103,
                          [&] {
                              a = dispatch_restore_subtype(nullptr, nullptr, 0);
                              b = dispatch_restore_subtype(nullptr, nullptr, 0);
                              a->add_ref();
                              b->add_ref();
                          }),
                  0);
        find_option("test_share")->pop();
        // The 103 text holds two full copies. With sharing on, the second equal object gives way
        // to the first and one stays alive; with it off there are two.
        EXPECT_EQ(a == b, share == 1);
        EXPECT_EQ(alive, share ? 1 : 2);
        a->remove_ref();
        b->remove_ref();
    }
    // Equal objects written separately at 300 are merged as well.
    subtype_object *a = nullptr, *b = nullptr;
    EXPECT_EQ(reading("{ testdef 2 } { testdef 3 } { testdef 2 } ", 300,
                      [&] {
                          a = dispatch_restore_subtype(nullptr, nullptr, 0);
                          dispatch_restore_subtype(nullptr, nullptr, 0);
                          b = dispatch_restore_subtype(nullptr, nullptr, 0);
                          EXPECT_EQ(a, b);
                          // The merged third object still fills slot 2, so numbers in the file go
                          // on matching the table. Only the values 2 and 3 are alive.
                          EXPECT_EQ(subtype_io_table_entry(2), a);
                          EXPECT_EQ(alive, 2);
                      }),
              0);
}

TEST_F(SubtypeTest, NestedObjectsNumberAfterTheirParent) {
    test_def *x = new test_def(1.0);
    test_def *y = new test_def(2.0);
    // From here the pair holds the only use of x and y, so releasing the pair frees all three.
    test_pair *p = new test_pair(x, y);
    p->add_ref();
    std::string text = text_of(300, [&] {
        // The pair takes its number before its parts are written: pair 0, x 1, y 2. Hence x comes
        // out as ref 1 and the pair as ref 0.
        save_subtype(p);
        save_subtype(x);
        save_subtype(p);
    });
    EXPECT_EQ(text, "{ testpair { testdef 1 } { testdef 2 } } { ref 1 } { ref 0 } ");
    p->remove_ref();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(reading(text, 300,
                      [] {
                          test_pair *pair = static_cast<test_pair *>(dispatch_restore_subtype(nullptr, nullptr, 0));
                          subtype_object *again = dispatch_restore_subtype(nullptr, nullptr, 0);
                          EXPECT_EQ(dispatch_restore_subtype(nullptr, nullptr, 0), pair);
                          EXPECT_EQ(subtype_io_table_entry(0), pair);
                          // Reading has to number in the same order, with the parent's slot
                          // reserved before its parts are restored, or ref 1 would name the wrong
                          // object.
                          EXPECT_EQ(subtype_io_table_entry(1), pair->a);
                          EXPECT_EQ(subtype_io_table_entry(2), pair->b);
                          EXPECT_EQ(again, pair->a);
                          EXPECT_EQ(static_cast<test_def *>(pair->b)->value, 2.0);
                      }),
              0);
}

TEST_F(SubtypeTest, OldExactNamesResolveThroughTheSuffix) {
    test_def *e = new test_def(2.5, "exacttestcur");
    e->add_ref();
    // Version 103 drops the "testcur" ending from the name; version 300 writes it whole.
    EXPECT_EQ(text_of(103, [&] { save_subtype(e); }), "exact 2.5 ");
    EXPECT_EQ(text_of(300, [&] { save_subtype(e); }), "{ exacttestcur 2.5 } ");
    e->remove_ref();
    EXPECT_EQ(reading("exact 2.5 ", 103,
                      [] {
                          // The suffix passed in is joined to the old name, "exact" + "testcur",
                          // and the result is looked up among the registrations.
                          subtype_object *got = dispatch_restore_subtype("testcur", nullptr, 0);
                          ASSERT_NE(got, nullptr);
                          EXPECT_STREQ(got->type_name(), "exacttestcur");
                          EXPECT_EQ(static_cast<test_def *>(got)->value, 2.5);
                      }),
              0);
    // Without the suffix the old name is unknown.
    EXPECT_EQ(reading("exact 2.5 ", 103, [] { dispatch_restore_subtype(nullptr, nullptr, 0); }),
              subtype_error("UNKNOWN_SUBTYPE_OLD"));
    // Files below 103 gave no name: the caller names the kind.
    EXPECT_EQ(reading("4.5 7 ", 102,
                      [] {
                          // The second argument supplies the name that the file lacks. The 7 read
                          // next shows that just the one real was consumed.
                          subtype_object *got = dispatch_restore_subtype("cur", "testdef", 0);
                          EXPECT_EQ(static_cast<test_def *>(got)->value, 4.5);
                          EXPECT_EQ(read_int(), 7);
                      }),
              0);
}

TEST_F(SubtypeTest, ReferencesOutsideTheTableAreNull) {
    EXPECT_EQ(reading("{ testdef 1 } { ref 1 } { ref -1 } { ref 99 } 5 ", 300,
                      [] {
                          // This object fills slot 0 and the references add no slots, so 1, -1 and
                          // 99 all miss.
                          EXPECT_NE(dispatch_restore_subtype(nullptr, nullptr, 0), nullptr);
                          EXPECT_EQ(dispatch_restore_subtype(nullptr, nullptr, 0), nullptr);
                          EXPECT_EQ(dispatch_restore_subtype(nullptr, nullptr, 0), nullptr);
                          EXPECT_EQ(dispatch_restore_subtype(nullptr, nullptr, 0), nullptr);
                          // Reading 5 shows that the closing bracket is consumed even when a
                          // reference gives null.
                          EXPECT_EQ(read_int(), 5);
                      }),
              0);
}

TEST_F(SubtypeTest, UnknownSubtypeIsKeptAndWrittenBackUnchanged) {
    // The unknown object takes slot 0 and the testdef inside it slot 1, which is what the inner
    // ref 1 points to.
    std::string const text = "{ mystery 1 2 $5 { testdef 2.5 } { ref 1 } word } ";
    subtype_object *kept = nullptr;
    EXPECT_EQ(reading(text + "7 ", 300,
                      [&] {
                          kept = dispatch_restore_subtype(nullptr, nullptr, 0);
                          EXPECT_EQ(read_int(), 7);
                          kept->add_ref();
                      }),
              0);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->unknown_type());
    EXPECT_EQ(kept->type(), -1);
    EXPECT_STREQ(kept->type_name(), "mystery");
    // An object of unknown type does not even equal itself, so equality cannot be used to
    // recognise it.
    EXPECT_FALSE(*kept == *kept);
    // The references of the kept data go out as they were read (indices, never taken for
    // entities), also when a record helper is set; once fixed up with their record's, through
    // the record's helper.
    EXPECT_EQ(text_of(300, [&] { save_subtype(kept); }), text);
    shifted_pointers helper;
    set_unknown_subtype_pointer_helper(&helper);
    // A helper is set, but the references in kept are still plain indices, so $5 goes out
    // unshifted.
    EXPECT_EQ(text_of(300, [&] { save_subtype(kept); }), text);
    fixing_pointers fix;
    // The second argument marks the references as entities. Saving then sends them through the
    // helper that is set, shifted_pointers, and not through fix, so $5 becomes $105.
    subtype_object *fixed = static_cast<UnknownSubtype *>(kept)->mapped(&fix, fix.gives_entities());
    fixed->add_ref();
    EXPECT_EQ(text_of(300, [&] { save_subtype(fixed); }), "{ mystery 1 2 $105 { testdef 2.5 } { ref 1 } word } ");
    fixed->remove_ref();
    // Setting a helper returns the one before it, so a caller can put it back.
    EXPECT_EQ(set_unknown_subtype_pointer_helper(nullptr), &helper);

    // Through the tagged binary form and back to text.
    scratch binary;
    QbxFile out(binary.fp());
    set_savres_file(&out);
    init_subtype_io_table();
    EXPECT_EQ(trapped([&] { save_subtype(kept); }), 0);
    empty_subtype_io_table();
    // Dropping the last use also frees the nested testdef, so what is read next can come only from
    // the file.
    kept->remove_ref();
    EXPECT_EQ(alive, 0);
    // The stream was just written, and C requires a repositioning or flush before it may be read.
    rewind(binary.fp());
    QbxFile in(binary.fp());
    set_savres_file(&in);
    init_subtype_io_table();
    EXPECT_EQ(trapped([&] {
                  kept = dispatch_restore_subtype(nullptr, nullptr, 0);
                  kept->add_ref();
              }),
              0);
    empty_subtype_io_table();
    set_savres_file(nullptr);
    EXPECT_EQ(text_of(300, [&] { save_subtype(kept); }), text);
    {
        char *buf = nullptr;
        size_t len = 0;
        FILE *fp = open_memstream(&buf, &len);
        kept->debug("> ", 0, fp);
        // The buffer and its length are valid only once the stream is flushed or closed, and the
        // buffer then belongs to the caller, who frees it.
        fclose(fp);
        // The inner ref 1 is shown as the object it points to, which is why 2.5 appears twice.
        EXPECT_EQ(std::string(buf, len), "mystery\n> 1 2 \n> $5\n> > \t2.5\n> > \t2.5\n> word \n> }");
        free(buf);
    }
    kept->remove_ref();
}

TEST_F(SubtypeTest, KeptTextRestoresOnceItsNameIsRegistered) {
    subtype_object *kept = nullptr;
    EXPECT_EQ(reading("{ latecomer 6.25 } ", 300,
                      [&] {
                          kept = dispatch_restore_subtype(nullptr, nullptr, 0);
                          kept->add_ref();
                      }),
              0);
    scratch binary;
    QbxFile out(binary.fp());
    set_savres_file(&out);
    init_subtype_io_table();
    EXPECT_EQ(trapped([&] { save_subtype(kept); }), 0);
    empty_subtype_io_table();
    kept->remove_ref();
    // Registered only after the object was read and written as unknown. It has to stay in scope
    // for the read below, since a registration ends with its object.
    restore_subtype_def late("latecomer", restore_def_value);
    rewind(binary.fp());
    QbxFile in(binary.fp());
    set_savres_file(&in);
    init_subtype_io_table();
    EXPECT_EQ(trapped([] {
                  subtype_object *got = dispatch_restore_subtype(nullptr, nullptr, 0);
                  ASSERT_NE(got, nullptr);
                  EXPECT_FALSE(got->unknown_type());
                  EXPECT_EQ(static_cast<test_def *>(got)->value, 6.25);
              }),
              0);
    empty_subtype_io_table();
    set_savres_file(nullptr);
}

TEST_F(SubtypeTest, UnknownNamesWhereTheyCannotBeKept) {
    // Without brackets nothing tells where the unknown object's data ends, so it cannot be kept
    // and the restore fails.
    EXPECT_EQ(reading("mystery 1 2 ", 103, [] { dispatch_restore_subtype(nullptr, nullptr, 0); }),
              subtype_error("UNKNOWN_SUBTYPE_OLD"));
    scratch file;
    OldQbxFile out(file.fp());
    set_savres_file(&out);
    EXPECT_EQ(trapped([] {
                  write_id("mystery");
                  write_real(1.0);
              }),
              0);
    rewind(file.fp());
    init_subtype_io_table();
    EXPECT_EQ(trapped([] { dispatch_restore_subtype(nullptr, nullptr, 0); }), subtype_error("UNKNOWN_SUBTYPE_BINARY"));
    empty_subtype_io_table();
    set_savres_file(nullptr);
    // The two error modules use the same names, but their codes must differ.
    EXPECT_NE(subtype_error("UNKNOWN_SUBTYPE_BINARY"), fileio_error("UNKNOWN_SUBTYPE_BINARY"));
    EXPECT_NE(subtype_error("UNKNOWN_SUBTYPE_OLD"), fileio_error("UNKNOWN_SUBTYPE_OLD"));
}

TEST_F(SubtypeTest, AFailedRestoreLeavesItsSlotNullAndFreesWhatItMade) {
    // The second object fails on "x" when a real is read. The first is already in the table and is
    // freed when reading() empties it; TearDown confirms that nothing stays alive.
    EXPECT_EQ(reading("{ testdef 1 } { testdef x } ", 300,
                      [] {
                          dispatch_restore_subtype(nullptr, nullptr, 0);
                          dispatch_restore_subtype(nullptr, nullptr, 0);
                      }),
              fileio_error("RESTORE_NO_REAL"));
    EXPECT_EQ(reading("{ mystery 1 { testdef 2 } 3", 300,
                      [] {
                          dispatch_restore_subtype(nullptr, nullptr, 0);
                          ADD_FAILURE() << "restored a cut object";
                      }),
              fileio_error("RESTORE_EOF"));
    // A record that ends inside a kept object is refused, not read on into the next record.
    EXPECT_EQ(reading("{ mystery 1 2 #\nnext 3 #\n", 300, [] { dispatch_restore_subtype(nullptr, nullptr, 0); }),
              fileio_error("RESTORE_NO_INT"));
    // The input ends before the pair is constructed, so its finished first part has no holder but
    // the table, which must free it.
    EXPECT_EQ(reading("{ testpair { testdef 1 } { testdef ", 300,
                      [] {
                          dispatch_restore_subtype(nullptr, nullptr, 0);
                      }),
              fileio_error("RESTORE_EOF"));
    int got = reading("{ testdef 1 } { testdef y } ", 300, [] {
        dispatch_restore_subtype(nullptr, nullptr, 0);
        // Trapped inside the outer call so that the table can be examined before reading() empties
        // it.
        int inner = trapped([] { dispatch_restore_subtype(nullptr, nullptr, 0); });
        EXPECT_EQ(inner, fileio_error("RESTORE_NO_REAL"));
        // The failed object keeps its slot, holding null, so later objects would still get the
        // numbers the file expects.
        EXPECT_EQ(subtype_io_table_count(), 2);
        EXPECT_NE(subtype_io_table_entry(0), nullptr);
        EXPECT_EQ(subtype_io_table_entry(1), nullptr);
    });
    EXPECT_EQ(got, 0);
}

TEST_F(SubtypeTest, UseCountsBelowZero) {
    test_def *d = new test_def(1.0);
    d->add_ref();
    d->add_ref();
    // True with two uses and false with one: it asks whether the object is shared.
    EXPECT_TRUE(d->mult_ref());
    d->remove_ref();
    EXPECT_FALSE(d->mult_ref());
    d->remove_ref();
    EXPECT_EQ(alive, 0);

    test_def *never_held = new test_def(2.0);
    init_warnings();
    // Releasing an object that has no uses gives a warning and leaves it alive, instead of
    // deleting it.
    EXPECT_EQ(trapped([&] { never_held->remove_ref(); }), 0);
    EXPECT_EQ(warnings_of(subtype_error("SUBTYPE_USE_COUNT_ERROR")), 1);
    EXPECT_EQ(alive, 1);
    // With this option on, the same misuse raises an error in place of the warning.
    find_option("use_count_error_abort")->push(1);
    EXPECT_EQ(trapped([&] { never_held->remove_ref(); }), subtype_error("SUBTYPE_USE_COUNT_ERROR"));
    find_option("use_count_error_abort")->pop();
    EXPECT_EQ(alive, 1);
    // Its count never rose above zero, so no release will delete it and it has to be deleted by
    // hand.
    delete never_held;
}

TEST_F(SubtypeTest, CopiesAndAssignment) {
    // These live on the stack, so their counts must not be released down to zero: the last
    // remove_ref would delete them.
    test_def a(1.0), b(2.0);
    a.add_ref();
    a.add_ref();
    test_def c(a);
    EXPECT_EQ(c.use_count(), 2);  // a copy starts with the original's count
    b = a;
    EXPECT_EQ(b.value, 1.0);
    EXPECT_EQ(b.use_count(), 0);  // the target keeps the count of its own holders
}

TEST_F(SubtypeTest, TransformedCopies) {
    test_def *single = new test_def(2.0);
    single->add_ref();
    transf const twice = scale_transf(2.0);
    // With a single holder the object is changed in place and returned, so no copy is made.
    EXPECT_EQ(single->make_trans(twice), single);
    EXPECT_EQ(single->value, 4.0);
    single->remove_ref();

    test_def *shared = new test_def(3.0);
    shared->add_ref();
    shared->add_ref();
    // With two holders a change in place would alter what the other one sees, so a transformed
    // copy is made and the original stays at 3.
    test_def *copy = static_cast<test_def *>(shared->make_trans(twice));
    EXPECT_NE(copy, shared);
    EXPECT_EQ(copy->value, 6.0);
    EXPECT_EQ(shared->value, 3.0);
    EXPECT_EQ(copy->origin(), shared);
    // A separately built transform of equal value finds the copy made before; a scaling of 5 gets
    // a copy of its own.
    EXPECT_EQ(shared->make_trans(scale_transf(2.0)), copy);
    test_def *other = static_cast<test_def *>(shared->make_trans(scale_transf(5.0)));
    EXPECT_NE(other, copy);
    copy->add_ref();
    other->add_ref();
    // A copy that goes away leaves its origin's list; an origin that goes away frees its copies
    // of the link back.
    copy->remove_ref();
    test_def *again = static_cast<test_def *>(shared->make_trans(twice));
    // The value is compared rather than the address, because the new copy may be placed where the
    // deleted one stood.
    EXPECT_EQ(again->value, 6.0);
    again->add_ref();
    shared->remove_ref();
    // The second release deletes shared while two copies still point back to it, so their origin
    // links have to be cleared.
    shared->remove_ref();
    EXPECT_EQ(other->origin(), nullptr);
    EXPECT_EQ(again->origin(), nullptr);
    other->remove_ref();
    again->remove_ref();
}

TEST_F(SubtypeTest, TableGrowsWithoutLosingEntries) {
    init_subtype_io_table();
    test_def *objs[200];
    for (int i = 0; i < 200; ++i) {
        objs[i] = new test_def(i);
        EXPECT_EQ(add_to_subtype_io_table(objs[i]), i);
    }
    // A null takes a slot too, here number 200, and raises the count to 201.
    EXPECT_EQ(add_to_subtype_io_table(nullptr), 200);
    EXPECT_EQ(subtype_io_table_count(), 201);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(lookup_subtype_io_table(objs[i]), i);
        EXPECT_EQ(subtype_io_table_entry(i), objs[i]);
        EXPECT_EQ(objs[i]->use_count(), 1);
    }
    // Null is not looked up, even though slot 200 holds one.
    EXPECT_EQ(lookup_subtype_io_table(nullptr), -1);
    EXPECT_EQ(subtype_io_table_entry(201), nullptr);
    EXPECT_EQ(subtype_io_table_entry(-1), nullptr);
    // Replacing inside, appending at the count, ignoring beyond.
    objs[0]->add_ref();
    set_subtype_io_table_entry(5, objs[0]);
    // Three uses: the test's own, slot 0 and slot 5. The object that stood in slot 5 lost its only
    // use and was deleted, leaving 199 alive, so objs[5] must not be touched from here on.
    EXPECT_EQ(objs[0]->use_count(), 3);
    EXPECT_EQ(alive, 199);
    // Index 201 equals the count, so this appends and the count becomes 202. Index 300 lies beyond
    // it and is ignored, without taking a use of objs[1].
    set_subtype_io_table_entry(201, objs[1]);
    EXPECT_EQ(subtype_io_table_count(), 202);
    set_subtype_io_table_entry(300, objs[1]);
    EXPECT_EQ(subtype_io_table_count(), 202);
    EXPECT_EQ(objs[1]->use_count(), 2);
    empty_subtype_io_table();
    EXPECT_EQ(subtype_io_table_count(), 0);
    // Only objs[0] survives the emptying, through the use taken by the test.
    EXPECT_EQ(alive, 1);
    objs[0]->remove_ref();
}

TEST_F(SubtypeTest, RegistryFindsTheNewestExactName) {
    EXPECT_EQ(search_subtype_table("testdef"), &testdef_registration);
    // Names match whole and with case: neither capitals nor a shortened name finds the entry.
    EXPECT_EQ(search_subtype_table("TESTDEF"), nullptr);
    EXPECT_EQ(search_subtype_table("testde"), nullptr);
    EXPECT_EQ(search_subtype_table(nullptr), nullptr);
    {
        // A second registration under the same name hides the first for as long as it is in scope.
        restore_subtype_def newer("testdef", restore_exact_value);
        EXPECT_EQ(search_subtype_table("testdef"), &newer);
    }
    EXPECT_EQ(search_subtype_table("testdef"), &testdef_registration);
    int first = assign_subtype_number();
    EXPECT_EQ(assign_subtype_number(), first + 1);
}

}  // namespace

TEST_F(SubtypeTest, BinaryFilesBeforeBracketsRestoreTheirObjects) {
    // Below 104 nothing marks an object's start, so the reader must not take the name for one.
    for (int version : {103, 300}) {
        set_versions(version);
        test_def *saved = new test_def(4.5);
        saved->add_ref();
        scratch binary;
        QbxFile out(binary.fp());
        set_savres_file(&out);
        init_subtype_io_table();
        EXPECT_EQ(trapped([&] {
                      save_subtype(saved);
                      // A value behind the object: reading 7.25 back shows that the restore
                      // stopped exactly at the object's end.
                      write_real(7.25);
                  }),
                  0);
        empty_subtype_io_table();
        saved->remove_ref();
        rewind(binary.fp());
        QbxFile in(binary.fp());
        set_savres_file(&in);
        init_subtype_io_table();
        subtype_object *got = nullptr;
        double after = 0;
        EXPECT_EQ(trapped([&] {
                      got = dispatch_restore_subtype(nullptr, nullptr, 0);
                      // Checked here so that a null result is reported by the assertion below,
                      // with its version, instead of crashing in this call.
                      if (got)
                          got->add_ref();
                      after = read_real();
                  }),
                  0)
            << version;
        empty_subtype_io_table();
        set_savres_file(nullptr);
        ASSERT_NE(got, nullptr) << version;
        EXPECT_EQ(static_cast<test_def *>(got)->value, 4.5) << version;
        EXPECT_EQ(after, 7.25) << version;
        got->remove_ref();
    }
}
