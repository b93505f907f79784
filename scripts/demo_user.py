"""Adds the demo's user to a new demo install through its running server:
logs on as the server's built-in account, sends the add-user request for an
administrator and logs off; then the install's client preferences remember
the name, so that the client's log-on form offers it.
    demo_user.py <port> <root> <name>
The built-in account's password comes from RV_SERVER_ACCOUNT_PASSWORD (else
its published default, which only a demo install keeps); the demo user's
from RV_DEMO_PASSWORD (else "demo").  Ends with 1 when the server refuses."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server", "tests"))
import rvwire  # noqa: E402

OK = 2000
SERVER_ACCOUNT = "RVDevAccount"
PUBLISHED_DEFAULT = "ZIRK_4158"


def add_user(port, name, password):
    conn = rvwire.Connection(port)
    try:
        conn.user = SERVER_ACCOUNT
        account_password = os.environ.get("RV_SERVER_ACCOUNT_PASSWORD", PUBLISHED_DEFAULT)
        result, _ = conn.request(1003, rvwire.packed_string(account_password))
        if result != OK:
            return "the server refused its built-in account's log-on (%d)" % result
        body = (rvwire.packed_string(name) + rvwire.packed_string(password) + bytes([1, 0])
                + b"".join(rvwire.packed_string(t) for t in ("Demo User", "Demo", "", "")))
        result, _ = conn.request(1046, body)
        conn.request(1004)
        return None if result == OK else "the server refused the new user (%d)" % result
    finally:
        conn.close()


def remember_name(root, name):
    """A settings value file: its type, its size in bytes and the value, a
    line each."""
    folder = os.path.join(root, "Admin", "Settings", "ClientPrefs")
    os.makedirs(folder, exist_ok=True)
    data = name.encode("cp1252")
    with open(os.path.join(folder, "UserName.rgf"), "wb") as f:
        f.write(b"String\r\n%d\r\n%s\r\n" % (len(data), data))


def main():
    if len(sys.argv) != 4:
        print("usage: demo_user.py <port> <root> <name>", file=sys.stderr)
        return 2
    port, root, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    error = add_user(port, name, os.environ.get("RV_DEMO_PASSWORD", "demo"))
    if error:
        print("demo_user.py: " + error, file=sys.stderr)
        return 1
    remember_name(root, name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
