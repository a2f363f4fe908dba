#include "platform/gui/Timers.h"

#include <QTimer>
#include <map>
#include <memory>
#include <utility>

#include "platform/gui/Wnd.h"

namespace pf {

namespace {

// A real-mode timer may be killed from its own tick, so it is deleted later.
struct LaterDelete {
    void operator()(QTimer* timer) const
    {
        timer->stop();
        timer->deleteLater();
    }
};

struct Entry {
    UINT period = 0;
    int64_t due = 0;                            // virtual mode
    uint64_t order = 0;                         // ties fire in the order the timers were set
    std::unique_ptr<QTimer, LaterDelete> timer; // real mode
};

using Key = std::pair<const CWnd*, UINT_PTR>;

} // namespace

struct TimerService::Impl {
    std::map<Key, Entry> entries;
    bool virtualMode = false;
    int64_t now = 0;
    uint64_t nextOrder = 0;
};

TimerService::TimerService() : m_impl(new Impl) {}

TimerService& TimerService::Instance()
{
    static TimerService service;
    return service;
}

UINT_PTR TimerService::Set(CWnd* wnd, UINT_PTR id, UINT elapseMs)
{
    if (!wnd || !wnd->GetSafeHwnd()) return 0;
    // The smallest period the platform honours, as with the original timers.
    const UINT period = elapseMs < 10 ? 10 : elapseMs;
    Entry& e = m_impl->entries[{wnd, id}];
    e.period = period;
    e.order = m_impl->nextOrder++;
    if (m_impl->virtualMode) {
        e.timer.reset();
        e.due = m_impl->now + period;
    } else {
        if (!e.timer) {
            e.timer.reset(new QTimer);
            QObject::connect(e.timer.get(), &QTimer::timeout, [wnd, id] {
                // The window may have gone in the meantime; its entry then has gone too.
                if (TimerService::Instance().IsRunning(wnd, id)) wnd->SendMessage(WM_TIMER, id, 0);
            });
        }
        e.timer->start(static_cast<int>(period));
    }
    return id;
}

bool TimerService::Kill(CWnd* wnd, UINT_PTR id)
{
    return m_impl->entries.erase({wnd, id}) > 0;
}

void TimerService::KillAll(CWnd* wnd)
{
    auto& entries = m_impl->entries;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->first.first == wnd)
            it = entries.erase(it);
        else
            ++it;
    }
}

bool TimerService::IsRunning(const CWnd* wnd, UINT_PTR id) const
{
    return m_impl->entries.count({wnd, id}) > 0;
}

UINT TimerService::Period(const CWnd* wnd, UINT_PTR id) const
{
    auto it = m_impl->entries.find({wnd, id});
    return it == m_impl->entries.end() ? 0 : it->second.period;
}

void TimerService::UseVirtualTime(bool on)
{
    m_impl->entries.clear();
    m_impl->virtualMode = on;
    m_impl->now = 0;
}

bool TimerService::IsVirtual() const
{
    return m_impl->virtualMode;
}

void TimerService::Advance(int ms)
{
    if (!m_impl->virtualMode || ms < 0) return;
    const int64_t target = m_impl->now + ms;
    for (;;) {
        // The earliest due tick at or before the target; handlers may set,
        // kill or advance timers, so the table is searched afresh each time.
        auto next = m_impl->entries.end();
        for (auto it = m_impl->entries.begin(); it != m_impl->entries.end(); ++it) {
            if (it->second.due > target) continue;
            if (next == m_impl->entries.end() || it->second.due < next->second.due ||
                (it->second.due == next->second.due && it->second.order < next->second.order))
                next = it;
        }
        if (next == m_impl->entries.end()) break;
        if (next->second.due > m_impl->now) m_impl->now = next->second.due;
        next->second.due = m_impl->now + next->second.period;
        CWnd* wnd = const_cast<CWnd*>(next->first.first);
        const UINT_PTR id = next->first.second;
        wnd->SendMessage(WM_TIMER, id, 0);
    }
    if (target > m_impl->now) m_impl->now = target;
}

int64_t TimerService::VirtualNow() const
{
    return m_impl->now;
}

} // namespace pf
