#!/usr/bin/env python3
"""A minimal FTP server on 127.0.0.1 that trickles: MODE "reply" sends its greeting one byte every
quarter second, MODE "file" answers at once and sends every file one byte every quarter second.
BYTES bytes are sent at most (the greeting's text, or each file), and the server ends by itself
after two minutes. Passive or active mode, any login.

usage: slow_ftp_server.py PORT MODE BYTES
"""
import signal
import socket
import sys
import time

PAUSE = 0.25


def trickle(sock, data):
    for i in range(len(data)):
        sock.sendall(data[i:i + 1])
        time.sleep(PAUSE)


def serve(control, mode, size):
    reader = control.makefile("rb")

    def reply(text):
        control.sendall((text + "\r\n").encode())

    if mode == "reply":
        trickle(control, b"220 " + b"x" * size + b"\r\n")
    else:
        reply("220 slow server ready")
    passive = None
    active = None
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
            reply("213 %d" % size)
        elif command == "PASV":
            passive = socket.socket()
            passive.bind(("127.0.0.1", 0))
            passive.listen(1)
            port = passive.getsockname()[1]
            reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port // 256, port % 256))
        elif command == "EPRT":
            parts = argument.split(argument[:1])
            # Connected at once, as established servers do.
            active = socket.create_connection((parts[2], int(parts[3])), timeout=10)
            reply("200 EPRT command successful")
        elif command == "PORT":
            numbers = [int(n) for n in argument.split(",")]
            address = (".".join(str(n) for n in numbers[:4]), numbers[4] * 256 + numbers[5])
            active = socket.create_connection(address, timeout=10)
            reply("200 PORT command successful")
        elif command == "RETR" and (passive is not None or active is not None):
            reply("150 Opening BINARY mode data connection for %s (%d bytes)" % (argument, size))
            if passive is not None:
                data, _ = passive.accept()
            else:
                data = active
            try:
                trickle(data, b"x" * size)
            finally:
                data.close()
                if passive is not None:
                    passive.close()
                passive = active = None
            reply("226 Transfer complete")
        elif command == "QUIT":
            reply("221 bye")
            return
        else:
            reply("502 not implemented")


def main():
    port, mode, size = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    signal.alarm(120)  # never outlives the test that started it by much
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    while True:
        control, _ = listener.accept()
        try:
            serve(control, mode, size)
        except OSError:
            pass
        finally:
            control.close()


if __name__ == "__main__":
    main()
