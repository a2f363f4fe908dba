// The shell's side of the application framework on a Linux desktop: the
// program's desktop entry with the document type it opens, and the taking
// of the shell's commands that later starts hand over (ShellChannel.h).
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace pf {

class ShellChannelListener;

// What the desktop entry of a program says.
struct DesktopApplication {
    std::string name;         // the program's name: the entry's and the icon's file name
    std::string title;        // the name shown in menus and "Open with"
    std::string program;      // the program's file
    std::string iconResource; // the icon's picture among the compiled-in resources
    std::string documentType; // the document type's identifier
    std::string documentName; // and its name
    std::string openCommand;  // the shell's command that opens a file ("" when shell open is off)
};

// The Exec value of a desktop entry that starts `program` with the file
// chosen: the program quoted and escaped as desktop entries need, then %f.
std::string DesktopExec(const std::string& program);

// Registers the program the desktop way in the user's data home `dataHome`:
// "applications/<name>.desktop", whose command passes the file, and the icon
// as "icons/hicolor/<w>x<h>/apps/<name>.png". No file extension or content
// type is bound to it and no default application is set, so the program is
// offered in "Open with" and chosen only by the user. Each file is written
// whole in one step and only when its contents change. False when a file
// could not be written.
bool RegisterDesktopApplication(const std::string& dataHome, const DesktopApplication& application);

// Takes the shell's commands from the channel without ever waiting: the
// listening socket and each connection have a readiness notifier, and each
// whole command goes to `take`, on the user-interface thread.
class ShellCommandServer : public QObject {
public:
    ShellCommandServer(ShellChannelListener& channel, std::function<void(std::string)> take);
    ~ShellCommandServer() override;

private:
    struct Connection;
    void AcceptWaiting();
    void ReadFrom(Connection* connection);
    void Drop(Connection* connection);

    ShellChannelListener& m_channel;
    std::function<void(std::string)> m_take;
    QSocketNotifier* m_listening;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace pf
