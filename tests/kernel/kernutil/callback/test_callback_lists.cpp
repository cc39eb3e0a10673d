// callback lists, function lists, exit callbacks and the hooks.

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/callback/obri_io.h"

namespace {

// Copying a list would share its chain and delete it twice,
// so lists (and function-list nodes) are not copyable.
static_assert(!std::is_copy_constructible_v<toolkit_callback_list>);
static_assert(!std::is_copy_assignable_v<toolkit_callback_list>);
static_assert(!std::is_copy_constructible_v<output_callback_list>);
static_assert(!std::is_copy_constructible_v<callback>);
static_assert(!std::is_copy_constructible_v<stop_callback>);

// Shared by every counting callback here. The CallbackList fixture resets it before each test, and
// a loop over rows has to reset it again itself.
int destroyed = 0;

struct counted : toolkit_callback {
    int id;
    explicit counted(int i) : id(i) {}
    ~counted() override { ++destroyed; }
};

// Casts without a check, so the list may hold nothing but counted objects.
std::vector<int> ids(toolkit_callback_list const &l) {
    std::vector<int> v;
    for (toolkit_callback *c = l.first(); c; c = c->next())
        v.push_back(static_cast<counted *>(c)->id);
    return v;
}

class CallbackList : public ::testing::Test {
protected:
    void SetUp() override { destroyed = 0; }
};

TEST_F(CallbackList, AddPutsAtHeadAppendAtTail) {
    toolkit_callback_list l;
    l.add(new counted(1));
    l.add(new counted(2));
    l.append(new counted(3));
    // The second add goes in front of the first, and the append goes behind both.
    EXPECT_EQ(ids(l), (std::vector<int>{2, 1, 3}));
}

TEST_F(CallbackList, AddingAHeldCallbackAgainKeepsTheChainOpen) {
    toolkit_callback_list l;
    counted *a = new counted(1);
    l.add(a);
    l.add(new counted(2));
    // Adding or appending a callback that the list already holds changes nothing, not even its
    // place. Linking it again would overwrite its next pointer and could close the chain into a
    // ring, on which ids would not end.
    l.add(a);
    l.append(a);
    EXPECT_EQ(ids(l), (std::vector<int>{2, 1}));
}

TEST_F(CallbackList, RemoveUnlinksAndDeletes) {
    struct row {
        char const *name;
        // Counted from the head of the list, which is the reverse of the order of adding.
        int remove_index;  // -1: a callback never added
        std::vector<int> left;
    };
    row const rows[] = {
        {"head", 0, {2, 1}},
        {"middle", 1, {3, 1}},
        {"tail", 2, {3, 2}},
        {"never added", -1, {3, 2, 1}},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        destroyed = 0;
        {
            // The inner block ends the list's life before the last count of the row is taken.
            toolkit_callback_list l;
            counted *cb[3] = {new counted(1), new counted(2), new counted(3)};
            for (counted *c : cb)
                l.add(c);  // list: 3 2 1
            // Adding at the head reverses the array, so list index i is cb[2 - i]: index 0 is the
            // callback with id 3.
            toolkit_callback *victim = r.remove_index < 0 ? new counted(9) : cb[2 - r.remove_index];
            l.remove(victim);
            // The callback is deleted in every row, also when the list never held it, so the
            // caller must not use the pointer after remove.
            EXPECT_EQ(destroyed, 1);
            EXPECT_EQ(ids(l), r.left);
        }
        // For the head row this is 1 + 2 = 3 deletions; for the callback never added it is 1 + 3 =
        // 4.
        EXPECT_EQ(destroyed, 1 + (int)r.left.size());  // the list deletes what it still holds
    }
}

TEST_F(CallbackList, RemoveOfNullDoesNothing) {
    toolkit_callback_list l;
    l.add(new counted(1));
    l.remove(nullptr);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(ids(l), (std::vector<int>{1}));
}

TEST_F(CallbackList, ClearDeletesEveryCallback) {
    toolkit_callback_list l;
    for (int i = 0; i < 4; ++i)
        l.add(new counted(i));
    l.clear();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(l.first(), nullptr);
    // Clearing must leave the head null and not merely delete the nodes, or this add would link to
    // freed memory.
    l.add(new counted(7));  // still usable
    EXPECT_EQ(ids(l), (std::vector<int>{7}));
}

struct counted_output : output_callback {
    explicit counted_output(FILE *fp) : output_callback(fp) {}
    ~counted_output() override { ++destroyed; }
    int print_string(char const *) override { return 1; }
};

TEST_F(CallbackList, RemoveOfAnOutputCallbackNeverAddedDeletesIt) {
    // The call takes ownership even though the callback is on no list, so a temporary from new
    // does not leak.
    remove_obri_output_cb(new counted_output(stdout));
    EXPECT_EQ(destroyed, 1);
}

TEST_F(CallbackList, RemoveOfARegisteredOutputCallbackDeletesIt) {
    counted_output *cb = new counted_output(stdout);
    add_obri_output_cb(cb);
    EXPECT_EQ(get_output_callback_list().first(), cb);
    remove_obri_output_cb(cb);
    EXPECT_EQ(destroyed, 1);
    // The list is global, so leaving it empty also matters to later tests that look at its first
    // entry.
    EXPECT_EQ(get_output_callback_list().first(), nullptr);
}

// ---------------------------------------------------------------- function lists

std::vector<int> calls;
void f1() { calls.push_back(1); }
void f2() { calls.push_back(2); }
void f3() { calls.push_back(3); }

TEST(FunctionList, NewestFirstAndNullFunctionsSkipped) {
    calls.clear();
    // Each node takes the head by reference, links itself in front and unlinks itself when
    // destroyed. The head must therefore outlive its nodes, which declaring it first ensures.
    callback *head = nullptr;
    callback a(f1, head);
    callback b(nullptr, head);
    callback c(f3, head);
    call_callbacks(head);
    // The chain runs c, b, a. The node with the null function stays linked but is passed over,
    // which leaves 3 and then 1.
    EXPECT_EQ(calls, (std::vector<int>{3, 1}));
}

TEST(FunctionList, ANodeUnlinksItselfAndMovesTheHead) {
    struct row {
        char const *name;
        int drop;  // which node (0 oldest) is destroyed
        std::vector<int> left;
    };
    // The chain is 3, 2, 1 from the head. Dropping index 2, the newest, moves the head to 2;
    // dropping index 0 cuts off the tail.
    row const rows[] = {{"head", 2, {2, 1}}, {"middle", 1, {3, 1}}, {"tail", 0, {3, 2}}};
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        calls.clear();
        callback *head = nullptr;
        callback *n[3];
        n[0] = new callback(f1, head);
        n[1] = new callback(f2, head);
        n[2] = new callback(f3, head);
        delete n[r.drop];
        call_callbacks(head);
        EXPECT_EQ(calls, r.left);
        // The remaining nodes go oldest first, so nodes are unlinked behind the head as well as at
        // it. The last one must leave the head null.
        for (int i = 0; i < 3; ++i)
            if (i != r.drop)
                delete n[i];
        EXPECT_EQ(head, nullptr);
    }
}

std::vector<int> stop_calls;
void stop_a() { stop_calls.push_back(1); }
void stop_b() { stop_calls.push_back(2); }
void restart_a() { stop_calls.push_back(10); }

TEST(FunctionList, StopAndRestartListsAreSeparateAndNewestFirst) {
    stop_calls.clear();
    {
        // These nodes take no head argument: each class links into a list of its own, so stopping
        // must not run restart_a.
        stop_callback s1(stop_a);
        stop_callback s2(stop_b);
        restart_callback r1(restart_a);
        call_stop_callbacks();  // the option registry's own stop callback runs too
        EXPECT_EQ(stop_calls, (std::vector<int>{2, 1}));
        // Cleared between the two calls, so the next check sees what the restart list alone
        // recorded.
        stop_calls.clear();
        call_restart_callbacks();
        EXPECT_EQ(stop_calls, (std::vector<int>{10}));
    }
    stop_calls.clear();
    // The nodes left their lists at the end of the block above, so neither call reaches the
    // recording functions.
    call_stop_callbacks();
    call_restart_callbacks();
    EXPECT_TRUE(stop_calls.empty());
}

// ---------------------------------------------------------------- exit

std::vector<int> exit_asked;

// An answer of 0 vetoes the exit and 1 allows it. The recorded value joins both facts: id 3 asked
// with status 5 gives 305.
struct exit_cb : exit_callback {
    int id;
    int answer;
    exit_cb(int i, int a) : id(i), answer(a) {}
    int execute(int status) override {
        exit_asked.push_back(id * 100 + status);
        return answer;
    }
};

TEST(ExitCallbacks, TheNewestVetoingStopsTheAskingAndTheProcessContinues) {
    exit_asked.clear();
    add_obri_exit_cb(new exit_cb(1, 1));
    add_obri_exit_cb(new exit_cb(2, 1));
    add_obri_exit_cb(new exit_cb(3, 0));
    // The call returns because the newest callback, asked first, vetoes. The two older ones are
    // not asked.
    obri_exit(5);
    EXPECT_EQ(exit_asked, (std::vector<int>{305}));
    // Empties the global list, since these callbacks would otherwise answer in the tests that
    // follow.
    get_exit_callback_list().clear();
}

TEST(ExitCallbacks, AVetoFurtherDownAsksThoseBefore) {
    exit_asked.clear();
    add_obri_exit_cb(new exit_cb(1, 1));
    add_obri_exit_cb(new exit_cb(2, 0));
    add_obri_exit_cb(new exit_cb(3, 1));
    obri_exit(4);
    // Callback 3 allows, so 2 is asked and vetoes; callback 1 is not reached.
    EXPECT_EQ(exit_asked, (std::vector<int>{304, 204}));
    get_exit_callback_list().clear();
}

TEST(ExitCallbacksDeathTest, AllAllowingExitsWithTheStatus) {
    // The statement runs in a child process, so the exit does not end the test run and the
    // callbacks added there do not enter this process's list. The plain exit_callback shows that
    // the base class allows the exit.
    EXPECT_EXIT(
        {
            add_obri_exit_cb(new exit_callback);
            add_obri_exit_cb(new exit_cb(2, 1));
            obri_exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(ExitCallbacksDeathTest, NoCallbacksExitsWithTheStatus) {
    EXPECT_EXIT(obri_exit(3), ::testing::ExitedWithCode(3), "");
}

// ---------------------------------------------------------------- hooks

point_face_containment fake_loop(position const &, LOOP *, transf const &, surface const *, int,
                                 par_pos const &) {
    // The hook tests store and compare these functions but do not call them; they need only the
    // right signature and distinct addresses.
    return point_face_inside;
}
point_face_containment other_loop(position const &, LOOP *, transf const &, surface const *, int,
                                  par_pos const &) {
    return point_face_outside;
}
curve_curve_int *fake_ccint(curve const &, curve const &, box const &, double) { return nullptr; }

TEST(Hooks, NullUntilSetAndSetAnswersThePrevious) {
    EXPECT_EQ(get_pt_srf_loop_cb(), nullptr);
    EXPECT_EQ(get_cur_cur_int_cb(), nullptr);
    EXPECT_EQ(set_pt_srf_loop_cb(fake_loop), nullptr);
    EXPECT_EQ(get_pt_srf_loop_cb(), fake_loop);
    EXPECT_EQ(set_pt_srf_loop_cb(other_loop), fake_loop);
    EXPECT_EQ(get_pt_srf_loop_cb(), other_loop);
    EXPECT_EQ(set_cur_cur_int_cb(fake_ccint), nullptr);
    EXPECT_EQ(get_cur_cur_int_cb(), fake_ccint);
    // Setting null takes the hook out again and still answers the previous function. Both hooks
    // are global and have to end as null, the state this test itself expects at its start.
    EXPECT_EQ(set_pt_srf_loop_cb(nullptr), other_loop);
    EXPECT_EQ(set_cur_cur_int_cb(nullptr), fake_ccint);
    EXPECT_EQ(get_pt_srf_loop_cb(), nullptr);
    EXPECT_EQ(get_cur_cur_int_cb(), nullptr);
}

// Fixes the numbers and the size of the enumeration, so reordering its members or changing its
// underlying type to another width shows up here.
TEST(Hooks, ContainmentValues) {
    EXPECT_EQ(point_face_unknown, 0);
    EXPECT_EQ(point_face_inside, 1);
    EXPECT_EQ(point_face_boundary, 2);
    EXPECT_EQ(point_face_outside, 3);
    static_assert(sizeof(point_face_containment) == 4);
}

}  // namespace
