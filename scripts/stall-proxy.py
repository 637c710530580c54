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
refused, nothing arrives); connections made afterwards are forwarded as before.

Each direction of each connection has a reader and a writer thread of its own, so a peer that
stops reading holds up its own connection only."""
import collections
import os
import socket
import sys
import threading
import time


class Counter:
    def __init__(self, path):
        self.path = path
        self.trips = 0
        self.lock = threading.Lock()
        self.changed = threading.Event()
        self.publish()

    def add(self):
        with self.lock:
            self.trips += 1
        self.changed.set()

    def publish(self):
        with self.lock:
            value = self.trips
        with open(self.path + ".tmp", "w") as f:
            f.write(str(value))
        os.replace(self.path + ".tmp", self.path)

    def run(self):
        while True:
            self.changed.wait()
            self.changed.clear()
            self.publish()


class Connection:
    def __init__(self, client, server, delay, counter):
        self.client, self.server = client, server
        self.delay = delay
        self.counter = counter
        self.frozen = False
        self.answered = True  # the next thing the client sends is a round trip
        self.closed = False

    def start(self):
        for source, target, from_client in ((self.client, self.server, True), (self.server, self.client, False)):
            pending = collections.deque()
            ready = threading.Condition()
            threading.Thread(target=self.read, args=(source, from_client, pending, ready), daemon=True).start()
            threading.Thread(target=self.write, args=(target, pending, ready), daemon=True).start()

    def read(self, source, from_client, pending, ready):
        while True:
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            if self.frozen:
                if not data:
                    return
                continue  # nothing arrives
            if data:
                if from_client and self.answered:
                    self.answered = False
                    self.counter.add()
                elif not from_client:
                    self.answered = True
            with ready:
                pending.append((time.monotonic() + self.delay, data))
                ready.notify()
            if not data:
                return

    def write(self, target, pending, ready):
        while True:
            with ready:
                while not pending:
                    ready.wait()
                due, data = pending.popleft()
            wait = due - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            if self.frozen:
                continue
            if not data:
                self.close()
                return
            try:
                target.sendall(data)
            except OSError:
                self.close()
                return

    def close(self):
        if self.closed:
            return
        self.closed = True
        for s in (self.client, self.server):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()


def main():
    target = int(sys.argv[1])
    folder = sys.argv[2]
    delay = (int(sys.argv[3]) if len(sys.argv) > 3 else 0) / 1000.0
    stall_flag = os.path.join(folder, "proxy-stall")
    counter = Counter(os.path.join(folder, "proxy-trips"))
    threading.Thread(target=counter.run, daemon=True).start()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    listener.settimeout(0.05)
    with open(os.path.join(folder, "proxy-port.tmp"), "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.replace(os.path.join(folder, "proxy-port.tmp"), os.path.join(folder, "proxy-port"))

    connections = []
    while True:
        if os.path.exists(stall_flag):
            for c in connections:
                c.frozen = True
            connections = []
            os.remove(stall_flag)
        try:
            client, _ = listener.accept()
        except socket.timeout:
            continue
        client.settimeout(None)
        try:
            server = socket.create_connection(("127.0.0.1", target))
        except OSError:
            client.close()
            continue
        for s in (client, server):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        connection = Connection(client, server, delay, counter)
        connections = [c for c in connections if not c.closed] + [connection]
        connection.start()


if __name__ == "__main__":
    main()
