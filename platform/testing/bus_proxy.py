# A socket in front of a real bus daemon that passes the bytes on both ways,
# misbehaving on purpose, for tests of a bus that answers part of the way.
#   bus_proxy.py SOCKET UPSTREAM LOG pass
#       every connection passes
#   bus_proxy.py SOCKET UPSTREAM LOG stall-after-auth
#       every connection: authentication passes, nothing after the client's BEGIN
#   bus_proxy.py SOCKET UPSTREAM LOG stall-after-hello
#       every connection: authentication and the client's first call (Hello)
#       pass, nothing the client sends after that
#   bus_proxy.py SOCKET UPSTREAM LOG busy-until FILE
#       the smallest listen queue, and nothing accepted until FILE exists: a
#       client's connect finds the queue full; then every connection passes
#   bus_proxy.py SOCKET UPSTREAM LOG stall-when FILE HOW PASS
#       connections pass until FILE exists; from then on PASS more pass and
#       each later one stalls as HOW says: after-auth (nothing after the
#       client's BEGIN) or during-auth (never a byte of the bus)
#   bus_proxy.py SOCKET UPSTREAM LOG hold-while FILE
#       a bus that stops and goes on: while FILE exists, nothing that any
#       connection's client sends is passed on; once FILE is gone, what was
#       held goes on, and everything passes
# SOCKET is a path, or tcp:FILE for a tcp port of 127.0.0.1 chosen by the
# system, whose address (tcp:host=127.0.0.1,port=N) is written to FILE once it
# listens. UPSTREAM is the daemon's address (unix:path=... or
# unix:abstract=...). LOG gets a line "accepted N PID HOW" for each accepted
# connection (N counts from 1, PID is the client's process, 0 on tcp, HOW is
# pass, after-auth, after-hello, during-auth or gated), "held N" once
# connection N stalls, "released N" once what connection N held has gone on,
# "closed N" once its client has hung up and, in stall-when, "triggered N"
# when connection N is the first to find FILE.
import os
import socket
import struct
import sys
import threading
import time
from urllib.parse import unquote

log_lock = threading.Lock()


def note(line):
    with log_lock:
        with open(log, "a") as out:
            out.write(line + "\n")


def upstream_socket(address):
    for entry in address.split(";"):
        if not entry.startswith("unix:"):
            continue
        for pair in entry[5:].split(","):
            key, _, value = pair.partition("=")
            if key == "path":
                return unquote(value)
            if key == "abstract":
                return "\0" + unquote(value)
    sys.exit("no unix socket in " + address)


def message_length(data):
    """The length of the whole D-Bus message at the start of data, or None
    while its fixed header is incomplete."""
    if len(data) < 16:
        return None
    order = "<" if data[0:1] == b"l" else ">"
    body, = struct.unpack(order + "I", data[4:8])
    fields, = struct.unpack(order + "I", data[12:16])
    return ((16 + fields + 7) & ~7) + body


def cut_after_first_call(seen):
    """Where the client's first message after BEGIN ends in seen, or None."""
    begin = seen.find(b"BEGIN\r\n")
    if begin < 0:
        return None
    start = begin + len(b"BEGIN\r\n")
    length = message_length(seen[start:])
    if length is None or len(seen) < start + length:
        return None
    return start + length


def pump(source, sink, number, cut=None, closing=False):
    """Copies source to sink; with cut, only up to the place cut finds in what
    came so far, and nothing after it (the connection is then held)."""
    seen = b""
    try:
        while True:
            data = source.recv(4096)
            if not data:
                break
            if cut is not None:
                seen += data
                end = cut(seen)
                if end is not None:
                    sink.sendall(data[: end - (len(seen) - len(data))])
                    note("held %d" % number)
                    hold(source, number)
                    return
            sink.sendall(data)
    except OSError:
        pass
    if closing:
        note("closed %d" % number)
    if cut is None:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def gated_pump(source, sink, number):
    """Copies source to sink, holding back what comes while the gate file
    exists and passing it on once the file is gone."""
    try:
        while True:
            data = source.recv(4096)
            if not data:
                break
            if os.path.exists(gate):
                note("held %d" % number)
                while os.path.exists(gate):
                    time.sleep(0.02)
                note("released %d" % number)
            sink.sendall(data)
    except OSError:
        pass
    note("closed %d" % number)
    try:
        sink.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def hold(client, number):
    """Reads what the client sends, passes none of it on, until it hangs up."""
    try:
        while client.recv(4096):
            pass
    except OSError:
        pass
    note("closed %d" % number)


def until_begin(seen):
    at = seen.find(b"BEGIN\r\n")
    return None if at < 0 else at + len(b"BEGIN\r\n")


def serve(client, number, how):
    if how == "during-auth":
        note("held %d" % number)
        hold(client, number)
        return
    bus = socket.socket(socket.AF_UNIX)
    bus.connect(target)
    held.append(bus)
    if how == "gated":
        threading.Thread(target=gated_pump, args=(client, bus, number), daemon=True).start()
        threading.Thread(target=pump, args=(bus, client, number), daemon=True).start()
        return
    cut = {"after-auth": until_begin, "after-hello": cut_after_first_call}.get(how)
    threading.Thread(target=pump, args=(client, bus, number, cut, True), daemon=True).start()
    threading.Thread(target=pump, args=(bus, client, number), daemon=True).start()


def how_now(accepted):
    """How connection number `accepted` is served."""
    if mode == "stall-after-auth":
        return "after-auth"
    if mode == "stall-after-hello":
        return "after-hello"
    if mode == "hold-while":
        return "gated"
    if mode == "stall-when":
        global triggered_at
        if triggered_at is None and os.path.exists(sys.argv[5]):
            triggered_at = accepted
            note("triggered %d" % accepted)
        if triggered_at is not None and accepted >= triggered_at + int(sys.argv[7]):
            return sys.argv[6]
    return "pass"


held = []
triggered_at = None
listening, address, log, mode = sys.argv[1:5]
gate = sys.argv[5] if mode == "hold-while" else None
target = upstream_socket(address)
if listening.startswith("tcp:"):
    server = socket.socket(socket.AF_INET)
    server.bind(("127.0.0.1", 0))
else:
    server = socket.socket(socket.AF_UNIX)
    server.bind(listening)
server.listen(0 if mode == "busy-until" else 64)
if listening.startswith("tcp:"):
    # Written whole, then renamed: whoever waits for the file reads all of it.
    with open(listening[4:] + ".new", "w") as out:
        out.write("tcp:host=127.0.0.1,port=%d\n" % server.getsockname()[1])
    os.rename(listening[4:] + ".new", listening[4:])
if mode == "busy-until":
    while not os.path.exists(sys.argv[5]):
        time.sleep(0.05)
accepted = 0
while True:
    client, _ = server.accept()
    held.append(client)
    accepted += 1
    pid, _, _ = struct.unpack("3i", client.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))
    how = how_now(accepted)
    note("accepted %d %d %s" % (accepted, pid, how))
    threading.Thread(target=serve, args=(client, accepted, how), daemon=True).start()
