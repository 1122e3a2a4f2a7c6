#!/usr/bin/python3
"""Writes what a screen reader reads of the application's windows, through AT-SPI, as JSON.

Usage: scripts/window_tree.py PID OUT.json

The application must run with its accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) on the
session bus of the caller. Each element is {"role", "name", "description", "focusable", "enabled",
"children"}; elements that are not showing are left out with what they hold, so the file is what the
window shows. The walkthroughs compare it with the stored rows.
"""
import json
import sys
import time

import pyatspi

SKIP_ATTEMPTS = 50


def states_of(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING), states.contains(pyatspi.STATE_FOCUSABLE), \
        states.contains(pyatspi.STATE_ENABLED)


def read(acc, depth=0):
    showing, focusable, enabled = states_of(acc)
    if not showing and depth > 0:
        return None
    entry = {"role": acc.getRoleName(), "name": acc.name or "", "description": acc.description or "",
             "focusable": focusable, "enabled": enabled, "children": []}
    if depth < 60:
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is None:
                continue
            kid = read(child, depth + 1)
            if kid is not None:
                entry["children"].append(kid)
    return entry


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while the list was read
            continue
    return None


def main():
    pid, out = int(sys.argv[1]), sys.argv[2]
    app = None
    for _ in range(SKIP_ATTEMPTS):
        app = application(pid)
        if app is not None:
            break
        time.sleep(0.2)
    if app is None:
        sys.exit("no accessible application with process %d" % pid)
    windows = [read(app.getChildAtIndex(i)) for i in range(app.childCount)]
    with open(out, "w") as f:
        json.dump([w for w in windows if w is not None], f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
