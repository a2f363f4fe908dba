// A recording of what device contexts draw while it lives: every text with
// its position, font and colours, every line segment with its pen, every
// fill and rectangle, and the print calls (StartDoc, StartPage, EndPage,
// EndDoc). Tests read labels and exact call geometry from it, independent
// of the fonts a machine has; the drawing itself still happens.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/Gdi.h"

namespace pf::test {

class RecordingDC {
public:
    using Kind = pf::DrawCall::Kind;

    RecordingDC()
    {
        m_previous = pf::SetDrawObserver([this](const pf::DrawCall& call) { m_calls.push_back(call); });
    }
    ~RecordingDC() { pf::SetDrawObserver(std::move(m_previous)); }
    RecordingDC(const RecordingDC&) = delete;
    RecordingDC& operator=(const RecordingDC&) = delete;

    void Clear() { m_calls.clear(); }
    const std::vector<pf::DrawCall>& Calls() const { return m_calls; }

    // The calls of one kind, on one device context (nullptr: on any).
    std::vector<const pf::DrawCall*> Of(Kind kind, const CDC* dc = nullptr) const
    {
        std::vector<const pf::DrawCall*> found;
        for (const pf::DrawCall& call : m_calls) {
            if (call.kind == kind && (!dc || call.dc == dc->GetSafeHdc())) found.push_back(&call);
        }
        return found;
    }
    // The texts drawn, in order.
    std::vector<std::string> Texts(const CDC* dc = nullptr) const
    {
        std::vector<std::string> texts;
        for (const pf::DrawCall* call : Of(Kind::Text, dc))
            texts.push_back(call->text.str());
        return texts;
    }
    // The first text equal to `text`; nullptr when none was drawn.
    const pf::DrawCall* FindText(const std::string& text, const CDC* dc = nullptr) const
    {
        for (const pf::DrawCall* call : Of(Kind::Text, dc)) {
            if (call->text.str() == text) return call;
        }
        return nullptr;
    }
    int CountText(const std::string& text, const CDC* dc = nullptr) const
    {
        int n = 0;
        for (const pf::DrawCall* call : Of(Kind::Text, dc))
            n += call->text.str() == text;
        return n;
    }

private:
    pf::DrawObserver m_previous;
    std::vector<pf::DrawCall> m_calls;
};

} // namespace pf::test
