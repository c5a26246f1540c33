// The probe of a bus over its unix socket, with the bus protocol's first
// steps written out by hand.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
            *length =
                socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset + value.size()) + (offset ? 0 : 1));
            return where;
        }
    }
    return std::nullopt;
}

// How long a probe waits before it asks a bus with a full listen queue again.
const int busy_retry_ms = 10;

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool wait_for(int fd, short events, const QDeadlineTimer& deadline) {
    pollfd one = {fd, events, 0};
    for (;;) {
        const int left = int(std::min<qint64>(deadline.remainingTime(), 60000));
        const int n = ::poll(&one, 1, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        return (one.revents & events) != 0;
    }
}

// Connects `fd` to `where`. A full listen queue (EAGAIN: the bus is busy, not
// silent) is asked again until `deadline`; false when the bus cannot be
// reached or the time is up.
bool connect_to(int fd, const sockaddr_un& where, socklen_t length, const QDeadlineTimer& deadline) {
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), length) == 0) return true;
        if (errno == EINPROGRESS || errno == EISCONN) return true;  // send_all waits for it
        if (errno == EINTR) continue;
        if (errno != EAGAIN || deadline.hasExpired()) return false;
        ::poll(nullptr, 0, int(std::min<qint64>(deadline.remainingTime(), busy_retry_ms)));
    }
}

bool send_all(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    for (qsizetype sent = 0; sent < bytes.size();) {
        if (!wait_for(fd, POLLOUT, deadline)) return false;
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

// Adds what the bus sends next to `in`; false on time-out or hang-up.
bool receive_more(int fd, QByteArray* in, const QDeadlineTimer& deadline) {
    for (;;) {
        if (!wait_for(fd, POLLIN, deadline)) return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        in->append(chunk, n);
        return true;
    }
}

// A method call to the bus itself, in the wire format (little-endian): the
// fixed header, the header fields (path, interface, member, destination and,
// with an argument, the body's signature), then the body, one string or none.
class BusCall {
  public:
    BusCall(quint32 serial, const QByteArray& member, const QByteArray& argument) {
        QByteArray body;
        if (!argument.isEmpty()) put_string(&body, argument);
        bytes_ = QByteArray("l\x01\x00\x01", 4);  // little-endian, method call, no flags, version 1
        put_u32(&bytes_, quint32(body.size()));
        put_u32(&bytes_, serial);
        put_u32(&bytes_, 0);  // the fields' length, set below
        field(1, 'o', "/org/freedesktop/DBus");
        field(2, 's', "org.freedesktop.DBus");
        field(3, 's', member);
        field(6, 's', "org.freedesktop.DBus");
        if (!body.isEmpty()) field(8, 'g', "s");
        const quint32 fields = quint32(bytes_.size() - 16);
        for (int i = 0; i < 4; ++i) bytes_[12 + i] = char((fields >> (8 * i)) & 0xff);
        align(&bytes_, 8);
        bytes_ += body;
    }
    const QByteArray& bytes() const { return bytes_; }

  private:
    static void align(QByteArray* out, int to) {
        while (out->size() % to) out->append('\0');
    }
    static void put_u32(QByteArray* out, quint32 value) {
        align(out, 4);
        for (int i = 0; i < 4; ++i) out->append(char((value >> (8 * i)) & 0xff));
    }
    static void put_string(QByteArray* out, const QByteArray& text) {
        put_u32(out, quint32(text.size()));
        *out += text;
        out->append('\0');
    }
    static void put_signature(QByteArray* out, const QByteArray& text) {
        out->append(char(text.size()));
        *out += text;
        out->append('\0');
    }
    void field(char code, char type, const QByteArray& value) {
        align(&bytes_, 8);
        bytes_.append(code);
        put_signature(&bytes_, QByteArray(1, type));
        if (type == 'g')
            put_signature(&bytes_, value);
        else
            put_string(&bytes_, value);
    }

    QByteArray bytes_;
};

quint32 read_u32(const QByteArray& in, qsizetype at, bool big_endian) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        const quint32 byte = quint8(in[at + i]);
        value |= big_endian ? byte << (8 * (3 - i)) : byte << (8 * i);
    }
    return value;
}

// Takes the whole messages off the front of `in` and counts the replies among
// them (method returns and errors; the bus's signals do not count). False when
// what came is no message at all.
bool count_replies(QByteArray* in, int* replies) {
    const quint32 largest = 1u << 27;  // the protocol's limit on a message
    while (in->size() >= 16) {
        const char order = in->at(0);
        if ((order != 'l' && order != 'B') || in->at(3) != 1) return false;
        const quint32 body = read_u32(*in, 4, order == 'B');
        const quint32 fields = read_u32(*in, 12, order == 'B');
        if (body > largest || fields > largest) return false;
        const qsizetype whole = ((16 + qsizetype(fields) + 7) & ~qsizetype(7)) + qsizetype(body);
        if (in->size() < whole) return true;
        const int type = in->at(1);
        if (type == 2 || type == 3) ++*replies;
        in->remove(0, whole);
    }
    return true;
}

}  // namespace

QByteArray session_bus_address() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo::exists(runtime + "/bus")) return {};
    return "unix:path=" + QFile::encodeName(runtime + "/bus");
}

bool bus_answers(const QByteArray& address, int timeout_ms) {
    socklen_t length = 0;
    const std::optional<sockaddr_un> where = unix_socket(address, &length);
    if (!where) return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const QDeadlineTimer deadline(timeout_ms);
    const auto answered = [&] {
        if (!connect_to(fd, *where, length, deadline)) return false;
        // A NUL, then EXTERNAL with our uid; a live bus replies at once.
        const QByteArray uid = QByteArray::number(::getuid()).toHex();
        if (!send_all(fd, QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline)) return false;
        QByteArray in;
        while (!in.contains("\r\n"))
            if (in.size() > 4096 || !receive_more(fd, &in, deadline)) return false;
        if (!in.startsWith("OK ")) return true;  // refused: the client's connecting ends at once
        in.remove(0, in.indexOf("\r\n") + 2);
        // Then what a client's connecting waits for: Hello and a call to the bus.
        const QByteArray calls = "BEGIN\r\n" + BusCall(1, "Hello", {}).bytes() +
                                 BusCall(2, "GetNameOwner", "org.freedesktop.DBus").bytes();
        if (!send_all(fd, calls, deadline)) return false;
        int replies = 0;
        for (;;) {
            if (!count_replies(&in, &replies)) return false;
            if (replies >= 2) return true;
            if (!receive_more(fd, &in, deadline)) return false;
        }
    }();
    ::close(fd);
    return answered;
}

}  // namespace platform
