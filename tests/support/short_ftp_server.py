#!/usr/bin/env python3
"""A minimal FTP server on 127.0.0.1 that announces one size for every file and sends fewer bytes:
a download that ends early, for the tests. Any login, passive or active mode.

usage: short_ftp_server.py PORT ANNOUNCED_BYTES SENT_BYTES
"""
import sys

import tiny_ftp


def main():
    port, announced, sent = (int(value) for value in sys.argv[1:4])
    tiny_ftp.listen_forever(
        port,
        lambda control: tiny_ftp.serve(
            control,
            lambda c: tiny_ftp.send_reply(c, "220 short server ready"),
            announced,
            lambda data: data.sendall(b"x" * sent),
        ),
    )


if __name__ == "__main__":
    main()
