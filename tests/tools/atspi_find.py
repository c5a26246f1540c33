# An accessibility client for the end-to-end checks, as the desktop's
# accessibility registry lists what the programs show.
#   /usr/bin/python3 atspi_find.py TITLE BUTTON
#       prints the name of the application that shows a window titled TITLE
#       holding a button named BUTTON; exits 1 when none does.
#   /usr/bin/python3 atspi_find.py --fields APPLICATION TITLE
#       prints each entry, list and button of the window titled TITLE of the
#       application named APPLICATION, from the top, one a line: its role, its
#       name and the names of what it is labelled by, and for a drop-down list
#       its text (what a screen reader reads as its value), between tabs;
#       exits 1 when there is no such window.
#   /usr/bin/python3 atspi_find.py --changes
#       listens to the desktop's accessibility events as a screen reader does:
#       prints "listening" once it is registered for them, then each change
#       that a drop-down list of any application tells (of its text, its name
#       or its selection) as it comes, one a line: the event, the list's role
#       and name and what the event carries, between tabs; runs until killed.
import sys

import pyatspi
from gi.repository import GLib

# The roles of what an operator fills in, chooses from or presses.
FIELD_ROLES = {"text", "entry", "password text", "combo box", "push button", "list", "tree", "tree table", "table"}


def button_named(name):
    return lambda node: node is not None and node.getRoleName() == "push button" and node.name == name


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None:
            yield application


def windows_titled(application, title):
    # A main window is a frame, a bare top-level widget a filler: the title tells.
    return [window for window in application if window is not None and window.name == title]


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return "(no text)"
    return text.getText(0, -1)


def fields(node):
    for child in node:
        if child is None:
            continue
        if child.getRoleName() in FIELD_ROLES:
            yield child
            # A list's own popup and a table's cells are not fields of the window.
            continue
        yield from fields(child)


def find_application(title, button):
    for application in applications():
        if any(pyatspi.findDescendant(window, button_named(button)) for window in windows_titled(application, title)):
            print(application.name)
            return 0
    listed = ", ".join(str(application.name) for application in applications())
    print("listed: " + listed, file=sys.stderr)
    return 1


def list_fields(application_name, title):
    for application in applications():
        if application.name != application_name:
            continue
        for window in windows_titled(application, title):
            for field in fields(window):
                line = [field.getRoleName(), field.name, ", ".join(labelled_by(field))]
                if field.getRoleName() == "combo box":
                    line.append(text_of(field))
                print("\t".join(line))
            return 0
    print(f"no window \"{title}\" of \"{application_name}\"", file=sys.stderr)
    return 1


# The events that tell a list's new value, however a toolkit tells it.
LIST_CHANGES = ("object:text-changed:insert", "object:text-changed:delete", "object:property-change:accessible-name", "object:selection-changed")


def print_list_change(event):
    try:
        if not event.type.startswith(LIST_CHANGES) or event.source.getRoleName() != "combo box":
            return
        print("\t".join([event.type, event.source.getRoleName(), event.source.name, str(event.any_data)]), flush=True)
    except GLib.Error:
        pass  # a list gone meanwhile


def listen_to_changes():
    pyatspi.Registry.registerEventListener(print_list_change, *LIST_CHANGES)
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


if sys.argv[1] == "--changes":
    sys.exit(listen_to_changes())
if sys.argv[1] == "--fields":
    sys.exit(list_fields(*sys.argv[2:4]))
sys.exit(find_application(*sys.argv[1:3]))
