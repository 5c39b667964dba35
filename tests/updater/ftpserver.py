"""Loopback FTP server for the updater tests.

Usage: ftpserver.py ROOT USER PASSWORD [SEND_LIMIT]

Serves ROOT read-only to one user on 127.0.0.1 with a port picked by the system, prints that
port on the first line of its output and runs until it is killed. SEND_LIMIT (bytes per
second, optional) throttles downloads so that a transfer can be caught in flight.

Two environment variables make SIZE misbehave for the files they name (paths as the client
asks for them, separated by "|"): VLM_FTP_SIZE_REFUSED answers "550" though the file is there,
VLM_FTP_SIZE_UNKNOWN answers "502" (no size at all).
"""
import os
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1:4]
    send_limit = int(sys.argv[4]) if len(sys.argv) > 4 else 0

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")

    refused = set(filter(None, os.environ.get("VLM_FTP_SIZE_REFUSED", "").split("|")))
    unknown = set(filter(None, os.environ.get("VLM_FTP_SIZE_UNKNOWN", "").split("|")))

    class Handler(FTPHandler):
        def ftp_SIZE(self, path):
            asked = self.fs.fs2ftp(path).lstrip("/")
            if asked in refused:
                self.respond("550 SIZE not allowed on this file.")
                return
            if asked in unknown:
                self.respond("502 SIZE not implemented here.")
                return
            return FTPHandler.ftp_SIZE(self, path)

    Handler.authorizer = authorizer
    Handler.banner = "loopback test server ready"
    Handler.passive_ports = None
    if send_limit > 0:
        class Throttled(ThrottledDTPHandler):
            pass
        Throttled.write_limit = send_limit
        Throttled.ac_out_buffer_size = 1024  # small pieces, so the data trickles evenly
        Handler.dtp_handler = Throttled

    logging.basicConfig(level=logging.ERROR)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
