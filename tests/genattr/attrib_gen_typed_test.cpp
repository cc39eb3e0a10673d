#include "genattr/attrib_gen_typed.h"
#include "genattr/named_attrib.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "tests/genattr/genattr_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace genattr_test;

ATTRIB_GEN_NAME *first_generic(ENTITY const *e) { return find_named_attrib(e, "v"); }

bool same_position(position const &a, position const &b) {
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}
bool same_vector(vector const &a, vector const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

// One kind of value: how to make it on an owner, the value's saved text, whether two
// attributes hold the same value, and whether an applied transform left the expected value.
struct kind_case {
    char const *name;
    std::function<ATTRIB_GEN_NAME *(ENTITY *)> make;
    char const *saved_value;  // the record's tail after the name, null: checked by value only
    std::function<bool(ATTRIB_GEN_NAME const *, ATTRIB_GEN_NAME const *)> same;
    std::function<bool(ATTRIB_GEN_NAME const *)> transformed;  // by rotate z 90° then move (1, 2, 3)
};

transf const turn_and_move =
    rotate_transf(1.5707963267948966, vector(0, 0, 1)) * translate_transf(vector(1, 2, 3));

kind_case const kinds[] = {
    {"integer", [](ENTITY *o) { return new ATTRIB_GEN_INTEGER(o, "v", -7); }, "1 v -7 #",
     [](auto a, auto b) { return ((ATTRIB_GEN_INTEGER *)a)->value() == ((ATTRIB_GEN_INTEGER *)b)->value(); },
     [](auto a) { return ((ATTRIB_GEN_INTEGER *)a)->value() == -7; }},
    {"real", [](ENTITY *o) { return new ATTRIB_GEN_REAL(o, "v", 0.1); }, nullptr,
     [](auto a, auto b) { return ((ATTRIB_GEN_REAL *)a)->value() == ((ATTRIB_GEN_REAL *)b)->value(); },
     [](auto a) { return ((ATTRIB_GEN_REAL *)a)->value() == 0.1; }},
    {"string", [](ENTITY *o) { return new ATTRIB_GEN_STRING(o, "v", "a b"); }, "1 v 3 a b #",
     [](auto a, auto b) {
         char const *x = ((ATTRIB_GEN_STRING *)a)->value(), *y = ((ATTRIB_GEN_STRING *)b)->value();
         return x != y && strcmp(x, y) == 0;
     },
     [](auto a) { return strcmp(((ATTRIB_GEN_STRING *)a)->value(), "a b") == 0; }},
    {"position", [](ENTITY *o) { return new ATTRIB_GEN_POSITION(o, "v", position(1, 0, 0)); }, nullptr,
     [](auto a, auto b) {
         return same_position(((ATTRIB_GEN_POSITION *)a)->value(), ((ATTRIB_GEN_POSITION *)b)->value());
     },
     [](auto a) {
         position const p = ((ATTRIB_GEN_POSITION *)a)->value();
         return fabs(p.x() - 1) < 1e-15 && fabs(p.y() - 3) < 1e-15 && p.z() == 3;
     }},
    {"vector", [](ENTITY *o) { return new ATTRIB_GEN_VECTOR(o, "v", vector(1, 0, 0)); }, nullptr,
     [](auto a, auto b) { return same_vector(((ATTRIB_GEN_VECTOR *)a)->value(), ((ATTRIB_GEN_VECTOR *)b)->value()); },
     [](auto a) {
         vector const v = ((ATTRIB_GEN_VECTOR *)a)->value();
         return fabs(v.x()) < 1e-15 && fabs(v.y() - 1) < 1e-15 && v.z() == 0;
     }},
};

class TypedKinds : public GenattrTest, public ::testing::WithParamInterface<int> {};

TEST_P(TypedKinds, SaveCopyDuplicateAndTransform) {
    kind_case const &k = kinds[GetParam()];
    SCOPED_TRACE(k.name);
    APOINT *owner = nullptr, *other = nullptr;
    ATTRIB_GEN_NAME *a = nullptr;
    operation([&] {
        owner = new APOINT(position(0, 0, 0));
        other = new APOINT(position(1, 0, 0));
        a = k.make(owner);
    });
    ENTITY_LIST list;
    list.add(owner);
    std::string const text = saved(list);
    if (k.saved_value) {
        EXPECT_NE(records(text).find(std::string(" keep keep_kept ignore ") + k.saved_value), std::string::npos)
            << records(text);
    }
    // Round trips through both forms hold the same value.
    for (int form : {1, 0}) {
        ENTITY_LIST back;
        ASSERT_EQ(restored(saved(list, form), form, back), 0);
        ASSERT_EQ(live(back).size(), 1u);
        ATTRIB_GEN_NAME *restored_attrib = first_generic(live(back)[0]);
        ASSERT_NE(restored_attrib, nullptr);
        EXPECT_TRUE(k.same(a, restored_attrib));
        EXPECT_EQ(restored_attrib->identity(), a->identity());
        EXPECT_TRUE(api_del_entity(live(back)[0]).ok());
    }
    // The entity-list copy, and a duplicate on another owner.
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(owner, copy).ok());
    ATTRIB_GEN_NAME *copied = first_generic(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, a);
    EXPECT_TRUE(k.same(a, copied));
    ATTRIB_GEN_NAME *dup = nullptr;
    operation([&] { dup = a->duplicate(other); });
    EXPECT_EQ(dup->entity(), other);
    EXPECT_EQ(first_generic(other), dup);
    EXPECT_STREQ(dup->name(), "v");
    EXPECT_TRUE(k.same(a, dup));
    // An applied transform.
    operation([&] { a->do_transform(turn_and_move); });
    EXPECT_TRUE(k.transformed(a));
    for (ENTITY *e : {(ENTITY *)owner, (ENTITY *)other, copy})
        EXPECT_TRUE(api_del_entity(e).ok());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TypedKinds, ::testing::Range(0, (int)(sizeof kinds / sizeof kinds[0])));

// ---- references to entities

class TypedReferences : public GenattrTest {
protected:
    obri_test::block_body owner, target;
    void SetUp() override {
        GenattrTest::SetUp();
        operation([&] {
            owner = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            target = obri_test::make_block_body(position(5, 0, 0), position(6, 1, 1));
        });
    }
    static ENTITY *value_of(ENTITY const *e) {
        ATTRIB_GEN_NAME *a = first_generic(e);
        if (is_ATTRIB_GEN_ENTITY(a))
            return static_cast<ATTRIB_GEN_ENTITY *>(a)->value();
        if (is_ATTRIB_GEN_POINTER(a))
            return static_cast<ATTRIB_GEN_POINTER *>(a)->value();
        ADD_FAILURE() << "no reference attribute";
        return nullptr;
    }
};

TEST_F(TypedReferences, AnEntityReferenceIsCopiedAndSavedWithItsOwner) {
    operation([&] { new ATTRIB_GEN_ENTITY(owner.body, "v", target.body); });
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(owner.body, copy).ok());
    ENTITY *copied_target = value_of(copy);
    ASSERT_TRUE(is_BODY(copied_target));
    EXPECT_NE(copied_target, target.body);
    ENTITY_LIST list, back;
    list.add(owner.body);
    ASSERT_EQ(restored(saved(list), 1, back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    ENTITY *restored_target = value_of(live(back)[0]);
    ASSERT_TRUE(is_BODY(restored_target));
    EXPECT_NE(restored_target, target.body);
    EXPECT_NE(restored_target, live(back)[0]);
    // Each goes with the owner that refers to it.
    for (ENTITY *e : {copy, live(back)[0], (ENTITY *)owner.body})
        EXPECT_TRUE(api_del_entity(e).ok());
}

TEST_F(TypedReferences, APlainPointerIsSharedByACopyYetSavedAndRestored) {
    operation([&] { new ATTRIB_GEN_POINTER(owner.body, "v", target.body); });
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(owner.body, copy).ok());
    EXPECT_EQ(value_of(copy), target.body);
    ENTITY_LIST list, back;
    list.add(owner.body);
    ASSERT_EQ(restored(saved(list), 1, back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    ENTITY *restored_target = value_of(live(back)[0]);
    ASSERT_TRUE(is_BODY(restored_target));
    EXPECT_NE(restored_target, target.body);
    // A copy of the restored attribute keeps the address: the copy holds no index.
    ENTITY *copy_of_restored = nullptr;
    ASSERT_TRUE(api_copy_entity(live(back)[0], copy_of_restored).ok());
    EXPECT_EQ(value_of(copy_of_restored), restored_target);
    for (ENTITY *e : {copy, copy_of_restored, live(back)[0], restored_target, (ENTITY *)owner.body,
                      (ENTITY *)target.body})
        EXPECT_TRUE(api_del_entity(e).ok());
}

TEST_F(TypedReferences, NullReferencesAndNullStringsSaveAsMinusOneAndEmpty) {
    operation([&] {
        new ATTRIB_GEN_POINTER(owner.body, "v", nullptr);
        new ATTRIB_GEN_ENTITY(owner.faces[0], "v", nullptr);
        new ATTRIB_GEN_STRING(owner.faces[1], "v", nullptr);
    });
    ENTITY_LIST list, back;
    list.add(owner.body);
    std::string const text = saved(list);
    EXPECT_NE(records(text).find("pointer_attrib-name_attrib-gen-attrib"), std::string::npos);
    EXPECT_NE(records(text).find("ignore 1 v $-1 #"), std::string::npos) << records(text);
    EXPECT_NE(records(text).find("ignore 1 v 0  #"), std::string::npos) << records(text);
    ASSERT_EQ(restored(text, 1, back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    auto *body = static_cast<BODY *>(live(back)[0]);
    EXPECT_EQ(value_of(body), nullptr);
    FACE *f0 = body->lump()->shell()->first_face(), *f1 = f0->next_face();
    EXPECT_EQ(value_of(f0), nullptr);
    auto *s = static_cast<ATTRIB_GEN_STRING *>(first_generic(f1));
    ASSERT_TRUE(is_ATTRIB_GEN_STRING(s));
    EXPECT_STREQ(s->value(), "");
    for (ENTITY *e : {(ENTITY *)body, (ENTITY *)owner.body, (ENTITY *)target.body})
        EXPECT_TRUE(api_del_entity(e).ok());
}

TEST_F(TypedReferences, ACopiedSplitCopiesTheReferencedEntity) {
    operation([&] { new ATTRIB_GEN_ENTITY(owner.edges[0], "v", target.body, SplitCopy); });
    operation([&] { split_attrib(owner.edges[0], owner.edges[1]); });
    ENTITY *piece_value = value_of(owner.edges[1]);
    ASSERT_TRUE(is_BODY(piece_value));
    EXPECT_NE(piece_value, target.body);
    EXPECT_EQ(value_of(owner.edges[0]), target.body);
    for (ENTITY *e : {piece_value, (ENTITY *)owner.body})
        EXPECT_TRUE(api_del_entity(e).ok());
}

TEST_F(TypedReferences, AnAppliedTransformMovesTheReferencedBody) {
    operation([&] { new ATTRIB_GEN_ENTITY(owner.body, "v", target.body, SplitKeep, MergeKeepKept, TransApply); });
    ASSERT_TRUE(api_apply_transf(owner.body, translate_transf(vector(0, 0, 4))).ok());
    ASSERT_NE(target.body->transform(), nullptr);
    EXPECT_EQ(target.body->transform()->transform().translation().z(), 4.0);
    EXPECT_TRUE(api_del_entity(owner.body).ok());
}

TEST_F(TypedReferences, SettingAValueRollsBack) {
    ATTRIB_GEN_STRING *s = nullptr;
    ATTRIB_GEN_INTEGER *i = nullptr;
    operation([&] {
        s = new ATTRIB_GEN_STRING(owner.body, "v", "old");
        i = new ATTRIB_GEN_INTEGER(owner.body, "w", 1);
    });
    note_state();
    operation([&] {
        s->set_value("new");
        i->set_value(2);
    });
    note_state();
    EXPECT_STREQ(s->value(), "new");
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    EXPECT_STREQ(s->value(), "old");
    EXPECT_EQ(i->value(), 1);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), 1), 1);
    EXPECT_EQ(i->value(), 2);
    for (ENTITY *e : {(ENTITY *)owner.body, (ENTITY *)target.body})
        EXPECT_TRUE(api_del_entity(e).ok());
}

}  // namespace

namespace {

// Every class of the library is moved whole: its size() is its own sizeof.
class GenattrClasses : public genattr_test::GenattrTest {};

template <class X>
void check_size(char const *name) {
    X *x = nullptr;
    genattr_test::operation([&] { x = new X; });
    EXPECT_EQ(x->size(), (int)sizeof(X)) << name;
    genattr_test::operation([&] { x->lose(); });
}

TEST_F(GenattrClasses, EverySizeIsItsOwn) {
    check_size<ATTRIB_GENERIC>("gen");
    check_size<ATTRIB_GEN_NAME>("name_attrib");
    check_size<ATTRIB_GEN_INTEGER>("integer_attrib");
    check_size<ATTRIB_GEN_REAL>("real_attrib");
    check_size<ATTRIB_GEN_STRING>("string_attrib");
    check_size<ATTRIB_GEN_POSITION>("position_attrib");
    check_size<ATTRIB_GEN_VECTOR>("vector_attrib");
    check_size<ATTRIB_GEN_POINTER>("pointer_attrib");
    check_size<ATTRIB_GEN_ENTITY>("entity_attrib");
    check_size<NAMED_ATTRIB>("named_attribute");
    check_size<NAMED_INT_ATTRIB>("named_int_attribute");
    check_size<NAMED_LOGICAL_ATTRIB>("named_logical_attribute");
    check_size<NAMED_REAL_ATTRIB>("named_real_attribute");
    check_size<NAMED_STRING_ATTRIB>("named_string_attribute");
    check_size<NAMED_POS_ATTRIB>("named_pos_attribute");
    check_size<NAMED_VEC_ATTRIB>("named_vec_attribute");
}

}  // namespace
