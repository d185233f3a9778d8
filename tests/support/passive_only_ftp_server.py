#!/usr/bin/env python3
"""An anonymous read-only FTP server on 127.0.0.1 that refuses active mode (PORT and EPRT).

usage: passive_only_ftp_server.py PORT ROOT
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class PassiveOnly(FTPHandler):
    def ftp_PORT(self, line):
        self.respond("502 Active mode is refused here.")

    def ftp_EPRT(self, line):
        self.respond("502 Active mode is refused here.")


def main():
    port, root = int(sys.argv[1]), sys.argv[2]
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root)
    PassiveOnly.authorizer = authorizer
    FTPServer(("127.0.0.1", port), PassiveOnly).serve_forever()


if __name__ == "__main__":
    main()
