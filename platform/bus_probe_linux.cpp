#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/bus_probe.h"

namespace platform {

namespace {

// The socket of a "unix:path=..." or "unix:abstract=..." entry of the list.
std::optional<sockaddr_un> unix_socket(const QByteArray& address, socklen_t* length) {
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:")) continue;
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq < 0) continue;
            const QByteArray key = pair.left(eq);
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(eq + 1));
            if (key != "path" && key != "abstract") continue;
            sockaddr_un where{};
            where.sun_family = AF_UNIX;
            const qsizetype offset = key == "abstract" ? 1 : 0;  // abstract names start with a NUL
            if (value.size() + offset >= qsizetype(sizeof(where.sun_path))) continue;
            std::memcpy(where.sun_path + offset, value.constData(), size_t(value.size()));
            *length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset + value.size()) + (offset ? 0 : 1));
            return where;
        }
    }
    return std::nullopt;
}

// Waits for `events` on `fd` until `deadline`; false on time-out, error or abort.
bool wait_for(int fd, short events, const QDeadlineTimer& deadline, int abort_fd) {
    pollfd fds[2] = {{fd, events, 0}, {abort_fd, POLLIN, 0}};
    for (;;) {
        const int left = int(std::min<qint64>(deadline.remainingTime(), 60000));
        const int n = ::poll(fds, abort_fd >= 0 ? 2 : 1, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (fds[1].revents) return false;
        return (fds[0].revents & events) != 0;
    }
}

}  // namespace

QByteArray session_bus_address() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo::exists(runtime + "/bus")) return {};
    return "unix:path=" + QFile::encodeName(runtime + "/bus");
}

bool bus_answers(const QByteArray& address, int timeout_ms, int abort_fd) {
    socklen_t length = 0;
    const std::optional<sockaddr_un> where = unix_socket(address, &length);
    if (!where) return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const QDeadlineTimer deadline(timeout_ms);
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*where), length) == 0 ||
        (errno == EAGAIN || errno == EINPROGRESS)) {
        // The first words of the authentication: a NUL, then EXTERNAL with our
        // uid. A live bus replies at once (OK or REJECTED); either is an answer.
        QByteArray uid = QByteArray::number(::getuid()).toHex();
        const QByteArray hello = QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
        if (wait_for(fd, POLLOUT, deadline, abort_fd) &&
            ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL) == ssize_t(hello.size()) &&
            wait_for(fd, POLLIN, deadline, abort_fd)) {
            char reply[64];
            answered = ::recv(fd, reply, sizeof reply, 0) > 0;
        }
    }
    ::close(fd);
    return answered;
}

}  // namespace platform
