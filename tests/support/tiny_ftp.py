"""The command loop shared by the tests' own FTP servers on 127.0.0.1: any login, passive or active
mode, every file of one announced size; how the greeting and the files go out is the server's own."""
import socket


def send_reply(control, text):
    control.sendall((text + "\r\n").encode())


def serve(control, greet, size, send_file, unanswered=()):
    """greet(control) sends the greeting; send_file(data) sends a file on its data connection; the
    commands named in `unanswered` get no reply at all."""
    reader = control.makefile("rb")

    def reply(text):
        send_reply(control, text)

    greet(control)
    passive = None
    active = None
    for raw in reader:
        line = raw.decode(errors="replace").strip()
        command, _, argument = line.partition(" ")
        command = command.upper()
        if command in unanswered:
            continue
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
                send_file(data)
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


def listen_forever(port, handle):
    """Serves one control connection at a time with handle(control)."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    while True:
        control, _ = listener.accept()
        try:
            handle(control)
        except OSError:
            pass
        finally:
            control.close()
