// The probe of a bus over its unix or tcp socket, with the bus protocol's
// first steps written out by hand.
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/bus_probe.h"

namespace platform {

namespace {

// One entry of an address list, "transport:key=value,...", its values
// percent-decoded.
struct AddressEntry {
    QByteArray transport;
    QList<std::pair<QByteArray, QByteArray>> pairs;

    // The first value given for `key`, as the bus library reads it; null when
    // the entry has none.
    QByteArray value(const char* key) const {
        for (const auto& [name, value] : pairs)
            if (name == key) return value;
        return {};
    }
};

AddressEntry parse_entry(const QByteArray& text) {
    AddressEntry entry;
    const qsizetype colon = text.indexOf(':');
    entry.transport = text.left(colon);
    if (colon < 0) return entry;
    for (const QByteArray& pair : text.mid(colon + 1).split(',')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0) entry.pairs.append({pair.left(eq), QByteArray::fromPercentEncoding(pair.mid(eq + 1))});
    }
    return entry;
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

// Connects the non-blocking `fd` to `where`. A full listen queue (EAGAIN: the
// bus is busy, not silent) is asked again until `deadline`; false when the
// connection is refused or cannot be made, or the time is up.
bool connect_to(int fd, const sockaddr* where, socklen_t length, const QDeadlineTimer& deadline) {
    for (;;) {
        if (::connect(fd, where, length) == 0 || errno == EISCONN) return true;
        if (errno == EINPROGRESS || errno == EALREADY) break;
        if (errno == EINTR) continue;
        if (errno != EAGAIN || deadline.hasExpired()) return false;
        ::poll(nullptr, 0, int(std::min<qint64>(deadline.remainingTime(), busy_retry_ms)));
    }
    // A connection on its way (tcp): done once the socket can be written to.
    int failure = 0;
    socklen_t size = sizeof failure;
    return wait_for(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 &&
           failure == 0;
}

// The socket of a unix entry, by "path" or "abstract", connected; -1 when the
// entry names no socket (the bus library's client cannot connect to "tmpdir",
// "dir" or "runtime" either) or the socket cannot be connected to.
int connect_unix(const AddressEntry& entry, const QDeadlineTimer& deadline) {
    for (const auto& [key, value] : entry.pairs) {
        if (key != "path" && key != "abstract") continue;
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        const qsizetype offset = key == "abstract" ? 1 : 0;  // abstract names start with a NUL
        if (value.size() + offset >= qsizetype(sizeof(where.sun_path))) return -1;
        std::memcpy(where.sun_path + offset, value.constData(), size_t(value.size()));
        const socklen_t length =
            socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset + value.size()) + (offset ? 0 : 1));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (connect_to(fd, reinterpret_cast<const sockaddr*>(&where), length, deadline)) return fd;
        ::close(fd);
        return -1;
    }
    return -1;
}

// One address a tcp entry's host and port stand for.
struct Endpoint {
    sockaddr_storage address;
    socklen_t length;
};

// The addresses of `host` and `port` as the bus library asks for them.
std::vector<Endpoint> addresses(const QByteArray& host, const QByteArray& port, int family, int flags) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_ADDRCONFIG | flags;
    addrinfo* found = nullptr;
    std::vector<Endpoint> result;
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0) return result;
    for (const addrinfo* one = found; one; one = one->ai_next) {
        if (one->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Endpoint endpoint{};
        std::memcpy(&endpoint.address, one->ai_addr, one->ai_addrlen);
        endpoint.length = one->ai_addrlen;
        result.push_back(endpoint);
    }
    ::freeaddrinfo(found);
    return result;
}

// A host written as a number needs no lookup. A name is looked up on a thread
// of its own, waited for until `deadline` and, when the time is up first, left
// to end by itself: a name server that does not answer holds up only that
// thread.
std::vector<Endpoint> resolve(const QByteArray& host, const QByteArray& port, int family,
                              const QDeadlineTimer& deadline) {
    std::vector<Endpoint> numeric = addresses(host, port, family, AI_NUMERICHOST);
    if (!numeric.empty()) return numeric;
    std::packaged_task<std::vector<Endpoint>()> lookup(
        [host, port, family] { return addresses(host, port, family, 0); });
    std::future<std::vector<Endpoint>> found = lookup.get_future();
    try {
        std::thread(std::move(lookup)).detach();
    } catch (const std::system_error&) {
        return {};
    }
    if (found.wait_for(std::chrono::milliseconds(deadline.remainingTime())) != std::future_status::ready)
        return {};
    return found.get();
}

// The socket of a tcp entry, "host" (localhost when not given), "port" and
// "family" (ipv4 or ipv6, else either), connected to the first of the host's
// addresses that takes it; -1 when none does, or the entry has no port or
// another family (which the bus library cannot connect to either).
int connect_tcp(const AddressEntry& entry, const QDeadlineTimer& deadline) {
    const QByteArray port = entry.value("port");
    const QByteArray host = entry.value("host").isNull() ? QByteArray("localhost") : entry.value("host");
    const QByteArray family_name = entry.value("family");
    int family = AF_UNSPEC;
    if (family_name == "ipv4")
        family = AF_INET;
    else if (family_name == "ipv6")
        family = AF_INET6;
    else if (!family_name.isNull())
        return -1;
    if (port.isNull()) return -1;
    for (const Endpoint& endpoint : resolve(host, port, family, deadline)) {
        const int fd = ::socket(endpoint.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        if (connect_to(fd, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length, deadline))
            return fd;
        ::close(fd);
        if (deadline.hasExpired()) break;
    }
    return -1;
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

// Takes the next line the bus sends ("...\r\n") off `in`, receiving more as
// needed; nothing on time-out, hang-up or a line too long to be one.
std::optional<QByteArray> receive_line(int fd, QByteArray* in, const QDeadlineTimer& deadline) {
    while (!in->contains("\r\n"))
        if (in->size() > 4096 || !receive_more(fd, in, deadline)) return std::nullopt;
    const qsizetype end = in->indexOf("\r\n");
    const QByteArray line = in->left(end);
    in->remove(0, end + 2);
    return line;
}

// The folder of the user's keyrings, in the home folder as the bus library
// finds it: HOME, else the user's entry.
QString keyrings() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        if (const passwd* user = ::getpwuid(::getuid())) home = QFile::decodeName(user->pw_dir);
    return home + "/.dbus-keyrings/";
}

// The answer to a DBUS_COOKIE_SHA1 challenge, "CONTEXT ID CHALLENGE": a
// challenge of our own, then the SHA-1 of both challenges and of the cookie
// numbered ID in the user's keyring CONTEXT; empty when there is no such
// cookie.
QByteArray cookie_answer(const QByteArray& challenge) {
    const QList<QByteArray> parts = challenge.split(' ');
    const QByteArray context = parts.value(0);
    if (parts.size() != 3 || context.isEmpty() || context.contains('/') || context.contains('\\') ||
        context.contains('.'))
        return {};
    QFile keyring(keyrings() + QString::fromLatin1(context));
    if (!keyring.open(QIODevice::ReadOnly)) return {};
    QByteArray cookie;
    for (const QByteArray& line : keyring.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3 && fields[0] == parts[1]) cookie = fields[2];
    }
    if (cookie.isEmpty()) return {};
    quint32 random[8];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray ours = QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
    return ours + ' ' +
           QCryptographicHash::hash(parts[2] + ':' + ours + ':' + cookie, QCryptographicHash::Sha1).toHex();
}

// The authentication mechanisms of the bus library's client.
constexpr char external[] = "EXTERNAL";
constexpr char cookie_sha1[] = "DBUS_COOKIE_SHA1";
constexpr char anonymous[] = "ANONYMOUS";

enum class Authentication { accepted, refused, failed };

// Authenticates as the bus library's client does: EXTERNAL first; when the bus
// refuses, the mechanisms of its first refusal that the client knows, in the
// bus's order. Refused when none is left or the bus says something else (the
// client's connecting then ends at once); failed on time-out or hang-up.
Authentication authenticate(int fd, QByteArray* in, const QDeadlineTimer& deadline) {
    const QByteArray uid = QByteArray::number(::getuid()).toHex();
    QByteArray mechanism = external;
    QList<QByteArray> to_try;
    bool offered = false;
    QByteArray out(1, '\0');  // the byte every client sends first
    for (;;) {
        out +=
            "AUTH " + mechanism + ' ' + (mechanism == anonymous ? QByteArray("probe").toHex() : uid) + "\r\n";
        if (!send_all(fd, out, deadline)) return Authentication::failed;
        out.clear();
        std::optional<QByteArray> reply = receive_line(fd, in, deadline);
        if (reply && mechanism == cookie_sha1 && reply->startsWith("DATA ")) {
            const QByteArray answer = cookie_answer(QByteArray::fromHex(reply->mid(5)));
            // Without the cookie the client says so, and the bus refuses.
            if (!send_all(fd, answer.isEmpty() ? "ERROR\r\n" : "DATA " + answer.toHex() + "\r\n", deadline))
                return Authentication::failed;
            reply = receive_line(fd, in, deadline);
        }
        if (!reply) return Authentication::failed;
        if (reply->startsWith("OK ")) return Authentication::accepted;
        if (!reply->startsWith("REJECTED")) return Authentication::refused;
        if (!offered) {
            offered = true;
            for (const QByteArray& name : reply->split(' ').mid(1))
                if ((name == external || name == cookie_sha1 || name == anonymous) && name != mechanism &&
                    !to_try.contains(name))
                    to_try.append(name);
        }
        if (to_try.isEmpty()) return Authentication::refused;
        mechanism = to_try.takeFirst();
    }
}

// Asks the bus on the connected `fd` what a client's connecting asks.
bool asks(int fd, const QDeadlineTimer& deadline) {
    QByteArray in;
    switch (authenticate(fd, &in, deadline)) {
        case Authentication::failed:
            return false;
        case Authentication::refused:
            return true;  // the client's connecting ends at once
        case Authentication::accepted:
            break;
    }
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
    const QDeadlineTimer deadline(timeout_ms);
    for (const QByteArray& text : address.split(';')) {
        if (text.isEmpty()) continue;
        const AddressEntry entry = parse_entry(text);
        int fd = -1;
        if (entry.transport == "unix")
            fd = connect_unix(entry, deadline);
        else if (entry.transport == "tcp")
            fd = connect_tcp(entry, deadline);
        else
            return false;  // another transport, which the client may connect to and the probe cannot ask
        if (fd < 0) {
            if (deadline.hasExpired()) return false;
            continue;  // passed over, as the client passes over it
        }
        const bool answered = asks(fd, deadline);
        ::close(fd);
        return answered;
    }
    return false;  // nothing to connect to: the client's connecting fails at once as well
}

}  // namespace platform
