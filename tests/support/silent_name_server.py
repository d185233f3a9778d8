#!/usr/bin/env python3
"""A name server that takes every query and never answers: silent_name_server.py ADDRESS SECONDS.
Listens on UDP and TCP port 53 of ADDRESS, prints "ready" and ends by itself after SECONDS."""
import select
import socket
import sys
import time

address, lifetime = sys.argv[1], float(sys.argv[2])
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind((address, 53))
tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
tcp.bind((address, 53))
tcp.listen(16)
print("ready", flush=True)
held = []
end = time.monotonic() + lifetime
while time.monotonic() < end:
    ready, _, _ = select.select([udp, tcp], [], [], 0.5)
    for s in ready:
        if s is udp:
            udp.recvfrom(4096)
        else:
            held.append(tcp.accept()[0])  # kept open, never read
