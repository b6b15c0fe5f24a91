#!/usr/bin/python3
# Reads what a program tells assistive technology over AT-SPI, for the desktop
# tests (tests/desktop/AccessibilityTest.cpp). Runs on the private session
# bus the test starts; prints JSON.
#   atspi.py tree PID              the program's windows, each control with its
#                                  role, name, description, states and the
#                                  names of the labels that label it
#   atspi.py focus PID             the control that has the keyboard focus
#   atspi.py listen PID SECONDS    prints "ready", then the notifications the
#                                  program shows within SECONDS, one a line
import json
import sys

import pyatspi
from gi.repository import GLib


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def states(obj):
    return sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())


def labels(obj):
    names = []
    for relation in obj.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(k).name for k in range(relation.getNTargets())]
    return names


def node(obj, depth=0):
    out = {"role": obj.getRoleName(), "name": obj.name, "description": obj.description, "states": states(obj),
           "labels": labels(obj), "actions": [], "children": []}
    try:
        action = obj.queryAction()
        out["actions"] = [action.getName(k) for k in range(action.nActions)]
    except NotImplementedError:
        pass
    if depth < 30:
        # Lists and tables can be long; their first rows tell enough.
        for k in range(min(obj.childCount, 50)):
            child = obj.getChildAtIndex(k)
            if child is not None:
                out["children"].append(node(child, depth + 1))
    return out


def focused(obj):
    found = None
    if pyatspi.STATE_FOCUSED in obj.getState().getStates():
        found = {"role": obj.getRoleName(), "name": obj.name}
    for k in range(min(obj.childCount, 200)):
        child = obj.getChildAtIndex(k)
        if child is not None:
            deeper = focused(child)
            if deeper:
                found = deeper
    return found


def listen(pid, seconds):
    def heard(event):
        source = event.source
        try:
            if event.detail1 and source.get_process_id() == pid and source.getRoleName() == "notification":
                print(json.dumps({"role": source.getRoleName(), "name": source.name}), flush=True)
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    # The listener is known to the registry once the loop runs.
    GLib.timeout_add(300, lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()


def main():
    what, pid = sys.argv[1], int(sys.argv[2])
    if what == "listen":
        listen(pid, float(sys.argv[3]))
        return 0
    app = application(pid)
    if app is None:
        print("null")
        return 1
    if what == "tree":
        print(json.dumps([node(app.getChildAtIndex(k)) for k in range(app.childCount)]))
    elif what == "focus":
        print(json.dumps(focused(app)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
