#!/usr/bin/env python3
"""A loopback TCP proxy for the tests: forwards 127.0.0.1:<free port> to 127.0.0.1:TARGET until
told to stall. Run as: stall-proxy.py TARGET_PORT DIR. It writes its port to DIR/proxy-port.
When DIR/proxy-stall appears, every connection open at that moment stops forwarding in both
directions and stays open (a network gone silent under an established session: nothing is
refused, nothing arrives); connections made afterwards are forwarded as before."""
import os
import selectors
import socket
import sys


def main():
    target = int(sys.argv[1])
    folder = sys.argv[2]
    stall_flag = os.path.join(folder, "proxy-stall")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    with open(os.path.join(folder, "proxy-port.tmp"), "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.replace(os.path.join(folder, "proxy-port.tmp"), os.path.join(folder, "proxy-port"))

    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ, None)
    peers = {}      # socket -> the socket it forwards to
    frozen = set()  # sockets that stopped forwarding
    while True:
        if os.path.exists(stall_flag):
            for s in list(peers):
                if s not in frozen:
                    frozen.add(s)
                    try:
                        selector.unregister(s)
                    except (KeyError, ValueError):
                        pass
            os.remove(stall_flag)
        for key, _ in selector.select(timeout=0.1):
            if key.data is None:
                client, _ = listener.accept()
                try:
                    server = socket.create_connection(("127.0.0.1", target))
                except OSError:
                    client.close()
                    continue
                peers[client], peers[server] = server, client
                selector.register(client, selectors.EVENT_READ, "peer")
                selector.register(server, selectors.EVENT_READ, "peer")
                continue
            source = key.fileobj
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            other = peers.get(source)
            if not data or other is None:
                for s in (source, other):
                    if s is None:
                        continue
                    try:
                        selector.unregister(s)
                    except (KeyError, ValueError):
                        pass
                    peers.pop(s, None)
                    s.close()
                continue
            try:
                other.sendall(data)
            except OSError:
                pass


if __name__ == "__main__":
    main()
