// Window timers: SetTimer/KillTimer on a window, ticks delivered as WM_TIMER
// through the window's WindowProc.
//
// One timer per (window, id): setting an id again restarts it, killing drops
// any pending tick, and ticks never pile up (a late tick is one tick). In
// real mode ticks come from the event loop; in virtual mode (tests) time
// stands still and ticks fire only from Advance, in time order.
#pragma once

#include <cstdint>

#include "platform/gui/WinTypes.h"

class CWnd;

namespace pf {

class TimerService {
public:
    static TimerService& Instance();

    UINT_PTR Set(CWnd* wnd, UINT_PTR id, UINT elapseMs);
    bool Kill(CWnd* wnd, UINT_PTR id);
    void KillAll(CWnd* wnd);
    bool IsRunning(const CWnd* wnd, UINT_PTR id) const;
    // The period of a running timer; 0 when none.
    UINT Period(const CWnd* wnd, UINT_PTR id) const;

    // Virtual mode: switching drops every running timer.
    void UseVirtualTime(bool on);
    bool IsVirtual() const;
    // Moves virtual time on by ms, firing every tick that falls due, each at its time.
    void Advance(int ms);
    // Virtual time in milliseconds since virtual mode started.
    int64_t VirtualNow() const;

private:
    TimerService();
    struct Impl;
    Impl* m_impl;
};

} // namespace pf
