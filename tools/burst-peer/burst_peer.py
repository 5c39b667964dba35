#!/usr/bin/env python3
"""A price server on 127.0.0.1 for trying the terminal under a flood of ticks.

It speaks the price feed's framing (packed messages: int32 size + zlib stream, then "SendOK";
a message is command 401, three zero bytes and 45-byte ticks). While idle it sends one tick of
the symbol every 250 ms so the feed stays alive; on SIGUSR1 it sends --rate one-tick messages a
second for --seconds seconds, then goes back to idle. Each burst's start and end are written to
standard output. Loopback only; it stops by itself after --exit-after seconds.
"""
import argparse
import selectors
import signal
import socket
import struct
import sys
import time
import zlib

END = b"SendOK"


def tick(symbol, bid):
    return (symbol.encode()[:8].ljust(8, b"\0") + struct.pack("<dddd", bid, bid + 0.0002, bid + 0.01, bid - 0.01)
            + struct.pack("<ib", int(time.time()), 1))


def message(symbol, bid):
    body = struct.pack("<H", 401) + b"\0\0\0" + tick(symbol, bid)
    return struct.pack("<i", len(body)) + zlib.compress(body) + END


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--symbol", default="EURUSD")
    ap.add_argument("--base", type=float, default=1.1)
    ap.add_argument("--rate", type=int, default=20000)
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--exit-after", type=float, default=1800)
    a = ap.parse_args()

    # A few hundred different prices, packed once.
    pool = [message(a.symbol, a.base + 0.0001 * (i % 300 - 150)) for i in range(600)]
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", a.port))
    server.listen(4)
    server.setblocking(False)
    sel = selectors.DefaultSelector()
    sel.register(server, selectors.EVENT_READ)
    clients = []
    burst_until = [0.0]

    def start_burst(*_):
        burst_until[0] = time.monotonic() + a.seconds
        print("burst start", flush=True)

    signal.signal(signal.SIGUSR1, start_burst)
    stop_at = time.monotonic() + a.exit_after
    sent = 0
    next_idle = 0.0
    bursting = False
    slice_at = time.monotonic()
    while time.monotonic() < stop_at:
        for key, _ in sel.select(timeout=0.002):
            if key.fileobj is server:
                c, _ = server.accept()
                c.setblocking(True)
                clients.append(c)
                sel.register(c, selectors.EVENT_READ)
                continue
            try:
                if not key.fileobj.recv(4096):
                    raise OSError
            except OSError:
                sel.unregister(key.fileobj)
                clients.remove(key.fileobj)
        now = time.monotonic()
        out = b""
        if now < burst_until[0]:
            bursting = True
            # The messages owed since the last slice, at the chosen rate.
            n = int((now - slice_at) * a.rate)
            if n > 0:
                slice_at += n / a.rate
                out = b"".join(pool[(sent + k) % len(pool)] for k in range(n))
                sent += n
        else:
            slice_at = now
            if bursting:
                bursting = False
                print("burst end", sent, "messages", flush=True)
            if now >= next_idle:
                next_idle = now + 0.25
                out = pool[sent % len(pool)]
                sent += 1
        for c in list(clients):
            try:
                c.sendall(out)
            except OSError:
                sel.unregister(c)
                clients.remove(c)
    return 0


if __name__ == "__main__":
    sys.exit(main())
