// Small windows the GUI layer tests drive.
#pragma once

#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/Dialog.h"
#include "tests/gui/driver/GuiDriver.h"

// A visible top-level window that records what reaches it.
class RecordingWindow : public CWnd {
public:
    // A WM_COMMAND, split into the control ID (low word) and the notification code (high word).
    struct Command {
        UINT id;
        UINT code;
        friend bool operator==(const Command&, const Command&) = default;
    };

    // The window is created on construction and destroyed by the destructor.
    RecordingWindow() { Create("test", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0); }
    ~RecordingWindow() override { DestroyWindow(); }

    std::vector<Command> commands;
    std::vector<CPoint> moves;
    std::vector<std::pair<UINT, UINT>> scrolls; // (code, pos)
    std::vector<UINT_PTR> ticks;

    // The map takes mouse moves, vertical scrolls and timer ticks; commands come through OnCommand
    // instead.
    const MessageMapBase* GetMessageMap() const override
    {
        static const auto map = MessageMap<RecordingWindow>(CWnd::GetMessageMap())
                                    .MouseMove(&RecordingWindow::OnMouseMove)
                                    .VScroll(&RecordingWindow::OnVScroll)
                                    .Timer(&RecordingWindow::OnTimer);
        return &map;
    }
    void OnMouseMove(UINT, CPoint p) { moves.push_back(p); }
    void OnVScroll(UINT code, UINT pos, CScrollBar*) { scrolls.emplace_back(code, pos); }
    void OnTimer(UINT_PTR id) { ticks.push_back(id); }

    // Counts the recorded commands that match both the ID and the code.
    size_t Count(UINT id, UINT code) const
    {
        size_t n = 0;
        for (const Command& c : commands)
            n += (c.id == id && c.code == code);
        return n;
    }

protected:
    // Each command is recorded first and then handed to the base class, so its default handling
    // still runs.
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        commands.push_back({LOWORD(w), HIWORD(w)});
        return CWnd::OnCommand(w, l);
    }
};
