# An accessibility client for the end-to-end checks: prints the name of the
# application that shows a window titled TITLE holding a button named BUTTON,
# as the desktop's accessibility registry lists it; exits 1 when none does.
#   /usr/bin/python3 atspi_find.py TITLE BUTTON
import sys

import pyatspi

title, button = sys.argv[1:3]


def button_named(name):
    return lambda node: node is not None and node.getRoleName() == "push button" and node.name == name


desktop = pyatspi.Registry.getDesktop(0)
for index in range(desktop.childCount):
    application = desktop.getChildAtIndex(index)
    if application is None:
        continue
    for window in application:
        # A main window is a frame, a bare top-level widget a filler: the title tells.
        if window is not None and window.name == title and pyatspi.findDescendant(window, button_named(button)):
            print(application.name)
            sys.exit(0)
print("listed: " + ", ".join(str(desktop.getChildAtIndex(i).name) for i in range(desktop.childCount)), file=sys.stderr)
sys.exit(1)
