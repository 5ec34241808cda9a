#!/usr/bin/env python3
"""scripts/desktop-frame on a real X desktop (Xvfb 1366 x 768 and openbox): a window moved with xdotool
to places inside and outside the work area, with and without a panel, must be measured from the root
window and every edge off must fail the check. Exits 77 (skipped) where the desktop is not installed.
Usage: desktop_frame_test.py PATH-OF-scripts-FOLDER"""

import os
import shutil
import subprocess
import sys
import time
import unittest

SCRIPTS = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../scripts")
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xmessage")
TITLE = "frame-check"


def x(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


class Desktop:
    """Xvfb, openbox and one plain window; close() ends everything started."""

    def __init__(self):
        self.processes = []
        # Xvfb writes the display it took to the descriptor it is given.
        readable, writable = os.pipe()
        self.start(["Xvfb", "-displayfd", str(writable), "-screen", "0", "1366x768x24", "-nolisten", "tcp"],
                   pass_fds=(writable,))
        os.close(writable)
        with os.fdopen(readable) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number
        self.start(["openbox", "--sm-disable"])
        self.wait(lambda: "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                        capture_output=True, text=True).stdout, "openbox did not start")
        self.start(["xmessage", "-title", TITLE, "-geometry", "300x200", "a window"])
        self.window = self.wait(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
                                                       capture_output=True, text=True).stdout.split(), "no window")[0]

    def start(self, command, pass_fds=()):
        self.processes.append(subprocess.Popen(command, pass_fds=pass_fds, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))

    @staticmethod
    def wait(predicate, failure):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            value = predicate()
            if value:
                return value
            time.sleep(0.1)
        raise RuntimeError(failure)

    def panel(self):
        """A 32-pixel panel along the top, once the work area leaves it out."""
        panel = subprocess.Popen([os.path.join(SCRIPTS, "desktop-panel"), "--size", "32"], stdout=subprocess.PIPE,
                                 text=True)
        self.processes.append(panel)
        if panel.stdout.readline().strip() != "panel ready":
            raise RuntimeError("the panel did not start")
        return panel

    def place(self, left, top, width=300, height=200):
        x("xdotool", "windowsize", self.window, str(width), str(height))
        x("xdotool", "windowmove", self.window, str(left), str(top))

    def check(self, *arguments):
        run = subprocess.run([os.path.join(SCRIPTS, "desktop-frame"), "--window", self.window, "--quiet", "0.5"]
                             + list(arguments), capture_output=True, text=True)
        return run.stdout.strip(), run.returncode

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            process.wait()


class DesktopFrame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def verdicts(self, cases):
        for name, place, arguments, code, said in cases:
            with self.subTest(name):
                self.desktop.place(*place)
                line, returned = self.desktop.check(*arguments)
                self.assertIn(said, line)
                self.assertEqual(returned, code, line)

    def test_every_edge_of_the_frame_off_the_screen_fails_the_check(self):
        # openbox frames the window with a 20-pixel title bar, 1-pixel sides and a 5-pixel bottom.
        self.verdicts([
            ("inside", (100, 100), [], 0, "frame 302x225+100+100 (client 300x200+101+120"),
            ("the title bar above the screen", (100, -20), [], 1, "FAILED: its title bar is 20 px above the work area"),
            ("the left edge off", (-5, 100), [], 1, "FAILED: its left edge is 5 px left of the work area"),
            ("the right edge off", (1200, 100), [], 1, "FAILED: its right edge is 136 px right of the work area"),
            ("the bottom edge off", (100, 600), [], 1, "FAILED: its bottom edge is 57 px below the work area"),
            ("two edges off", (-3, -20), [], 1, "its left edge is 3 px left of the work area; its title bar is 20 px"),
            ("taller than the screen at the smallest the application allows", (100, 0, 300, 800), ["--smallest", "300x800"],
             0, "title bar and left edge inside; the work area is smaller than the smallest window"),
            ("taller than the screen at the smallest, its title bar above", (100, -20, 300, 800), ["--smallest", "300x800"],
             1, "FAILED: its title bar is 20 px above the work area"),
            ("taller than the screen and than the smallest", (100, 0, 300, 800), ["--smallest", "300x600"], 1,
             "FAILED: its bottom edge is 57 px below the work area"),
        ])

    def test_the_work_area_without_a_panel_is_what_counts(self):
        panel = self.desktop.panel()
        try:
            self.verdicts([
                ("under the panel", (100, 10), [], 1, "in work area 1366x736+0+32: FAILED: its title bar is 22 px above"),
                ("below the panel", (100, 40), [], 0, "in work area 1366x736+0+32: inside"),
                ("its bottom under the panel's end of the screen", (100, 600), [], 1, "its bottom edge is 57 px below"),
            ])
        finally:
            panel.terminate()
            panel.wait()
            panel.stdout.close()
            self.desktop.processes.remove(panel)


if __name__ == "__main__":
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    # The panel is a GTK dock window.
    if subprocess.run(["/usr/bin/python3", "-c", "import gi; gi.require_version('Gtk', '3.0')"],
                      capture_output=True).returncode != 0:
        missing.append("python3-gi with GTK 3")
    if missing:
        print("desktop_frame_test: skipped, not installed: " + " ".join(missing))
        sys.exit(77)
    unittest.main()
