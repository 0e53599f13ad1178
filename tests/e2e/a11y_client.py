#!/usr/bin/python3
"""Drives the real window through the accessibility bus alone, as a screen
reader or another assistive client does: load a file through the file
dialog, extract, tick two results, copy, save over an existing file, filter,
clear. Run by run-a11y-client.sh inside Xvfb with an AT-SPI bus.

Usage: a11y_client.py HOSTRAKE_BINARY WORK_FOLDER SCREENSHOT_FOLDER
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 60.0  # seconds for any one state to appear; generous on busy machines
POLL = 0.2

APP_BINARY, WORK, SHOTS = sys.argv[1:4]
shot_number = 0


def log(message):
    print(f"a11y-client: {message}", flush=True)


def screenshot(name):
    global shot_number
    shot_number += 1
    path = os.path.join(SHOTS, f"{shot_number:02d}-{name}.png")
    subprocess.run(["import", "-window", "root", path], check=False)
    log(f"screenshot {path}")


announced = []  # (name, ticked) of every "checked" change the window announced


def on_checked_change(event):
    announced.append((event.source.name, bool(event.detail1)))


def pump_events():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe() until it returns something truthy."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        pump_events()
        try:
            result = probe()
            if result:
                return result
        except Exception as error:  # the tree changes under us; ask again
            last_error = error
        time.sleep(POLL)
    raise AssertionError(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    log(f"ok: {message}")


def states(obj):
    return set(obj.getState().getStates())


def children(obj):
    return [obj.getChildAtIndex(i) for i in range(obj.childCount)]


def descendants(obj, skip_tables=True):
    """Every object below obj; the cells of tables are left out unless asked."""
    for child in children(obj):
        if child is None:
            continue
        yield child
        if skip_tables and child.getRole() == pyatspi.ROLE_TABLE:
            continue
        yield from descendants(child, skip_tables)


def find(root, role, name=None, contains=None):
    for obj in descendants(root):
        if obj.getRole() != role:
            continue
        if name is not None and obj.name != name:
            continue
        if contains is not None and contains not in (obj.name or ""):
            continue
        return obj
    return None


def app_root():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.get_process_id() == process.pid:
            return app
    return None


def top_window(role, name=None, contains=None):
    app = app_root()
    if app is None:
        return None
    for window in children(app):
        try:
            if window is None or window.getRole() != role:
                continue
            if name is not None and window.name != name:
                continue
            if contains is not None and not any(contains in (o.name or "") for o in descendants(window)):
                continue
            return window
        except Exception:  # a window that has just closed
            continue
    return None


def action_names(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def do_action(obj, name):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            check(action.doAction(i) or True, f"'{name}' on {obj.getRoleName()} '{obj.name}'")
            return
    raise AssertionError(f"{obj.getRoleName()} '{obj.name}' has no action '{name}': {action_names(obj)}")


def press(window, caption):
    do_action(wait_for(f"button '{caption}'", lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, caption)), "Press")


def answer_box(text_part, button, shot):
    box = wait_for(f"box saying '{text_part}'", lambda: top_window(pyatspi.ROLE_ALERT, contains=text_part)
                   or top_window(pyatspi.ROLE_DIALOG, contains=text_part))
    role = box.getRole()
    screenshot(shot)
    press(box, button)
    wait_for("the box to close", lambda: not top_window(role, contains=text_part))


def type_into(field, text):
    field.queryEditableText().setTextContents(text)
    check(field.queryText().getText(0, -1) == text, f"typed '{text}' into {field.getRoleName()} '{field.name}'")


# X key codes of Xvfb's default (evdev) keyboard map.
KEYCODES = {"Escape": 9, "Control_L": 37, "Shift_L": 50, "F1": 67, "F10": 76, "Menu": 135}


def keys(*presses):
    """Key presses through the accessibility bus's device event controller."""
    for key, kind in presses:
        pyatspi.Registry.generateKeyboardEvent(KEYCODES[key], None, kind)
        time.sleep(0.1)


def list_view(frame, name):
    return wait_for(f"list '{name}'", lambda: find(frame, pyatspi.ROLE_TABLE, name))


def item_cells(table):
    t = table.queryTable()
    return [t.getAccessibleAt(row, 0) for row in range(t.nRows)]


def item_texts(table):
    return [cell.name for cell in item_cells(table)]


def wait_for_items(table, count):
    want = "1 item" if count == 1 else f"{count} items"
    wait_for(f"'{table.name}' to hold {want}", lambda: table.description == want)
    check(table.queryTable().nRows == count, f"'{table.name}' holds {want}")


def clipboard_bytes():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          timeout=30, check=False).stdout


# ---- the run ----

urls_path = os.path.join(WORK, "urls.txt")
long_url = "http://www.example.com/" + "/".join(f"section{i}/page?id={i}&lang=en" for i in range(12))
with open(urls_path, "wb") as f:
    f.write(b"http://www.example.com/a\r\nhttp://news.example.org/b\r\n"
            b"http://www.example.com/c\r\nhttp://shop.example.net/d\r\n"
            + long_url.encode() + b"\r\n")
results_path = os.path.join(WORK, "results.txt")
with open(results_path, "wb") as f:
    f.write(b"old content\r\n")

process = subprocess.Popen([APP_BINARY], cwd=WORK)
try:
    # Start-up: the offline warning (the test's ping answers nothing), the
    # splash, then the main window.
    answer_box("You must be online", "OK", "offline-warning")
    splash = wait_for("the splash", lambda: top_window(pyatspi.ROLE_DIALOG, "Hostrake",
                                                      contains="Hide this at next startup"))
    screenshot("splash")
    check(splash.getRole() == pyatspi.ROLE_DIALOG, "the splash is a dialog named 'Hostrake'")
    # Whether this Qt's bridge reports "checkable" at all: Qt 6.4's reports
    # it for nothing, not even for a check box.
    reports_checkable = pyatspi.STATE_CHECKABLE in states(find(splash, pyatspi.ROLE_CHECK_BOX))

    frame = wait_for("the main window", lambda: top_window(pyatspi.ROLE_FRAME, "Hostrake"))
    check(frame.getRole() == pyatspi.ROLE_FRAME, "the main window is a frame named 'Hostrake'")
    urls = list_view(frame, "URL list")
    results = list_view(frame, "Result list")
    bar = find(frame, pyatspi.ROLE_PROGRESS_BAR)
    check(bar is not None and bar.name == "Extraction progress", "the progress bar is named")
    check(not {"Increase", "Decrease"} & set(action_names(bar)),
          "the progress bar offers no Increase/Decrease")
    screenshot("main-window")

    # Load the file through the file dialog.
    press(frame, "Load URLs From Text File")
    dialog = wait_for("the open dialog", lambda: top_window(
        pyatspi.ROLE_DIALOG, "Add File(s) - Hold Ctrl to select multiple files"))
    name_field = wait_for("the file name field", lambda: find(dialog, pyatspi.ROLE_TEXT, "File name:"))
    type_into(name_field, urls_path)
    screenshot("open-dialog")
    press(dialog, "Open")
    wait_for_items(urls, 5)
    check(item_texts(urls)[0] == "http://www.example.com/a", "the first URL is listed as written")

    # Extract.
    press(frame, "Start Extracting")
    answer_box("Done.", "OK", "done")
    wait_for_items(results, 3)
    texts = item_texts(results)
    check(texts == ["example.com", "example.org", "example.net"], f"results {texts}")

    # Tick two results with the "Toggle" action.
    cells = item_cells(results)
    for cell in cells:
        if reports_checkable:
            check(pyatspi.STATE_CHECKABLE in states(cell), f"result '{cell.name}' can be ticked")
        check(pyatspi.STATE_CHECKED not in states(cell), f"result '{cell.name}' starts unticked")
    if not reports_checkable:
        log("this Qt's AT-SPI bridge reports no 'checkable' state, not even for a check box: not checked")
    check(action_names(cells[0])[0] == "Toggle", "a result's first action is Toggle")
    pyatspi.Registry.registerEventListener(on_checked_change, "object:state-changed:checked")
    do_action(cells[0], "Toggle")
    do_action(cells[2], "Toggle")
    wait_for("two ticks", lambda: [pyatspi.STATE_CHECKED in states(c) for c in item_cells(results)[:3]]
             == [True, False, True])
    do_action(cells[1], "Toggle")
    do_action(cells[1], "Toggle")
    wait_for("the second result unticked again", lambda: pyatspi.STATE_CHECKED not in states(item_cells(results)[1]))
    wait_for("four announced tick changes", lambda: len(announced) >= 4)
    check(announced == [("example.com", True), ("example.net", True), ("example.org", True), ("example.org", False)],
          f"every tick change was announced: {announced}")
    screenshot("ticked")

    # The context menu by keyboard: Shift+F10 on the result list.
    do_action(item_cells(results)[0], "SetFocus")
    wait_for("the result list to take the focus", lambda: pyatspi.STATE_FOCUSED in states(results))
    keys(("Shift_L", pyatspi.KEY_PRESS), ("F10", pyatspi.KEY_PRESSRELEASE), ("Shift_L", pyatspi.KEY_RELEASE))
    menu = wait_for("the context menu", lambda: find(frame, pyatspi.ROLE_POPUP_MENU))
    items = [c.name for c in children(menu) if c is not None and c.getRole() == pyatspi.ROLE_MENU_ITEM]
    check("Tick all" in items and "Untick all" in items, f"the context menu offers {items}")
    screenshot("context-menu")
    keys(("Escape", pyatspi.KEY_PRESSRELEASE))
    wait_for("the context menu to close", lambda: not find(frame, pyatspi.ROLE_POPUP_MENU))
    keys(("Menu", pyatspi.KEY_PRESSRELEASE))
    menu = wait_for("the context menu by the Menu key", lambda: find(frame, pyatspi.ROLE_POPUP_MENU))
    check(menu.childCount >= 2, "the Menu key opens the same menu")
    keys(("Escape", pyatspi.KEY_PRESSRELEASE))
    wait_for("the context menu to close", lambda: not find(frame, pyatspi.ROLE_POPUP_MENU))

    # The whole text of the current URL by keyboard: Ctrl+F1 shows it.
    do_action(item_cells(urls)[4], "SetFocus")
    wait_for("the URL list to take the focus", lambda: pyatspi.STATE_FOCUSED in states(urls))
    keys(("Control_L", pyatspi.KEY_PRESS), ("F1", pyatspi.KEY_PRESSRELEASE), ("Control_L", pyatspi.KEY_RELEASE))
    time.sleep(1.0)
    screenshot("long-url-tip")

    # Copy the ticked results.
    press(frame, "Copy To Results Clipboard")
    copied = wait_for("the clipboard", lambda: clipboard_bytes() or None)
    check(copied == b"example.com\r\nexample.net\r\n", f"the clipboard holds {copied!r}")

    # Save over the existing file, answering the overwrite question.
    press(frame, "Save Results As Text File")
    dialog = wait_for("the save dialog", lambda: top_window(pyatspi.ROLE_DIALOG, "Save"))
    name_field = wait_for("the file name field", lambda: find(dialog, pyatspi.ROLE_TEXT, "File name:"))
    type_into(name_field, results_path)
    screenshot("save-dialog")
    press(dialog, "Save")
    answer_box("Are you sure you wish to overwrite", "Yes", "overwrite-question")
    expected = "".join(t + "\r\n" for t in texts).encode()
    wait_for("the saved file", lambda: open(results_path, "rb").read() == expected)
    check(True, "the saved file holds every result, one per line")

    # Filter the URL list.
    press(frame, "Remove Entries Containing X")
    box = wait_for("the filter box", lambda: top_window(pyatspi.ROLE_DIALOG, "Hostrake",
                                                       contains="Remove entries containing:"))
    field = wait_for("the filter text field", lambda: find(box, pyatspi.ROLE_TEXT))
    type_into(field, "EXAMPLE.COM")
    screenshot("filter-box")
    press(box, "OK")
    wait_for_items(urls, 2)
    check(item_texts(urls) == ["http://news.example.org/b", "http://shop.example.net/d"],
          "the filter removed every URL holding example.com, letter case ignored")
    screenshot("filtered")

    # Clear both lists.
    press(frame, "Clear List")
    wait_for_items(urls, 0)
    press(frame, "Clear Results")
    wait_for_items(results, 0)
    screenshot("cleared")
    log("PASS")
except BaseException:
    screenshot("failure")
    raise
finally:
    process.kill()
    process.wait()
