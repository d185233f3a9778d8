#!/usr/bin/env python3
"""A minimal FTP server on 127.0.0.1 that announces one size for every file and sends fewer bytes:
a download that ends early, for the tests. Passive mode only.

usage: short_ftp_server.py PORT ANNOUNCED_BYTES SENT_BYTES
"""
import socket
import sys


def serve(control, announced, sent):
    reader = control.makefile("rb")

    def reply(text):
        control.sendall((text + "\r\n").encode())

    reply("220 short server ready")
    passive = None
    for raw in reader:
        line = raw.decode(errors="replace").strip()
        command, _, argument = line.partition(" ")
        command = command.upper()
        if command == "USER":
            reply("331 password please")
        elif command == "PASS":
            reply("230 logged in")
        elif command == "PWD":
            reply('257 "/" is the current folder')
        elif command == "CWD":
            reply("250 folder changed")
        elif command == "TYPE":
            reply("200 type set")
        elif command == "SIZE":
            reply("213 %d" % announced)
        elif command == "PASV":
            passive = socket.socket()
            passive.bind(("127.0.0.1", 0))
            passive.listen(1)
            port = passive.getsockname()[1]
            reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port // 256, port % 256))
        elif command == "RETR" and passive is not None:
            reply("150 Opening BINARY mode data connection for %s (%d bytes)" % (argument, announced))
            data, _ = passive.accept()
            data.sendall(b"x" * sent)
            data.close()
            passive.close()
            passive = None
            reply("226 Transfer complete")
        elif command == "QUIT":
            reply("221 bye")
            return
        else:
            reply("502 not implemented")


def main():
    port, announced, sent = (int(value) for value in sys.argv[1:4])
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    while True:
        control, _ = listener.accept()
        try:
            serve(control, announced, sent)
        except OSError:
            pass
        finally:
            control.close()


if __name__ == "__main__":
    main()
