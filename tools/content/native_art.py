"""Native ad art of the house inventory (content/ads/inventory.json): one icon and one main
picture per creative, and the AdChoices mark every native ad carries.

Main pictures come in the two shapes networks deliver: 1200x628 (wide: the app's horizontal
layout) and 512x512 (exactly 512 high: the vertical layout). Each entry is (size, canvas, mvg),
like ui_art.icons().
"""

import ui_art
from draw import Mvg, OUTLINE, shade

WHITE = "#ffffff"
WIDE = (1200, 628)
SQUARE = (512, 512)


def _frog(m, cx, cy, s):
    m.ellipse(cx, cy + s * 0.12, s * 0.62, s * 0.42, "#66bb6a", width=s * 0.04)
    for dx in (-0.3, 0.3):
        m.circle(cx + s * dx, cy - s * 0.22, s * 0.18, "#66bb6a", width=s * 0.04)
        m.circle(cx + s * dx, cy - s * 0.22, s * 0.1, WHITE, stroke=None)
        m.circle(cx + s * dx + s * 0.02, cy - s * 0.21, s * 0.05, OUTLINE, stroke=None)
    m.path("M %f,%f Q %f,%f %f,%f" % (cx - s * 0.28, cy + s * 0.14, cx, cy + s * 0.34, cx + s * 0.28, cy + s * 0.14),
           stroke=OUTLINE, width=s * 0.04)
    m.circle(cx - s * 0.4, cy + s * 0.2, s * 0.06, "#ef9a9a", stroke=None, opacity=0.8)
    m.circle(cx + s * 0.4, cy + s * 0.2, s * 0.06, "#ef9a9a", stroke=None, opacity=0.8)


def _sock(m, cx, cy, s, color, stripe):
    pts = [(cx - s * 0.18, cy - s * 0.5), (cx + s * 0.16, cy - s * 0.5), (cx + s * 0.16, cy + s * 0.12),
           (cx + s * 0.46, cy + s * 0.22), (cx + s * 0.42, cy + s * 0.5), (cx - s * 0.12, cy + s * 0.44),
           (cx - s * 0.18, cy + s * 0.3)]
    m.poly(pts, color, width=s * 0.035)
    for k in range(3):
        y = cy - s * 0.38 + k * s * 0.16
        m.rect(cx - s * 0.17, y, cx + s * 0.15, y + s * 0.06, stripe)


def _cake(m, cx, cy, s):
    m.rrect(cx - s * 0.5, cy - s * 0.05, cx + s * 0.5, cy + s * 0.45, s * 0.06, "#ffcc80", width=s * 0.035)
    m.rrect(cx - s * 0.36, cy - s * 0.38, cx + s * 0.36, cy - s * 0.02, s * 0.06, "#f8bbd0", width=s * 0.035)
    m.path("M %f,%f Q %f,%f %f,%f Q %f,%f %f,%f" % (cx - s * 0.5, cy + s * 0.08, cx - s * 0.25, cy + s * 0.2, cx, cy + s * 0.08,
                                                     cx + s * 0.25, cy + s * 0.2, cx + s * 0.5, cy + s * 0.08),
           stroke=WHITE, width=s * 0.06)
    m.circle(cx, cy - s * 0.48, s * 0.1, "#e53935", width=s * 0.03)


def _cloud(m, cx, cy, s, opacity=1.0):
    for dx, dy, r in ((-0.3, 0.05, 0.22), (0, -0.08, 0.3), (0.3, 0.05, 0.22)):
        m.circle(cx + s * dx, cy + s * dy, s * r, WHITE, stroke=None, opacity=opacity)
    m.rrect(cx - s * 0.5, cy, cx + s * 0.5, cy + s * 0.25, s * 0.12, WHITE, stroke=None, opacity=opacity)


def _phone(m, cx, cy, s):
    m.rrect(cx - s * 0.28, cy - s * 0.5, cx + s * 0.28, cy + s * 0.5, s * 0.08, "#263238", stroke=WHITE, width=s * 0.03)
    m.rrect(cx - s * 0.23, cy - s * 0.42, cx + s * 0.23, cy + s * 0.36, s * 0.03, "#8fd3ff", stroke=None)
    m.circle(cx, cy + s * 0.04, s * 0.13, "#43a047", stroke=WHITE, width=s * 0.02)
    ui_art.glyph_handset(m, cx, cy + s * 0.04, s * 0.14)


def _tree(m, cx, cy, s):
    m.rrect(cx - s * 0.16, cy - s * 0.1, cx + s * 0.16, cy + s * 0.5, s * 0.06, "#8d6e63", width=s * 0.03)
    m.circle(cx, cy - s * 0.25, s * 0.36, "#7cb342", width=s * 0.03)
    for dx in (-0.12, 0.12):
        m.circle(cx + s * dx, cy + s * 0.08, s * 0.05, WHITE, stroke=None)
        m.circle(cx + s * dx, cy + s * 0.09, s * 0.025, OUTLINE, stroke=None)
    m.path("M %f,%f Q %f,%f %f,%f" % (cx - s * 0.08, cy + s * 0.22, cx, cy + s * 0.3, cx + s * 0.08, cy + s * 0.22),
           stroke=OUTLINE, width=s * 0.025)


# The creatives' looks: background, accent and what is drawn on them.
DESIGNS = {
    "wobblepop_calls": ("#2e7d32", "#ffd54f", "phone", WIDE),
    "puddle_jumpers": ("#1565c0", "#80deea", "frog", WIDE),
    "sock_drawer": ("#6a1b9a", "#f48fb1", "sock", SQUARE),
    "stompy_dance": ("#e65100", "#fff176", "tree", SQUARE),
    "cloud_baker": ("#ad1457", "#ffcc80", "cake", WIDE),
}


def _subject(m, kind, cx, cy, s, accent):
    if kind == "phone":
        _phone(m, cx, cy, s)
    elif kind == "frog":
        _frog(m, cx, cy, s)
    elif kind == "sock":
        _sock(m, cx - s * 0.2, cy, s * 0.9, WHITE, accent)
        _sock(m, cx + s * 0.25, cy + s * 0.05, s * 0.8, accent, WHITE)
    elif kind == "tree":
        _tree(m, cx, cy, s)
    elif kind == "cake":
        _cake(m, cx, cy, s)


def _icon(bg, accent, kind):
    s = 192
    m = Mvg()
    m.rrect(4, 4, s - 4, s - 4, 44, bg, stroke=shade(bg, -0.35), width=6)
    m.rrect(16, 12, s - 16, 70, 30, WHITE, stroke=None, opacity=0.16)
    _subject(m, kind, s / 2, s / 2 + 4, s * 0.62, accent)
    return m


def _main(bg, accent, kind, size, seed):
    w, h = size
    m = Mvg()
    m.rect(0, 0, w, h, bg)
    m.rect(0, h * 0.7, w, h, shade(bg, -0.25))
    # A few bubbles and sparkles in fixed places (seeded by the creative), then the subject.
    for k in range(7):
        x = (seed * 131 + k * 173) % w
        y = (seed * 71 + k * 97) % int(h * 0.65)
        m.circle(x, y, 14 + (k * 7) % 26, WHITE, stroke=None, opacity=0.12)
    if kind == "cake":
        _cloud(m, w * 0.2, h * 0.28, h * 0.3, 0.8)
        _cloud(m, w * 0.82, h * 0.22, h * 0.24, 0.7)
    if kind == "frog":
        for x in (0.18, 0.5, 0.82):
            m.ellipse(w * x, h * 0.82, h * 0.22, h * 0.07, "#43a047", stroke=shade("#43a047", -0.3), width=4)
        for k in range(12):
            x = (k * 97 + 40) % w
            y = (k * 53 + 20) % int(h * 0.6)
            m.line(x, y, x - 8, y + 26, stroke="#bbdefb", width=5)
    s = h * 0.62
    _subject(m, kind, w / 2, h * 0.47, s, accent)
    m.star(w * 0.12, h * 0.16, h * 0.06, h * 0.025, accent, stroke=None, points=4)
    m.star(w * 0.88, h * 0.7, h * 0.05, h * 0.02, accent, stroke=None, points=4)
    return m


def pictures():
    """name -> (size, canvas, mvg)."""
    out = {}
    m = Mvg()
    # The AdChoices mark: an "i" in a rounded blue triangle-ish tab, our own drawing.
    m.rrect(2, 2, 62, 62, 14, WHITE, stroke="#90a4ae", width=3)
    m.poly([(14, 12), (50, 32), (14, 52)], "#29b6f6", stroke=None)
    m.circle(24, 24, 4, WHITE, stroke=None)
    m.rect(21, 30, 27, 44, WHITE)
    out["native_adchoices.png"] = ((64, 64), "none", m)
    for seed, (cid, (bg, accent, kind, size)) in enumerate(sorted(DESIGNS.items())):
        out["native_icon_%s.png" % cid] = ((192, 192), "none", _icon(bg, accent, kind))
        out["native_main_%s.png" % cid] = (size, bg, _main(bg, accent, kind, size, seed + 3))
    return out
