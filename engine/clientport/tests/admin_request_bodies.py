"""Independent reader of the administration program's request bodies.

Same input and output as request_bodies.py, whose readers it uses, with the
layouts of the administration requests (written from their request table,
not from the port's code).
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import request_bodies as rb  # noqa: E402

rb.LAYOUTS = {
    "DeleteUserDef": (1074, [("ps", "kim")]),
    "TasksGetAvailable": (1089, []),
    # Without a message list the byte is 0; with one, 1.
    "TasksGetRunning": (1090, [("u8", 0)]),
    "TasksGetRunning messages": (1090, [("u8", 1)]),
    "TasksGetRunning idle": (1090, [("u8", 1)]),
    "TasksGetInfo": (1091, [("ws", "Update")]),
    "TasksChangeInfo": (1092, [("ws", "Update"), ("ws", "<TaskParams/>"), ("ws", "<TaskTimer/>")]),
    "TasksStart": (1093, [("ws", "Update")]),
    "TasksGetLog": (1094, [("ws", "Server Log")]),
    "TasksClearLog": (1095, [("ws", "Update")]),
    "TasksCancel": (1096, [("ws", "Update")]),
    "ChangeServerPort": (1099, [("i32", -2)]),
    "GetServerPort": (1100, []),
    "DisconnectUser": (1108, [("ps", "kim"), ("ps", "10.0.0.5"), ("ps", "kim-1")]),
    "DisconnectOrphans": (1121, []),
    "SetServerVar": (1124, [("ws", "Mail\\Host"), ("ws", "smtp.example.com")]),
    "SetExtraClientVar": (1126, [("ps", "Sec"), ("ps", "Key"), ("u8", 2), ("ps", "Value")]),
    # The kind byte sits between the name and the value.
    "SetExtraClientVarBool": (1126, [("ps", "Sec"), ("ps", "Flag"), ("u8", 3), ("ps", "True")]),
    "SetExtraClientVarBool false": (1126, [("ps", "Sec"), ("ps", "Flag"), ("u8", 3), ("ps", "False")]),
    "GetSystemInfo": (1021, [("u8", 0)]),
    "GetSystemInfo xml": (1021, [("u8", 4)]),
    "StopSystem": (1040, []),
    "StartSystem": (1041, []),
    "RebootSystem": (1071, []),
    "RetrieveUserDefList old": (1109, [("u8", 1)]),
    "RetrieveUserDefList new": (1115, [("u8", 1)]),
}

if __name__ == "__main__":
    rb.main()
