#!/usr/bin/python3
"""How long the terminal takes to open its first menu, as a user feels it.

Clicks the menu bar's first item on the X display in $DISPLAY and times until a new visible
window (the popup) is mapped, then closes it with Escape. Prints one line per click:
"HH:MM:SS menu N ms" (-1 when nothing opened within a minute). The figure includes the cost of
asking the X server for its windows (a few milliseconds a poll).

    menu_latency.py [clicks=5] [seconds between clicks=1.0] [x=21] [y=8]
"""
import os
import subprocess
import sys
import time


def visible():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""],
                         capture_output=True, text=True).stdout
    return set(out.split())


def main():
    if "DISPLAY" not in os.environ:
        sys.exit("menu_latency.py: set DISPLAY to the terminal's X display")
    args = sys.argv[1:] + [None] * 4
    clicks = int(args[0] or 5)
    gap = float(args[1] or 1.0)
    x, y = args[2] or "21", args[3] or "8"
    for _ in range(clicks):
        before = visible()
        subprocess.run(["xdotool", "mousemove", x, y])
        t0 = time.monotonic()
        subprocess.run(["xdotool", "click", "1"])
        ms = -1.0
        while time.monotonic() - t0 < 60:
            if visible() - before:
                ms = (time.monotonic() - t0) * 1000
                break
        print(f"{time.strftime('%H:%M:%S')} menu {ms:.0f} ms", flush=True)
        subprocess.run(["xdotool", "key", "Escape"])
        time.sleep(gap)


if __name__ == "__main__":
    main()
