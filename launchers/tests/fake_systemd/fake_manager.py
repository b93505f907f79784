"""A stand-in for systemd's service manager, for tests on machines without
one: `systemctl` (start, stop, show) and `systemd-run` (a transient unit).

Its state lives in $FAKE_SYSTEMD_STATE:
  units/<name>.service   unit files it knows (Type=notify, ExecStart)
  manager.env            JSON object: the environment every service unit gets
  refuse-stop            when present, `systemctl stop` is refused
  <name>.state           JSON {"active": ..., "pid": ...} of a started unit
  <name>.log             a service unit's standard output and error
  transient.log          the transient units' output
  calls.log              one line per command, its arguments joined by blanks

Units get no environment of the caller, as with systemd: PATH (this
folder first) and FAKE_SYSTEMD_STATE, plus manager.env for service units or
the --setenv values for transient units, plus INVOCATION_ID (and
NOTIFY_SOCKET for a notify unit).
"""
import json
import os
import select
import shlex
import signal
import socket
import subprocess
import sys
import time
import uuid

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.realpath(__file__))
STATE = os.environ.get("FAKE_SYSTEMD_STATE", os.path.join(HERE, "state"))
WAIT = 90


def path(*parts):
    return os.path.join(STATE, *parts)


def record(command, args):
    with open(path("calls.log"), "a") as f:
        f.write(" ".join([command] + args) + "\n")


def unit_name(name):
    return name if name.endswith(".service") else name + ".service"


def read_state(unit):
    try:
        with open(path(unit + ".state")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {"active": "inactive", "pid": 0}


def write_state(unit, state):
    tmp = path(unit + ".state.tmp")
    with open(tmp, "w") as f:
        json.dump(state, f)
    os.replace(tmp, path(unit + ".state"))


def base_environment():
    return {"PATH": HERE + ":/usr/bin:/bin", "FAKE_SYSTEMD_STATE": STATE, "INVOCATION_ID": uuid.uuid4().hex}


def exec_start(unit_file):
    with open(unit_file) as f:
        for line in f:
            if line.startswith("ExecStart="):
                return [w.replace("%%", "%") for w in shlex.split(line[len("ExecStart="):].strip())]
    raise SystemExit("no ExecStart in " + unit_file)


def detach(argv, env, log):
    """Runs argv in a session of its own, never waited for by the caller."""
    with open(log, "a") as out:
        subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                         start_new_session=True)


def supervise(unit):
    """The manager's watch over one started service unit (runs detached)."""
    notify = path(unit + ".notify")
    if os.path.exists(notify):
        os.remove(notify)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    sock.bind(notify)
    env = base_environment()
    with open(path("manager.env")) as f:
        env.update(json.load(f))
    env["NOTIFY_SOCKET"] = notify
    with open(path(unit + ".log"), "a") as out:
        proc = subprocess.Popen(exec_start(path("units", unit)), env=env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT)
    state = {"active": "activating", "pid": proc.pid}
    write_state(unit, state)
    while proc.poll() is None:
        ready, _, _ = select.select([sock], [], [], 0.1)
        if ready and b"READY=1" in sock.recv(4096).split(b"\n") and state["active"] == "activating":
            state["active"] = "active"
            write_state(unit, state)
    write_state(unit, {"active": "inactive" if proc.returncode == 0 else "failed", "pid": 0,
                       "status": proc.returncode})
    sock.close()
    os.remove(notify)


def wait_while(unit, states):
    deadline = time.time() + WAIT
    while read_state(unit)["active"] in states and time.time() < deadline:
        time.sleep(0.1)
    return read_state(unit)["active"]


def start(unit):
    if not os.path.exists(path("units", unit)):
        print("Failed to start %s: Unit %s not found." % (unit, unit), file=sys.stderr)
        return 5
    if read_state(unit)["active"] not in ("active", "activating"):
        write_state(unit, {"active": "activating", "pid": 0})
        detach([sys.executable, os.path.realpath(__file__), "--supervise", unit], dict(os.environ),
               path("manager.log"))
    if wait_while(unit, ("activating",)) == "active":
        return 0
    print("Job for %s failed." % unit, file=sys.stderr)
    return 1


def stop(unit):
    if os.path.exists(path("refuse-stop")):
        print("Failed to stop %s: Access denied" % unit, file=sys.stderr)
        return 4
    state = read_state(unit)
    if state["active"] in ("active", "activating", "deactivating") and state["pid"]:
        state["active"] = "deactivating"
        write_state(unit, state)
        try:
            os.kill(state["pid"], signal.SIGTERM)
        except ProcessLookupError:
            pass
        if wait_while(unit, ("deactivating",)) == "deactivating":
            os.kill(state["pid"], signal.SIGKILL)
            wait_while(unit, ("deactivating",))
    return 0


def show(unit, properties):
    known = os.path.exists(path("units", unit))
    values = {"LoadState": "loaded" if known else "not-found",
              "ActiveState": read_state(unit)["active"] if known else "inactive"}
    for name in properties:
        print("%s=%s" % (name, values.get(name, "")))
    return 0


def systemctl(args):
    words = [a for a in args if a not in ("--user", "--system", "--no-pager")]
    if not words:
        return 1
    command, rest = words[0], words[1:]
    if command == "start":
        return start(unit_name(rest[0]))
    if command == "stop":
        return stop(unit_name(rest[0]))
    if command == "show":
        properties = []
        for i, word in enumerate(rest):
            if word == "-p" and i + 1 < len(rest):
                properties += rest[i + 1].split(",")
        return show(unit_name(rest[0]), properties)
    print("fake systemctl: %s is not supported" % command, file=sys.stderr)
    return 1


def systemd_run(args):
    env = base_environment()
    i = 0
    while i < len(args) and args[i].startswith("--"):
        if args[i].startswith("--setenv="):
            name, _, value = args[i][len("--setenv="):].partition("=")
            env[name] = value
        i += 1
    if i == len(args):
        return 1
    detach(args[i:], env, path("transient.log"))
    print("Running as unit: run-%s.service" % env["INVOCATION_ID"][:12], file=sys.stderr)
    return 0


def main(command):
    args = sys.argv[1:]
    if args[:1] == ["--supervise"]:
        supervise(args[1])
        return 0
    os.makedirs(STATE, exist_ok=True)
    record(command, args)
    return systemctl(args) if command == "systemctl" else systemd_run(args)


if __name__ == "__main__":
    sys.exit(main("systemctl"))
