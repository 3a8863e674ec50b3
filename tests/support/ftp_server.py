#!/usr/bin/python3
"""Local FTP server for the upload tests.

Serves ROOT on 127.0.0.1:PORT with two accounts, each at home in its own
subfolder of ROOT:

    kel       / kelsenha   every permission
    norename  / kelsenha   every permission except rename

Active (PORT, EPRT) and passive (PASV, EPSV) data connections both work.
Run it with /usr/bin/python3: pyftpdlib is a Debian package of the system
Python.
"""

import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

PASSWORD = "kelsenha"
USERS = (
    ("kel", "elradfmwMT"),
    ("norename", "elradmwMT"),
)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="folder holding the users' homes")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--verbose", action="store_true", help="log every command")
    args = parser.parse_args()

    logging.basicConfig(
        level=logging.INFO if args.verbose else logging.WARNING,
        format="%(asctime)s %(message)s",
    )

    authorizer = DummyAuthorizer()
    for user, perm in USERS:
        home = os.path.join(os.path.abspath(args.root), user)
        os.makedirs(home, exist_ok=True)
        authorizer.add_user(user, PASSWORD, home, perm=perm)

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.banner = "kel test FTP server ready."
    # The program under test connects from the same machine; in active mode
    # the server connects back to the client's ephemeral port.
    Handler.permit_privileged_ports = False
    # A refused login answers at once: the tests refuse logins on purpose.
    Handler.auth_failed_timeout = 0

    server = FTPServer((args.host, args.port), Handler)
    server.max_cons = 64
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
