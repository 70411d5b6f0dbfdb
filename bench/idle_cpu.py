#!/usr/bin/env python3
"""CPU the window takes while nothing moves: the app on a virtual X display (scripts/soak-window),
driven through the automation protocol past the intro to the home screen, left alone to settle,
then measured over a stretch of real time from /proc (user + system time of every thread: Mesa's
llvmpipe draws on worker threads of its own).

    bench/idle_cpu.py                                  # build/wobblepop, both sizes, both renderers
    bench/idle_cpu.py --app OTHER/wobblepop --seconds 10 --sizes 540x960 --renderers software

Prints one line per case: size, SDL render driver, % of one core, frames drawn if the app tells.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def child(args):
    """Runs under Xvfb: starts the app, walks to home, measures, prints one JSON line."""
    data = tempfile.mkdtemp(prefix="wp-idle-")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    if args.renderer != "default":
        env["SDL_RENDER_DRIVER"] = args.renderer
    app = subprocess.Popen([args.app, "--automation", "--data-dir", data, "--size", args.size, "--seed", "1"],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)

    def ask(cmd):
        app.stdin.write(json.dumps(cmd) + "\n")
        app.stdin.flush()
        return json.loads(app.stdout.readline())

    def showing(kind, name):
        views = ask({"cmd": "views"})
        return views.get(kind, {}).get(name, {}).get("showing", False)

    deadline = time.time() + 60
    while time.time() < deadline and not showing("screens", "HomeScreen"):
        time.sleep(0.5)
    for _ in range(10):
        if not showing("popups", "IntroPopup"):
            break
        ask({"cmd": "tap", "path": "//IntroPopup//_btnNext"})
        ask({"cmd": "tap", "path": "//IntroPopup//_btnStart"})
        time.sleep(0.3)
    time.sleep(args.settle)

    def cpu_seconds():
        with open(f"/proc/{app.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        tick = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / tick  # utime + stime of all threads

    c0, t0 = cpu_seconds(), time.time()
    time.sleep(args.seconds)
    c1, t1 = cpu_seconds(), time.time()
    home = showing("screens", "HomeScreen")
    ask({"cmd": "quit"})
    try:
        app.wait(timeout=20)
    except subprocess.TimeoutExpired:
        app.kill()
    print(json.dumps({"cpu": 100 * (c1 - c0) / (t1 - t0), "home": home}))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--app", default=os.path.join(ROOT, "build", "wobblepop"))
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--settle", type=float, default=3)
    ap.add_argument("--sizes", default="540x960,1080x1920")
    ap.add_argument("--renderers", default="software,opengl")
    ap.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--size", help=argparse.SUPPRESS)
    ap.add_argument("--renderer", help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.child:
        child(args)
        return
    env = dict(os.environ, WP_XVFB_SCREEN="1200x2000x24")
    for size in args.sizes.split(","):
        for renderer in args.renderers.split(","):
            out = subprocess.run([os.path.join(ROOT, "scripts", "soak-window"), sys.executable, os.path.abspath(__file__),
                                  "--child", "--app", os.path.abspath(args.app), "--size", size, "--renderer", renderer,
                                  "--seconds", str(args.seconds), "--settle", str(args.settle)],
                                 env=env, capture_output=True, text=True)
            line = out.stdout.strip().splitlines()[-1] if out.stdout.strip() else "{}"
            r = json.loads(line)
            print(f"{size:>10} {renderer:>9}  {r.get('cpu', float('nan')):6.1f} % of a core"
                  + ("" if r.get("home") else "  (not on the home screen!)"), flush=True)


if __name__ == "__main__":
    main()
