#!/usr/bin/python3
"""A trade-port relay on 127.0.0.1 that floods the terminal with customer pushes (301) on SIGUSR1.

Relays the terminal's trade connection to the demo broker; remembers the customer record the
broker sends (reply or push 301); on SIGUSR1 sends --rate pushes a second for --seconds seconds,
each the broker's record with a moving balance. Loopback only.
"""
import argparse, selectors, signal, socket, struct, sys, time, zlib

END = b"SendOK"

def pack(body):
    return struct.pack("<i", len(body)) + zlib.compress(body) + END

def unpack(msg):
    if len(msg) < 5:
        return None
    try:
        return zlib.decompress(msg[4:])
    except zlib.error:
        return None

def with_balance(payload, balance):
    off = 0
    n = struct.unpack_from("<i", payload, off)[0]; off += 4 + n      # Address
    off += 4                                                          # Amount
    n = struct.unpack_from("<i", payload, off)[0]; off += 4 + n      # Area
    return payload[:off] + struct.pack("<d", balance) + payload[off + 8:]

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--broker", type=int, required=True)
    ap.add_argument("--rate", type=int, default=20000)
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--exit-after", type=float, default=1800)
    a = ap.parse_args()
    server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", a.port)); server.listen(4); server.setblocking(False)
    sel = selectors.DefaultSelector(); sel.register(server, selectors.EVENT_READ, None)
    pairs = {}   # socket -> peer socket
    terminals = []
    buf = {}     # broker socket -> pending bytes
    record = [None]; pool = []
    burst_until = [0.0]
    def start(*_):
        burst_until[0] = time.monotonic() + a.seconds
        print("burst start", time.time(), flush=True)
    signal.signal(signal.SIGUSR1, start)
    stop_at = time.monotonic() + a.exit_after
    sent = 0; bursting = False; t0 = time.monotonic()
    while time.monotonic() < stop_at:
        for key, _ in sel.select(timeout=0.002):
            s = key.fileobj
            if s is server:
                c, _ = server.accept()
                b = socket.create_connection(("127.0.0.1", a.broker))
                pairs[c] = b; pairs[b] = c; terminals.append(c); buf[b] = b""
                sel.register(c, selectors.EVENT_READ, "t"); sel.register(b, selectors.EVENT_READ, "b")
                continue
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            peer = pairs.get(s)
            if not data:
                for x in (s, peer):
                    if x is None: continue
                    try: sel.unregister(x)
                    except Exception: pass
                    x.close(); pairs.pop(x, None); buf.pop(x, None)
                    if x in terminals: terminals.remove(x)
                continue
            peer.sendall(data)
            if key.data == "b":
                buf[s] += data
                while END in buf[s]:
                    msg, buf[s] = buf[s].split(END, 1)
                    body = unpack(msg)
                    if body and len(body) > 6 and struct.unpack_from("<H", body, 4)[0] == 301 and record[0] is None:
                        record[0] = body[6:]
                        pool[:] = [pack(struct.pack("<iH", 0, 301) + with_balance(record[0], 100000 + i * 0.25))
                                   for i in range(400)]
                        print("customer record", len(record[0]), "bytes", flush=True)
        now = time.monotonic()
        if now < burst_until[0] and pool and terminals:
            if not bursting:
                bursting = True; sent = 0; t0 = now
            due = int((now - t0) * a.rate) - sent
            if due > 0:
                out = b"".join(pool[(sent + i) % len(pool)] for i in range(due))
                for t in terminals:
                    try: t.sendall(out)
                    except OSError: pass
                sent += due
        elif bursting:
            bursting = False
            print("burst end", time.time(), "sent", sent, flush=True)

main()
