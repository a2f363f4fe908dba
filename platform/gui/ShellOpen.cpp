#include "platform/gui/ShellOpen.h"

#include <QFile>
#include <QImageReader>
#include <QSocketNotifier>
#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "platform/core/FileIo.h"
#include "platform/core/ShellChannel.h"

namespace pf {

namespace {

// At most this many connections are read at once; more wait in the system's queue.
constexpr size_t kMaxConnections = 16;

// A string value of a desktop entry: backslashes and line breaks escaped.
std::string EntryValue(const std::string& text)
{
    std::string value;
    for (char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\r':
            value += "\\r";
            break;
        case '\t':
            value += "\\t";
            break;
        default:
            value += c;
        }
    }
    return value;
}

// Writes a file whole, in one step, unless it already holds `bytes`.
bool WriteIfChanged(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    try {
        if (fileio::FileExists(path) && fileio::ReadAll(path) == bytes) return true;
    } catch (const CFileException&) {
        // Unreadable: written anew.
    }
    try {
        fileio::WriteAllAtomic(path, bytes);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

} // namespace

std::string DesktopExec(const std::string& program)
{
    // The program as one quoted argument: a backslash goes before each
    // double quote, backquote, dollar sign and backslash in it, and a
    // literal percent sign is written twice.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    // The quoting comes inside the string escapes of the entry's values.
    return EntryValue(quoted) + " %f";
}

bool RegisterDesktopApplication(const std::string& dataHome, const DesktopApplication& application)
{
    if (dataHome.empty() || application.name.empty() || application.program.empty()) return false;
    bool written = true;

    // The icon, among the user's icons of the default theme, at its own size.
    std::string icon;
    QFile picture(QString::fromStdString(application.iconResource));
    const QSize size = QImageReader(QString::fromStdString(application.iconResource)).size();
    if (size.isValid() && picture.open(QIODevice::ReadOnly)) {
        const QByteArray png = picture.readAll();
        const std::string folder = dataHome + "/icons/hicolor/" + std::to_string(size.width()) + "x" +
                                   std::to_string(size.height()) + "/apps/";
        if (WriteIfChanged(folder + application.name + ".png", std::vector<uint8_t>(png.begin(), png.end())))
            icon = application.name;
        else
            written = false;
    }

    // The entry: the command passes the file chosen; no MimeType line, so no
    // file type is bound to the program.
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" +
                        EntryValue(application.title) +
                        "\n"
                        "Exec=" +
                        DesktopExec(application.program) + "\n";
    if (!icon.empty()) entry += "Icon=" + EntryValue(icon) + "\n";
    entry += "Terminal=false\n";
    if (!application.documentType.empty()) entry += "X-Document-Type=" + EntryValue(application.documentType) + "\n";
    if (!application.documentName.empty())
        entry += "X-Document-Type-Name=" + EntryValue(application.documentName) + "\n";
    if (!application.openCommand.empty()) entry += "X-Shell-Open-Command=" + EntryValue(application.openCommand) + "\n";
    const std::string path = dataHome + "/applications/" + application.name + ".desktop";
    return WriteIfChanged(path, std::vector<uint8_t>(entry.begin(), entry.end())) && written;
}

// ---- the shell's commands ---------------------------------------------------------------------

struct ShellCommandServer::Connection {
    int fd = -1;
    std::string command;
    QSocketNotifier* notifier = nullptr;
};

ShellCommandServer::ShellCommandServer(ShellChannelListener& channel, std::function<void(std::string)> take)
    : m_channel(channel), m_take(std::move(take)),
      m_listening(new QSocketNotifier(static_cast<qintptr>(channel.Fd()), QSocketNotifier::Read, this))
{
    // Commands handed over before the server was made wait in the queue,
    // so the notifier tells of them as soon as the event loop runs.
    connect(m_listening, &QSocketNotifier::activated, this, [this] { AcceptWaiting(); });
}

ShellCommandServer::~ShellCommandServer()
{
    for (const auto& connection : m_connections)
        ::close(connection->fd);
}

void ShellCommandServer::AcceptWaiting()
{
    while (m_connections.size() < kMaxConnections) {
        const int fd = m_channel.AcceptOwn();
        if (fd < 0) break;
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
        Connection* raw = connection.get();
        connect(connection->notifier, &QSocketNotifier::activated, this, [this, raw] { ReadFrom(raw); });
        m_connections.push_back(std::move(connection));
        // What has arrived already is read now; the notifier tells of the rest.
        ReadFrom(raw);
    }
    // At the limit the queue waits until a connection is done.
    m_listening->setEnabled(m_connections.size() < kMaxConnections);
}

void ShellCommandServer::ReadFrom(Connection* connection)
{
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [connection](const auto& c) { return c.get() == connection; });
    if (found == m_connections.end()) return;
    switch (ReadShellCommand(connection->fd, connection->command)) {
    case ShellRead::More:
        return;
    case ShellRead::Done: {
        std::string command = std::move(connection->command);
        Drop(connection);
        m_take(std::move(command));
        return;
    }
    case ShellRead::Refused:
        Drop(connection);
        return;
    }
}

void ShellCommandServer::Drop(Connection* connection)
{
    connection->notifier->setEnabled(false);
    connection->notifier->deleteLater();
    ::close(connection->fd);
    std::erase_if(m_connections, [connection](const auto& c) { return c.get() == connection; });
    m_listening->setEnabled(true);
}

} // namespace pf
