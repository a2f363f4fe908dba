// Message maps, sent and posted messages, window timers.
#include <QCoreApplication>

#include "tests/gui/TestWindows.h"
#include "platform/gui/Timers.h"

using pf::test::GuiTest;

namespace {

// Window whose map adds two commands and a WM_DIALOG_RESULT handler, then falls back to CWnd's
// map. `calls` records the handlers that ran, in order.
class Base : public CWnd {
public:
    std::vector<std::string> calls;

    const MessageMapBase* GetMessageMap() const override
    {
        // The static map is built once, on the first call. Its constructor argument is the parent
        // map that is searched when no entry here matches.
        static const auto map = MessageMap<Base>(CWnd::GetMessageMap())
                                    .Command(100, &Base::OnBase100)
                                    .Command(101, &Base::OnBase101)
                                    .Message(WM_DIALOG_RESULT, &Base::OnBaseResult);
        return &map;
    }
    void OnBase100() { calls.push_back("base100"); }
    void OnBase101() { calls.push_back("base101"); }
    LRESULT OnBaseResult(WPARAM, LPARAM)
    {
        calls.push_back("baseResult");
        return 0;
    }
};

// Its map puts two entries on command 100, a range of 200 to 205 taken inclusively, and an
// EN_KILLFOCUS range over 300 to 302. It adds a CBN_SELCHANGE entry for 300 only, replaces the
// base's WM_DIALOG_RESULT handler and adds a timer handler.
class Derived : public Base {
public:
    const MessageMapBase* GetMessageMap() const override
    {
        // The same number twice: the first entry takes it.
        static const auto map = MessageMap<Derived>(Base::GetMessageMap())
                                    .Command(100, &Derived::OnFirst100)
                                    .Command(100, &Derived::OnSecond100)
                                    .CommandRange(200, 205, &Derived::OnRange)
                                    .NotifyRange(EN_KILLFOCUS, 300, 302, &Derived::OnKill)
                                    .Notify(CBN_SELCHANGE, 300, &Derived::OnSel300)
                                    .Message(WM_DIALOG_RESULT, &Derived::OnDialogResult)
                                    .Timer(&Derived::OnTimer);
        return &map;
    }
    void OnFirst100() { calls.push_back("first100"); }
    void OnSecond100() { calls.push_back("second100"); }
    // Range handlers get the ID that matched, so one method can serve the whole range.
    void OnRange(UINT id) { calls.push_back("range" + std::to_string(id)); }
    void OnKill(UINT id) { calls.push_back("kill" + std::to_string(id)); }
    void OnSel300() { calls.push_back("sel300"); }
    LRESULT OnDialogResult(WPARAM w, LPARAM l)
    {
        calls.push_back("result" + std::to_string(w) + "/" + std::to_string(l));
        // Returns the sum of both arguments so the test can see what SendMessage passes back: 142
        // + 3 = 145.
        return static_cast<LRESULT>(w + l);
    }
    void OnTimer(UINT_PTR id)
    {
        calls.push_back("tick" + std::to_string(id));
        // Killing here, inside the tick, is how the test checks that a timer killed during its own
        // tick does not fire again.
        if (killOnTick == id) KillTimer(id);
        CWnd::OnTimer(id);
    }
    // Zero kills no timer, since every ID the tests set is nonzero.
    UINT_PTR killOnTick = 0;
};

class MessageMapTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        wnd.Create("w", 0, CRect(0, 0, 10, 10), nullptr, 1);
    }
    void TearDown() override
    {
        wnd.DestroyWindow();
        GuiTest::TearDown();
    }
    Derived wnd;
};

} // namespace

TEST_F(MessageMapTest, FirstMatchWinsThenTheBaseMap)
{
    struct Case {
        UINT id;
        UINT code;
        const char* call; // nullptr: no handler
    };
    // 101 has no Derived entry and falls to Base. 206 lies outside 200 to 205, and 303 outside 300
    // to 302. For 300 with code 0 there is only a CBN_SELCHANGE entry and no command entry, so
    // nothing runs.
    const Case cases[] = {
        {100, 0, "first100"},           {101, 0, "base101"}, {200, 0, "range200"},
        {205, 0, "range205"},           {206, 0, nullptr},   {301, EN_KILLFOCUS, "kill301"},
        {300, CBN_SELCHANGE, "sel300"}, {300, 0, nullptr},   {303, EN_KILLFOCUS, nullptr},
    };
    for (const Case& c : cases) {
        wnd.calls.clear();
        // Control notifications name their control; menu commands do not.
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, c.code), c.code ? reinterpret_cast<LPARAM>(&wnd) : 0);
        if (c.call) {
            EXPECT_EQ(wnd.calls, std::vector<std::string>{c.call}) << c.id << "/" << c.code;
        } else {
            EXPECT_TRUE(wnd.calls.empty()) << c.id << "/" << c.code;
        }
    }
}

TEST_F(MessageMapTest, SendRunsAtOncePostRunsFromTheEventLoop)
{
    EXPECT_EQ(wnd.SendMessage(WM_DIALOG_RESULT, 142, 3), 145);
    EXPECT_EQ(wnd.calls, std::vector<std::string>{"result142/3"});

    wnd.calls.clear();
    // Posting queues the message, so nothing runs until the event loop is pumped.
    EXPECT_TRUE(wnd.PostMessage(WM_DIALOG_RESULT, 139, 1));
    EXPECT_TRUE(wnd.calls.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.calls, std::vector<std::string>{"result139/1"});

    // A message posted to a window destroyed before the loop runs is dropped.
    Derived other;
    other.Create("o", 0, CRect(0, 0, 10, 10), nullptr, 2);
    other.PostMessage(WM_DIALOG_RESULT, 1, 1);
    // The window is destroyed before processEvents, so its queued message must not reach it.
    other.DestroyWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(MessageMapTest, TimersTickInTimeOrderAndOnlyWhileSet)
{
    wnd.SetTimer(10, 3000);
    wnd.SetTimer(11, 1000);
    pf::test::AdvanceTimers(2999);
    // Timer 11 fires at 1000 and 2000, and timer 10 is first due at 3000, one millisecond later.
    EXPECT_EQ(wnd.calls, (std::vector<std::string>{"tick11", "tick11"}));
    wnd.calls.clear();
    pf::test::AdvanceTimers(1);
    // Both are due at 3000, and timer 10's tick comes first.
    EXPECT_EQ(wnd.calls, (std::vector<std::string>{"tick10", "tick11"}));

    // Setting an id again restarts it; killing drops it.
    wnd.calls.clear();
    pf::test::AdvanceTimers(500);
    wnd.SetTimer(11, 1000);
    // At 3500 timer 11 is set again and restarts its full period. Timer 10's next tick is at 6000,
    // so nothing fires up to 4499.
    pf::test::AdvanceTimers(999);
    EXPECT_TRUE(wnd.calls.empty());
    EXPECT_TRUE(wnd.KillTimer(11));
    EXPECT_FALSE(wnd.KillTimer(11));
    pf::test::AdvanceTimers(5000);
    // Timer 11 is gone, so the clock runs to 9499 and timer 10 alone fires, at 6000 and 9000.
    EXPECT_EQ(wnd.calls, (std::vector<std::string>{"tick10", "tick10"}));

    // A timer killed from its own tick ticks once.
    wnd.calls.clear();
    // Timer 10 is killed first so that only timer 6 runs. Its 100 ms period would tick ten times
    // in 1000 ms, but killing it from its own tick stops it after one.
    wnd.KillTimer(10);
    wnd.killOnTick = 6;
    wnd.SetTimer(6, 100);
    pf::test::AdvanceTimers(1000);
    EXPECT_EQ(wnd.calls, std::vector<std::string>{"tick6"});
}

TEST_F(MessageMapTest, DestroyingAWindowDropsItsTimers)
{
    Derived other;
    other.Create("o", 0, CRect(0, 0, 10, 10), nullptr, 2);
    other.SetTimer(1, 100);
    // The timer service keys timers by window and ID.
    EXPECT_TRUE(pf::TimerService::Instance().IsRunning(&other, 1));
    other.DestroyWindow();
    EXPECT_FALSE(pf::TimerService::Instance().IsRunning(&other, 1));
    pf::test::AdvanceTimers(1000);
    EXPECT_TRUE(other.calls.empty());
    // A destroyed window cannot set a timer, and SetTimer returns 0.
    EXPECT_EQ(other.SetTimer(1, 100), 0u);
}
