// The single-instance lock: one running program per user, always.
//
// The lock is a file held with an exclusive advisory lock in a folder that
// only this user may change: the private runtime folder ($XDG_RUNTIME_DIR,
// when it is a folder of this user that nobody else may enter), or, when the
// lock cannot be taken there (no such folder, a folder or link another user
// planted, a lock file that is a link), a folder of the user's own under the
// user's data home ($XDG_DATA_HOME, else ~/.local/share; never the data
// folder, which users may share). Links are never followed. The system lets
// go of the lock when the process ends.
#pragma once

#include <string>

namespace pf {

// The user's data home: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; "" when there is no home folder.
std::string DataHome();

// The fallback folder, "<data home>/nuvolex-lock"; "" when no data home can be formed.
std::string FallbackLockDir();

class InstanceLock {
public:
    // `name`: the lock's name (the program's), without '/'.
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // This process holds the lock.
    bool IsHeld() const { return m_fd >= 0; }
    // Another process holds it.
    bool AlreadyExisted() const { return m_alreadyExisted; }
    // Neither: no folder could hold the lock; the program must not run.
    bool Unavailable() const { return !IsHeld() && !m_alreadyExisted; }
    // The lock file taken or found held ("" when unavailable).
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    bool m_alreadyExisted = false;
    std::string m_path;
};

} // namespace pf
