# A socket in front of a real bus daemon that passes the bytes on both ways,
# misbehaving on purpose, for tests of a bus that answers part of the way.
#   bus_proxy.py SOCKET UPSTREAM LOG stall-after-auth
#       every connection: authentication passes, nothing after the client's BEGIN
#   bus_proxy.py SOCKET UPSTREAM LOG late-after COUNT SECONDS
#       the first COUNT connections pass at once; each later one only after SECONDS
# UPSTREAM is the daemon's address (unix:path=... or unix:abstract=...); each
# accepted connection adds a line to LOG.
import socket
import sys
import threading
import time
from urllib.parse import unquote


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


def pump(source, sink, until=None):
    seen = b""
    try:
        while True:
            data = source.recv(4096)
            if not data:
                break
            if until is not None:
                seen += data
                if until in seen:
                    cut = seen.index(until) + len(until) - (len(seen) - len(data))
                    sink.sendall(data[:cut])
                    return
            sink.sendall(data)
    except OSError:
        pass
    if until is None:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def serve(client, target, mode, late):
    if late:
        time.sleep(float(sys.argv[6]))
    bus = socket.socket(socket.AF_UNIX)
    bus.connect(target)
    held.append(bus)
    until = b"BEGIN\r\n" if mode == "stall-after-auth" else None
    threading.Thread(target=pump, args=(client, bus, until), daemon=True).start()
    threading.Thread(target=pump, args=(bus, client), daemon=True).start()


held = []
listening, address, log, mode = sys.argv[1:5]
on_time = int(sys.argv[5]) if mode == "late-after" else 0
target = upstream_socket(address)
server = socket.socket(socket.AF_UNIX)
server.bind(listening)
server.listen(64)
accepted = 0
while True:
    client, _ = server.accept()
    held.append(client)
    with open(log, "a") as out:
        out.write("accepted\n")
    accepted += 1
    late = mode == "late-after" and accepted > on_time
    threading.Thread(target=serve, args=(client, target, mode, late), daemon=True).start()
