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
#   /usr/bin/python3 atspi_find.py --focused APPLICATION TITLE
#       what a screen reader reads of the window titled TITLE of the
#       application named APPLICATION when it gets the keyboard focus: prints
#       "focused", then the role, name and description of the object that holds
#       the focus (the window itself or a descendant, in the state focused),
#       then one line "label" and the text of each label of that window from the
#       top, between tabs; exits 1 when nothing of such a window has the focus.
#   /usr/bin/python3 atspi_find.py --where APPLICATION TITLE BUTTON
#       where an operator clicks the button named BUTTON of the window titled
#       TITLE of the application named APPLICATION: prints the middle of the
#       button, "X Y" in the window's own coordinates; exits 1 when there is
#       no such button shown.
#   /usr/bin/python3 atspi_find.py --changes
#       listens to the desktop's accessibility events as a screen reader does:
#       prints "listening" once it is registered for them, then each change
#       that a drop-down list of any application tells (of its text, its name
#       or its selection) and each change of any object's description as it
#       comes, one a line: the event, the object's role and name and what the
#       event carries (for a description, the description then), between
#       tabs; runs until killed.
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


def is_focused(node):
    return node is not None and node.getState().contains(pyatspi.STATE_FOCUSED)


def print_focused(application_name, title):
    for application in applications():
        if application.name != application_name:
            continue
        for window in windows_titled(application, title):
            focused = window if is_focused(window) else pyatspi.findDescendant(window, is_focused)
            if focused is None:
                continue
            print("\t".join(["focused", focused.getRoleName(), focused.name, focused.description]))
            labels = pyatspi.findAllDescendants(window, lambda node: node is not None and node.getRoleName() == "label")
            for label in labels:
                print("\t".join(["label", label.name]))
            return 0
    print(f"nothing of a window \"{title}\" of \"{application_name}\" has the focus", file=sys.stderr)
    return 1


def print_where(application_name, title, button):
    for application in applications():
        if application.name != application_name:
            continue
        for window in windows_titled(application, title):
            found = pyatspi.findDescendant(window, button_named(button))
            if found is None or not found.getState().contains(pyatspi.STATE_SHOWING):
                continue
            box = found.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            print(box.x + box.width // 2, box.y + box.height // 2)
            return 0
    print(f"no button \"{button}\" shown in a window \"{title}\" of \"{application_name}\"", file=sys.stderr)
    return 1


# The events that tell a list's new value, however a toolkit tells it.
LIST_CHANGES = ("object:text-changed:insert", "object:text-changed:delete", "object:property-change:accessible-name", "object:selection-changed")


# The event that tells that an object's description changed. The toolkit sends
# the object with it, not the text: the description is read from the object
# as the event is heard, as a screen reader reads it.
DESCRIPTION_CHANGE = "object:property-change:accessible-description"


def print_change(event):
    try:
        if event.type.startswith(DESCRIPTION_CHANGE):
            told = event.source.description
        elif event.type.startswith(LIST_CHANGES) and event.source.getRoleName() == "combo box":
            told = str(event.any_data)
        else:
            return
        print("\t".join([event.type, event.source.getRoleName(), event.source.name, told]), flush=True)
    except GLib.Error:
        pass  # an object gone meanwhile


def listen_to_changes():
    pyatspi.Registry.registerEventListener(print_change, *LIST_CHANGES, DESCRIPTION_CHANGE)
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


if sys.argv[1] == "--changes":
    sys.exit(listen_to_changes())
if sys.argv[1] == "--focused":
    sys.exit(print_focused(*sys.argv[2:4]))
if sys.argv[1] == "--where":
    sys.exit(print_where(*sys.argv[2:5]))
if sys.argv[1] == "--fields":
    sys.exit(list_fields(*sys.argv[2:4]))
sys.exit(find_application(*sys.argv[1:3]))
