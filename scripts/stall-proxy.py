#!/usr/bin/env python3
"""A loopback TCP proxy for the tests and benchmarks: forwards 127.0.0.1:<free port> to
127.0.0.1:TARGET. Run as: stall-proxy.py TARGET_PORT DIR [DELAY_MS]. It writes its port to
DIR/proxy-port.

DELAY_MS (default 0) holds everything it forwards, in each direction, that long before passing
it on: a network of 2 x DELAY_MS round trip on loopback.

DIR/proxy-trips holds the round trips made through it so far, over all its connections: each
time a client sends after the server has answered it (or first on its connection) is one; it is
rewritten whenever the number changes.

When DIR/proxy-stall appears, every connection open at that moment stops forwarding in both
directions and stays open (a network gone silent under an established session: nothing is
refused, nothing arrives); connections made afterwards are forwarded as before."""
import collections
import os
import selectors
import socket
import sys
import time


class Link:
    """One direction of one connection: what came from source, waiting to go to target."""

    def __init__(self, source, target, from_client):
        self.source = source
        self.target = target
        self.from_client = from_client
        self.pending = collections.deque()  # (due time, bytes)
        self.partner = None                 # the other direction's Link


def main():
    target = int(sys.argv[1])
    folder = sys.argv[2]
    delay = (int(sys.argv[3]) if len(sys.argv) > 3 else 0) / 1000.0
    stall_flag = os.path.join(folder, "proxy-stall")
    trips_file = os.path.join(folder, "proxy-trips")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)

    def publish(name, value):
        with open(os.path.join(folder, name + ".tmp"), "w") as f:
            f.write(str(value))
        os.replace(os.path.join(folder, name + ".tmp"), os.path.join(folder, name))

    trips = 0
    published = 0
    publish("proxy-trips", 0)
    publish("proxy-port", listener.getsockname()[1])

    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ, None)
    links = {}         # source socket -> its Link
    frozen = set()     # sockets that stopped forwarding
    answered = set()   # client sockets whose server has sent since the client last did

    def close(link):
        for s in (link.source, link.target):
            links.pop(s, None)
            answered.discard(s)
            frozen.discard(s)
            try:
                selector.unregister(s)
            except (KeyError, ValueError):
                pass
            s.close()

    while True:
        if os.path.exists(stall_flag):
            for s in list(links):
                if s not in frozen:
                    frozen.add(s)
                    links[s].pending.clear()
                    try:
                        selector.unregister(s)
                    except (KeyError, ValueError):
                        pass
            os.remove(stall_flag)
        now = time.monotonic()
        for link in list(links.values()):
            while link.pending and link.pending[0][0] <= now and link.source in links:
                data = link.pending.popleft()[1]
                if data is None:
                    close(link)
                    break
                try:
                    link.target.sendall(data)
                except OSError:
                    pass
        if trips != published:
            publish("proxy-trips", trips)
            published = trips
        due = [l.pending[0][0] for l in links.values() if l.pending]
        timeout = 0.1 if not due else max(0.0, min(min(due) - time.monotonic(), 0.1))
        for key, _ in selector.select(timeout=timeout):
            if key.data is None:
                client, _ = listener.accept()
                try:
                    server = socket.create_connection(("127.0.0.1", target))
                except OSError:
                    client.close()
                    continue
                for s in (client, server):
                    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                up, down = Link(client, server, True), Link(server, client, False)
                up.partner, down.partner = down, up
                links[client], links[server] = up, down
                answered.add(client)
                selector.register(client, selectors.EVENT_READ, "peer")
                selector.register(server, selectors.EVENT_READ, "peer")
                continue
            link = links.get(key.fileobj)
            if link is None:
                continue
            try:
                data = link.source.recv(65536)
            except OSError:
                data = b""
            if link.from_client and data and link.source in answered:
                answered.discard(link.source)
                trips += 1
            elif not link.from_client and data:
                answered.add(link.target)
            if not data:
                # The end goes through after what came before it.
                selector.unregister(link.source)
                link.pending.append((time.monotonic() + delay, None))
                continue
            if delay == 0 and not link.pending:
                try:
                    link.target.sendall(data)
                except OSError:
                    pass
            else:
                link.pending.append((time.monotonic() + delay, data))


if __name__ == "__main__":
    main()
