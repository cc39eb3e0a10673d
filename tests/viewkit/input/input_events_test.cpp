/*
 * Sends mouse, reset, deletion and other input events through the global handler list and compares
 * the order in which handlers hear them. The newest handler is asked first; an answer of 1 passes
 * the event to the next older one, and 0 keeps it. Mouse events also go through a queue: one that
 * arrives while another is being dispatched waits or is merged, which the reentering handler
 * provokes. The last tests wait for a pick, where an application callback supplies the press and
 * the handlers must not see it. Since the list is shared by the whole process, the fixture empties
 * it before and after a test.
 */
#include "viewkit/input/input_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/interrupt/interrupt.h"
#include "tests/viewkit/display/display_fixture.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/view/view3d.h"

namespace {

struct heard {
    std::string what;
    int type;
    int x;
};

// Logs what it hears into a shared log and answers as told.
class logging_handler : public input_event_handler {
public:
    std::vector<heard> *log;
    std::string name;
    int answer;
    int raise = 0;
    input_event_handler **remove_self = nullptr;
    logging_handler(std::vector<heard> *l, std::string n, int a) : log(l), name(std::move(n)), answer(a) {}
    // Logs before doing anything else, so the call is on record even when it then raises an error
    // or removes the handler.
    int process_event(mouse_event_type type, pick_event const &e) override {
        log->push_back({name + ".event", (int)type, e.x()});
        if (raise)
            sys_error(raise);
        // Copied to a local because removal deletes this handler; reading the member afterwards
        // would touch freed memory.
        int const a = answer;
        if (remove_self)
            remove_input_event_handler(this);  // this is gone from here on
        return a;
    }
    int process_reset_event() override {
        log->push_back({name + ".reset", 0, 0});
        return answer;
    }
    int process_entity_deletion(ENTITY *) override {
        log->push_back({name + ".deletion", 0, 0});
        return answer;
    }
    void activate() override { log->push_back({name + ".activate", 0, 0}); }
};

// Views and a clean handler list for each test; the list is given back cleared.
class InputEvents : public ModellerTest {
protected:
    view3d *view = nullptr;
    std::vector<heard> log;
    void SetUp() override {
        ModellerTest::SetUp();
        view = viewkit_test::view_with_driver(100, 100);
        clear_input_event_handlers();
    }
    void TearDown() override {
        // Handlers go before the view, because a reentering_handler holds a pointer to it.
        clear_input_event_handlers();
        delete view;
        ModellerTest::TearDown();
    }
    // The handler list takes ownership, so the returned pointer is good only until the handler is
    // removed. Pushing also logs an activate entry, which is why tests clear the log afterwards.
    logging_handler *push(char const *name, int answer) {
        auto *h = new logging_handler(&log, name, answer);
        push_input_event_handler(h);
        return h;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (heard const &h : log)
            out.push_back(h.what);
        return out;
    }
    void send(mouse_event_type t, int x, int button = 0) {
        pick_event e(x, 0, button, view);
        processMouseEvent(t, e);
    }
};

TEST_F(InputEvents, HandlersPassOnOrKeepEvents) {
    // With no handler every event passes.
    struct {
        char const *what;
        int (*send)();
    } const sends[] = {
        {"position", [] { return SendPositionEvent(input_position()); }},
        {"entity", [] { return SendEntityEvent(nullptr); }},
        {"reset", [] { return SendResetEvent(); }},
        {"backup", [] { return SendBackupEvent(); }},
        {"done", [] { return SendDoneEvent(); }},
        {"message", [] { return SendMessageEvent(nullptr, 1, 2, 3); }},
    };
    // The list is still empty here, so the 1 comes from the send functions themselves, not from a
    // handler.
    for (auto const &s : sends)
        EXPECT_EQ(s.send(), 1) << s.what;

    push("old", 1);
    push("new", 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"old.activate", "new.activate"}));
    log.clear();
    // The newer keeps the event from the older one.
    send(MOUSE_MOVE, 5);
    EXPECT_EQ(names(), (std::vector<std::string>{"new.event"}));
    log.clear();
    // Deletions reach every handler; backups are answered as resets.
    EXPECT_EQ(get_active_event_handler_list()->process_entity_deletion(nullptr), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"new.deletion", "old.deletion"}));
    log.clear();
    EXPECT_EQ(SendBackupEvent(), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"new.reset"}));
    log.clear();
    // The base keeps what it does not know, and passes raw messages.
    EXPECT_EQ(SendDoneEvent(), 0);
    EXPECT_EQ(SendMessageEvent(nullptr, 1, 2, 3), 1);
    pop_input_event_handler();
    // Uncovering the older handler activates it a second time.
    EXPECT_EQ(names(), (std::vector<std::string>{"old.activate"}));
    pop_input_event_handler();
    // The list is already empty at this pop, which must do nothing.
    pop_input_event_handler();
    EXPECT_EQ(get_first_input_event_handler(), nullptr);
}

TEST_F(InputEvents, AHandlerMayRemoveItselfDuringDispatch) {
    push("old", 1);
    logging_handler *h = push("new", 1);
    input_event_handler *self = h;
    // The handler only tests this pointer for null and removes itself through this; what self
    // holds is not read.
    h->remove_self = &self;
    log.clear();
    send(MOUSE_PRESS, 1, 1);
    // The removal happens inside new.event, so "old" becomes first and is activated before the
    // event reaches it. It still gets the event because "new" answered 1, which means the
    // dispatcher must not go back to the deleted handler to find the next one.
    EXPECT_EQ(names(), (std::vector<std::string>{"new.event", "old.activate", "old.event"}));
}

// Global because the hook is a plain function pointer with no room for a context; the test clears
// it before use.
std::vector<std::pair<int, int>> hooked;
void hook(mouse_event_type t, pick_event e) { hooked.push_back({(int)t, e.x()}); }

TEST_F(InputEvents, MouseHooksPushHandlersThatKeepTheEvents) {
    EXPECT_EQ(set_mouse_hook(nullptr), nullptr);
    EXPECT_EQ(get_first_input_event_handler(), nullptr);
    push("old", 1);
    log.clear();
    hooked.clear();
    EXPECT_EQ(set_mouse_hook(hook), nullptr);
    // Setting a hook returns null even when one is already set: it pushes another handler and does
    // not replace the first.
    EXPECT_EQ(set_mouse_hook(hook), nullptr);
    send(MOUSE_DOUBLE_CLICK, 9, 1);
    EXPECT_EQ(hooked, (std::vector<std::pair<int, int>>{{3, 9}})) << "the newer hook keeps the event";
    EXPECT_TRUE(log.empty());
    // A hook handler without a function passes events.
    clear_input_event_handlers();
    push("old", 1);
    push_input_event_handler(new mouse_hook_handler(nullptr));
    log.clear();
    send(MOUSE_MOVE, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"old.event"}));
}

// During a dispatch it sends more events, as a window procedure called again would.
class reentering_handler : public input_event_handler {
public:
    std::vector<heard> *log;
    view3d *view;
    std::vector<std::pair<mouse_event_type, int>> during;
    // Stays -1 until a dispatch has sent further events; then it holds what mouse_queue_empty
    // answered while that dispatch was still running.
    int queue_was_empty = -1;
    reentering_handler(std::vector<heard> *l, view3d *v) : log(l), view(v) {}
    int process_event(mouse_event_type type, pick_event const &e) override {
        log->push_back({"event", (int)type, e.x()});
        std::vector<std::pair<mouse_event_type, int>> now;
        // Emptied before anything is sent, so the later dispatch of a queued event finds nothing
        // more to send. Otherwise each dispatch would queue the same events again without end.
        now.swap(during);
        for (auto const &d : now) {
            pick_event more(d.second, 0, 0, view);
            processMouseEvent(d.first, more);
        }
        if (!now.empty())
            queue_was_empty = mouse_queue_empty();
        return 0;
    }
};

TEST_F(InputEvents, EventsArrivingDuringADispatchQueueAndCollapse) {
    auto *h = new reentering_handler(&log, view);
    push_input_event_handler(h);
    EXPECT_EQ(mouse_queue_empty(), 1);
    // Two moves during a press: one queued move with the later position.
    h->during = {{MOUSE_MOVE, 20}, {MOUSE_MOVE, 21}};
    // The press at 10 is logged first. The moves to 20 and 21 arrive while it is handled and merge
    // into one, so the second and last entry is a move at 21.
    send(MOUSE_PRESS, 10, 1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].type, 1);
    EXPECT_EQ(log[1].type, 0);
    EXPECT_EQ(log[1].x, 21);
    EXPECT_EQ(h->queue_was_empty, 0);
    log.clear();
    // A move during a move's dispatch is absorbed into it.
    h->during = {{MOUSE_MOVE, 31}};
    send(MOUSE_MOVE, 30);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].x, 30);
    // Unlike the moves during the press, the move to 31 left nothing waiting, so no second
    // dispatch follows.
    EXPECT_EQ(h->queue_was_empty, 1);
    EXPECT_EQ(mouse_queue_empty(), 1);
    log.clear();
    // Events without a view are dropped.
    pick_event nowhere(1, 1, 1, (view3d *)nullptr);
    processMouseEvent(MOUSE_PRESS, nowhere);
    EXPECT_TRUE(log.empty());
}

TEST_F(InputEvents, AnErrorInAHandlerLeavesTheQueueIdle) {
    logging_handler *h = push("h", 0);
    h->raise = SIGSEGV_FAULT;
    // The error leaves the handler without a normal return, so whatever marks a dispatch as
    // running must still be reset. If it were not, the move sent below would be queued and no
    // handler would hear it.
    outcome const out = viewkit_test::trapped([&] { send(MOUSE_PRESS, 1, 1); });
    EXPECT_EQ(out.error_number(), SIGSEGV_FAULT);
    EXPECT_EQ(mouse_queue_empty(), 1);
    h->raise = 0;
    log.clear();
    send(MOUSE_MOVE, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"h.event"})) << "dispatched, not only queued";
}

// The application's event pump: feeds a press, then its release, through the mouse path.
view3d *pump_view = nullptr;
// Counts the callback's calls; like pump_view it is global because the callback is a plain
// function.
int pumped = 0;
int pump(int) {
    ++pumped;
    pick_event press(7, 8, 1, pump_view, 4u);
    processMouseEvent(MOUSE_PRESS, press);
    return 1;
}

TEST_F(InputEvents, WaitingForAPickTakesAPressAndItsRelease) {
    push("h", 0);
    log.clear();
    pump_view = view;
    pumped = 0;
    // The previous callback is kept and put back after the wait, since the setting outlives the
    // test.
    process_event_function const before = set_process_event_cb(pump);
    pick_event const got = get_pick_event();
    set_process_event_cb(before);
    EXPECT_EQ(pumped, 1);
    EXPECT_TRUE(got == pick_event(7, 8, 1, view, 4u));
    EXPECT_TRUE(log.empty()) << "no handler saw the press";
    send(MOUSE_RELEASE, 7, 1);
    EXPECT_TRUE(log.empty()) << "nor its release";
    // Just one release is swallowed: the next press and its release both reach the handler, giving
    // two entries.
    send(MOUSE_PRESS, 7, 1);
    send(MOUSE_RELEASE, 7, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"h.event", "h.event"}));
}

TEST_F(InputEvents, WithoutAPumpOrViewsThePickEventIsFixed) {
    process_event_function const before = set_process_event_cb(nullptr);
    // With no callback to deliver events, the call must return at once with a fixed event instead
    // of waiting for a press.
    pick_event const got = get_pick_event();
    EXPECT_TRUE(got == pick_event(0, 0, 1, (view3d *)nullptr, 0));
    set_process_event_cb(before);
}

}  // namespace
