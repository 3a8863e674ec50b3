#!/usr/bin/python3
"""FTP server that misbehaves on purpose, for the fault-injection run.

Serves ROOT on 127.0.0.1:PORT with three accounts (password kelsenha), each at
home in its own subfolder of ROOT:

    kel       behaves
    norename  refuses every rename (RNFR/RNTO)
    dropdata  closes the data connection after the first DROP_AFTER bytes of
              an upload and answers 426, as a line that falls mid-transfer

Run it with /usr/bin/python3: pyftpdlib is a Debian package of the system
Python.
"""

import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

PASSWORD = "kelsenha"
USERS = (
    ("kel", "elradfmwMT"),
    ("norename", "elradmwMT"),
    ("dropdata", "elradfmwMT"),
)
DROP_AFTER = 2048


class DroppingDTPHandler(DTPHandler):
    def handle_read(self):
        super().handle_read()
        if (
            not self._closed
            and self.cmd_channel.username == "dropdata"
            and self.tot_bytes_received >= DROP_AFTER
        ):
            self._resp = ("426 Connection dropped; transfer aborted.", logging.warning)
            self.close()

    # The base class binds the event to its own handle_read.
    handle_read_event = handle_read


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    logging.basicConfig(level=logging.WARNING, format="%(asctime)s %(message)s")

    authorizer = DummyAuthorizer()
    for user, perm in USERS:
        home = os.path.join(os.path.abspath(args.root), user)
        os.makedirs(home, exist_ok=True)
        authorizer.add_user(user, PASSWORD, home, perm=perm)

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.dtp_handler = DroppingDTPHandler
    Handler.banner = "kel fault FTP server ready."
    Handler.permit_privileged_ports = False
    Handler.auth_failed_timeout = 0

    server = FTPServer(("127.0.0.1", args.port), Handler)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
