#!/usr/bin/env python3
"""TCP echo service (RFC 862) for the reachability check: sends back what it reads."""
import socketserver
import sys


class EchoHandler(socketserver.BaseRequestHandler):
    def handle(self):
        self.request.settimeout(30)
        try:
            while True:
                data = self.request.recv(4096)
                if not data:
                    return
                self.request.sendall(data)
        except OSError:
            return


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def main():
    host, port = sys.argv[1], int(sys.argv[2])
    with Server((host, port), EchoHandler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
