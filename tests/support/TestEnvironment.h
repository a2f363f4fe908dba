// Shared test plumbing: recorded message boxes, a fatal path that throws,
// and a temporary data folder.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Messages.h"

namespace testsupport {

// Thrown by the fatal path while tests run.
struct FatalExitCalled {
    int exitCode;
};

// Installs the recording message sink and the throwing fatal handler for the
// whole test program. Called once by the test main.
void InstallTestEnvironment();

// Records every message shown and answers from a queue (IDOK / IDYES when
// the queue is empty). Installed for the duration of a scope.
class RecordedMessages : public MessageSink {
public:
    RecordedMessages();
    ~RecordedMessages() override;
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    int Show(const CString& text, unsigned type, unsigned stringId) override;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    std::vector<unsigned> ids;     // string numbers shown (0 for a free text)
    std::vector<std::string> texts;

private:
    std::deque<int> m_answers;
    MessageSink* m_previous;
};

// A fresh temporary folder with ALLUSERSPROFILE pointing at it for the
// lifetime of the object; removed afterwards.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::string& Root() const { return m_root; }

private:
    std::string m_root;
    std::string m_previousProfile;
    bool m_hadProfile;
};

}  // namespace testsupport
