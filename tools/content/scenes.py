"""Backdrops of the callers' homes, drawn on a 360x640 portrait canvas and scaled as needed."""

import math
import random

from draw import Mvg

BASE_W, BASE_H = 360, 640

# theme -> (sky top, sky bottom)
SKIES = {
    "forest": ("#8fd3ff", "#e6f7ff"),
    "grove": ("#ffb36b", "#ffe3b8"),
    "beach": ("#5cc8ff", "#c9f1ff"),
    "cellar": ("#6b4a3a", "#a7765a"),
    "desert": ("#ffcf7d", "#fff0c9"),
    "meadow": ("#9fe0ff", "#effbff"),
    "night": ("#0f1b4a", "#3b3f8f"),
    "candy": ("#ff9ed2", "#ffe3f3"),
    "swamp": ("#6fb5a0", "#cfe9d9"),
    "sky": ("#7ab8ff", "#e3f0ff"),
}


def _tree(m, x, ground, h, trunk="#8b5a2b", leaves="#3f9b4a"):
    m.rrect(x - 10, ground - h, x + 10, ground + 4, 6, trunk, width=4)
    for (dx, dy, r) in ((0, -h - 30, 42), (-30, -h, 32), (30, -h, 32)):
        m.circle(x + dx, ground + dy, r, leaves, width=4)


def _cloud(m, x, y, s, color="#ffffff"):
    for (dx, dy, r) in ((0, 0, 26), (-28, 8, 20), (28, 8, 20)):
        m.circle(x + dx * s, y + dy * s, r * s, color, stroke=None, opacity=0.95)


def scene_mvg(theme, seed=1):
    """MVG of the decorations (the sky is a gradient canvas under it)."""
    rnd = random.Random(seed)
    m = Mvg()
    g = 470  # horizon / ground line
    if theme == "forest":
        _cloud(m, 80, 90, 1.0)
        _cloud(m, 270, 150, 0.8)
        m.path("M 0,%d Q 90,%d 180,%d T 360,%d L 360,640 L 0,640 Z" % (g - 40, g - 110, g - 50, g - 70),
               fill="#8fcf73", stroke=None)
        for x, h in ((40, 150), (320, 170), (110, 110), (260, 120)):
            _tree(m, x, g - 20, h)
        m.rect(0, g, 360, 640, "#6cbf4f")
        for _ in range(40):
            x, y = rnd.uniform(0, 360), rnd.uniform(g + 10, 630)
            m.line(x, y, x + 3, y - 10, stroke="#4e9a3c", width=3)
    elif theme == "grove":
        m.circle(280, 140, 46, "#fff1a8", stroke=None)
        for x, h in ((30, 260), (330, 280)):
            m.rrect(x - 30, g - h, x + 30, g + 10, 14, "#5b3a22", stroke=None)
            m.circle(x, g - h, 80, "#3d6b2f", stroke=None)
        m.rect(0, g, 360, 640, "#8a5a3a")
        for k in range(6):
            y = g + 20 + k * 28
            m.path("M 0,%d Q 120,%d 200,%d T 360,%d" % (y, y - 14, y + 6, y - 4), stroke="#6b4127", width=5)
        for x in (70, 300):
            m.rrect(x - 6, g - 10, x + 6, g + 18, 4, "#f3ead9", width=3)
            m.ellipse(x, g - 10, 20, 12, "#e0463a", width=3)
    elif theme == "beach":
        m.circle(290, 100, 40, "#ffe066", stroke=None)
        _cloud(m, 90, 120, 0.9)
        m.rect(0, 330, 360, g + 20, "#1f9fe0")
        for k in range(5):
            y = 350 + k * 26
            m.path("M 0,%d Q 45,%d 90,%d T 180,%d T 270,%d T 360,%d" % (y, y - 8, y, y, y, y),
                   stroke="#8fdcff", width=3)
        m.path("M 0,%d Q 180,%d 360,%d L 360,640 L 0,640 Z" % (g, g - 30, g + 10), fill="#ffe2a0", stroke=None)
        m.path("M 40,%d Q 60,300 30,200" % g, stroke="#8b5a2b", width=12)
        for a in (-60, -20, 20, 60, 100):
            m.ellipse(30 + 40 * math.cos(math.radians(a - 90)), 200 + 20 * math.sin(math.radians(a - 90)),
                      44, 12, "#3aa655", rot=a - 90, stroke=None)
        for _ in range(12):
            m.circle(rnd.uniform(0, 360), rnd.uniform(g + 20, 630), rnd.uniform(2, 4), "#f5c97a", stroke=None)
    elif theme == "cellar":
        for row in range(12):
            y = row * 40
            off = 0 if row % 2 else 30
            for col in range(-1, 7):
                x = col * 60 + off
                m.rect(x + 2, y + 2, x + 58, y + 38, "#8a5a44" if (row + col) % 3 else "#7a4d3a")
        m.rect(0, g, 360, 640, "#b07a4f")
        for k in range(5):
            m.line(0, g + 30 * k, 360, g + 30 * k, stroke="#8a5a3a", width=3)
        m.rrect(230, 200, 340, 214, 4, "#6b4127", stroke=None)
        m.poly([(250, 200), (300, 200), (300, 160)], "#ffc93c", width=3)
        m.circle(80, 60, 30, "#fff3b0", stroke=None, opacity=0.9)
        m.circle(80, 60, 60, "#fff3b0", stroke=None, opacity=0.25)
    elif theme == "desert":
        m.circle(90, 110, 50, "#fff6a8", stroke=None)
        m.poly([(200, g), (230, 330), (330, 330), (360, g)], "#d98b4a", stroke=None)
        m.path("M 0,%d Q 100,%d 200,%d T 360,%d L 360,640 L 0,640 Z" % (g, g - 40, g + 10, g - 20),
               fill="#f3c27a", stroke=None)
        for x in (40, 320):
            m.rrect(x - 10, g - 90, x + 10, g, 10, "#5bb85d", width=3)
            m.rrect(x - 30, g - 70, x - 18, g - 40, 6, "#5bb85d", width=3)
        m.rect(0, g + 40, 360, 640, "#e8b469")
    elif theme == "meadow":
        _cloud(m, 270, 90, 1.0)
        m.path("M 0,%d Q 120,%d 240,%d T 360,%d L 360,640 L 0,640 Z" % (g - 60, g - 120, g - 40, g - 60),
               fill="#a3dd7a", stroke=None)
        m.rect(0, g, 360, 640, "#79c95a")
        for x in range(10, 360, 40):
            m.rect(x, g - 50, x + 8, g + 10, "#f2e2c4", "#b39a74", 2)
        m.rect(0, g - 40, 360, g - 32, "#f2e2c4", "#b39a74", 2)
        for _ in range(26):
            x, y = rnd.uniform(0, 360), rnd.uniform(g + 10, 630)
            m.circle(x, y, 5, rnd.choice(["#ffffff", "#ffd23f", "#ff7ab8"]), stroke=None)
    elif theme == "night":
        for _ in range(50):
            m.circle(rnd.uniform(0, 360), rnd.uniform(0, 400), rnd.uniform(0.8, 2.2), "#ffffff", stroke=None)
        m.circle(270, 110, 40, "#fff7cf", stroke=None)
        m.circle(288, 100, 36, "#0f1b4a", stroke=None, opacity=0.0)
        m.path("M 0,%d Q 180,%d 360,%d L 360,640 L 0,640 Z" % (g - 20, g - 70, g - 10), fill="#1e2a5a", stroke=None)
        m.path("M 0,420 Q 120,400 250,430", stroke="#3b2a1e", width=16)
    elif theme == "candy":
        for _ in range(30):
            m.circle(rnd.uniform(0, 360), rnd.uniform(0, g), rnd.uniform(3, 8),
                     rnd.choice(["#ffffff", "#fff176", "#b388ff", "#80deea"]), stroke=None, opacity=0.8)
        for x, c in ((50, "#ff5c8a"), (310, "#7c4dff")):
            m.line(x, g, x, g - 130, stroke="#ffffff", width=8)
            m.circle(x, g - 150, 32, c, width=4)
            m.path("M %d,%d Q %d,%d %d,%d" % (x - 20, g - 150, x, g - 175, x + 20, g - 150), stroke="#ffffff", width=5)
        m.rect(0, g, 360, 640, "#ffc1dd")
        for k in range(9):
            m.rect(k * 40, g, k * 40 + 20, 640, "#ffd9ea", opacity=0.8)
    elif theme == "swamp":
        m.rect(0, g - 30, 360, 640, "#3f7f6a")
        for (x, y, r) in ((60, 540, 30), (300, 590, 36), (200, 520, 22)):
            m.ellipse(x, y, r, r * 0.4, "#6cbf4f", width=3)
        for x in (20, 340):
            m.line(x, g - 30, x - 6, g - 200, stroke="#4e7d3a", width=6)
            m.ellipse(x - 6, g - 200, 8, 24, "#7a5230", stroke=None)
    elif theme == "sky":
        for (x, y, s) in ((70, 120, 1.2), (280, 200, 1.0), (150, 360, 1.4), (300, 500, 1.1), (60, 560, 0.9)):
            _cloud(m, x, y, s)
    return m


def scene_cmd_parts(theme, size, seed=1, dim=0.0, blur=0.0):
    """(background canvas, mvg, post options) for a backdrop of the given size."""
    w, h = size
    top, bottom = SKIES[theme]
    m = Mvg()
    m.push(scale=(w / BASE_W, h / BASE_H))
    m.extend(scene_mvg(theme, seed))
    m.pop()
    post = []
    if blur:
        post += ["-blur", "0x%g" % blur]
    if dim:
        post += ["-fill", "#0b0b1e", "-colorize", "%d%%" % int(dim * 100)]
    return "gradient:%s-%s" % (top, bottom), m, post

