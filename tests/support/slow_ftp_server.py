#!/usr/bin/env python3
"""A minimal FTP server on 127.0.0.1 that trickles: MODE "reply" sends its greeting one byte every
quarter second, MODE "file" answers at once and sends every file one byte every quarter second,
MODE "silent" answers the log-in at once and never the command that opens a data connection
(PASV, EPSV, PORT, EPRT). BYTES bytes are sent at most (the greeting's text, or each file), and
the server ends by itself after two minutes. Passive or active mode, any login.

usage: slow_ftp_server.py PORT MODE BYTES
"""
import signal
import sys
import time

import tiny_ftp

PAUSE = 0.25


def trickle(sock, data):
    for i in range(len(data)):
        sock.sendall(data[i:i + 1])
        time.sleep(PAUSE)


def main():
    port, mode, size = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    signal.alarm(120)  # never outlives the test that started it by much

    def greet(control):
        if mode == "reply":
            trickle(control, b"220 " + b"x" * size + b"\r\n")
        else:
            tiny_ftp.send_reply(control, "220 slow server ready")

    unanswered = ("PASV", "EPSV", "PORT", "EPRT") if mode == "silent" else ()
    tiny_ftp.listen_forever(
        port,
        lambda control: tiny_ftp.serve(
            control, greet, size, lambda data: trickle(data, b"x" * size), unanswered
        ),
    )


if __name__ == "__main__":
    main()
