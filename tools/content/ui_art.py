"""Interface art: icons and buttons (transparent PNGs), home tiles, logo, backgrounds, flags.

Each entry is a recipe (size, canvas, MVG, extra options) turned into one `convert` call.
"""

import math

from draw import Mvg, OUTLINE, FONT_BOLD, shade

WHITE = "#ffffff"
DARK = "#2b2140"


def _slash(m, s=128, color="#e53935"):
    m.line(s * 0.2, s * 0.2, s * 0.8, s * 0.8, stroke=WHITE, width=s * 0.16)
    m.line(s * 0.2, s * 0.2, s * 0.8, s * 0.8, stroke=color, width=s * 0.09)


def _round_button(m, color, s=128):
    m.circle(s / 2, s / 2 + 3, s * 0.46, shade(color, -0.45), stroke=None, opacity=0.5)
    m.circle(s / 2, s / 2, s * 0.46, color, stroke=shade(color, -0.35), width=4)
    m.ellipse(s / 2, s * 0.34, s * 0.3, s * 0.14, WHITE, stroke=None, opacity=0.25)


def glyph_handset(m, cx, cy, size, color=WHITE, rot=0):
    m.push(translate=(cx, cy), rotate=rot, scale=size / 100.0)
    m.path("M -30,-34 Q -40,10 -4,34 Q 20,48 34,30", stroke=color, width=20)
    m.ellipse(-26, -34, 14, 10, color, stroke=None, rot=-60)
    m.ellipse(32, 30, 14, 10, color, stroke=None, rot=-30)
    m.pop()


def glyph_gear(m, cx, cy, r, color=WHITE, hole="#00000000"):
    m.push(translate=(cx, cy))
    for k in range(8):
        m.push(rotate=k * 45)
        m.rrect(-r * 0.2, -r * 1.02, r * 0.2, -r * 0.55, 5, color, stroke=None)
        m.pop()
    m.pop()
    m.circle(cx, cy, r * 0.72, color, stroke=None)
    m.circle(cx, cy, r * 0.3, DARK, stroke=None)


def glyph_camera(m, cx, cy, w, color=WHITE):
    h = w * 0.62
    m.rrect(cx - w / 2, cy - h / 2, cx + w * 0.18, cy + h / 2, w * 0.12, color, stroke=None)
    m.poly([(cx + w * 0.22, cy), (cx + w / 2, cy - h * 0.42), (cx + w / 2, cy + h * 0.42)], color, stroke=None)


def glyph_mic(m, cx, cy, h, color=WHITE):
    m.rrect(cx - h * 0.17, cy - h / 2, cx + h * 0.17, cy + h * 0.12, h * 0.17, color, stroke=None)
    m.path("M %f,%f Q %f,%f %f,%f" % (cx - h * 0.32, cy - h * 0.05, cx, cy + h * 0.55, cx + h * 0.32, cy - h * 0.05),
           stroke=color, width=h * 0.09)
    m.line(cx, cy + h * 0.26, cx, cy + h * 0.45, stroke=color, width=h * 0.09)
    m.line(cx - h * 0.18, cy + h * 0.47, cx + h * 0.18, cy + h * 0.47, stroke=color, width=h * 0.09)


def glyph_speaker(m, cx, cy, h, color=WHITE, waves=True):
    m.poly([(cx - h * 0.45, cy - h * 0.16), (cx - h * 0.22, cy - h * 0.16), (cx + h * 0.05, cy - h * 0.42),
            (cx + h * 0.05, cy + h * 0.42), (cx - h * 0.22, cy + h * 0.16), (cx - h * 0.45, cy + h * 0.16)],
           color, stroke=None)
    if waves:
        for k, r in enumerate((0.22, 0.38)):
            m.path("M %f,%f Q %f,%f %f,%f" % (cx + h * 0.15, cy - h * r, cx + h * (0.15 + r * 1.1), cy,
                                              cx + h * 0.15, cy + h * r), stroke=color, width=h * 0.08)


def glyph_note(m, cx, cy, h, color=WHITE):
    m.ellipse(cx - h * 0.25, cy + h * 0.3, h * 0.16, h * 0.12, color, stroke=None, rot=-20)
    m.ellipse(cx + h * 0.25, cy + h * 0.2, h * 0.16, h * 0.12, color, stroke=None, rot=-20)
    m.line(cx - h * 0.11, cy + h * 0.28, cx - h * 0.11, cy - h * 0.35, stroke=color, width=h * 0.07)
    m.line(cx + h * 0.39, cy + h * 0.18, cx + h * 0.39, cy - h * 0.45, stroke=color, width=h * 0.07)
    m.poly([(cx - h * 0.14, cy - h * 0.38), (cx + h * 0.42, cy - h * 0.48), (cx + h * 0.42, cy - h * 0.32),
            (cx - h * 0.14, cy - h * 0.22)], color, stroke=None)


def glyph_phone_body(m, cx, cy, h, color=WHITE):
    m.rrect(cx - h * 0.26, cy - h * 0.45, cx + h * 0.26, cy + h * 0.45, h * 0.08, color, stroke=None)
    m.rrect(cx - h * 0.2, cy - h * 0.36, cx + h * 0.2, cy + h * 0.32, h * 0.03, DARK, stroke=None)
    m.circle(cx, cy + h * 0.39, h * 0.03, DARK, stroke=None)


def glyph_bubbles(m, cx, cy, s, c1=WHITE, c2="#ffe066"):
    m.rrect(cx - s * 0.48, cy - s * 0.4, cx + s * 0.2, cy + s * 0.05, s * 0.14, c1, stroke=None)
    m.poly([(cx - s * 0.34, cy), (cx - s * 0.36, cy + s * 0.2), (cx - s * 0.16, cy)], c1, stroke=None)
    m.rrect(cx - s * 0.1, cy - s * 0.08, cx + s * 0.48, cy + s * 0.34, s * 0.13, c2, stroke=None)
    m.poly([(cx + s * 0.3, cy + s * 0.3), (cx + s * 0.36, cy + s * 0.48), (cx + s * 0.16, cy + s * 0.3)], c2,
           stroke=None)
    for k in range(3):
        m.circle(cx + s * (0.05 + k * 0.14), cy + s * 0.13, s * 0.04, DARK, stroke=None)


def glyph_play(m, cx, cy, s, color=WHITE):
    m.poly([(cx - s * 0.3, cy - s * 0.4), (cx + s * 0.42, cy), (cx - s * 0.3, cy + s * 0.4)], color, stroke=None)


def glyph_star(m, cx, cy, r, color):
    m.star(cx, cy, r, r * 0.45, color, stroke=shade(color, -0.4), width=r * 0.08)


def icons():
    """name -> (size, canvas, mvg)."""
    out = {}

    def icon(name, size=128):
        m = Mvg()
        out[name] = ((size, size), "none", m)
        return m

    m = icon("btn_back.png")
    _round_button(m, "#7e57c2")
    m.poly([(36, 64), (66, 36), (66, 52), (94, 52), (94, 76), (66, 76), (66, 92)], WHITE, stroke=None)
    m = icon("btn_settings.png")
    _round_button(m, "#7e57c2")
    glyph_gear(m, 64, 64, 34)
    m = icon("btn_close.png")
    _round_button(m, "#ef5350")
    m.line(44, 44, 84, 84, stroke=WHITE, width=14)
    m.line(84, 44, 44, 84, stroke=WHITE, width=14)
    m = icon("icon_lock.png")
    m.path("M 42,62 L 42,44 Q 42,20 64,20 Q 86,20 86,44 L 86,62", stroke=OUTLINE, width=20)
    m.path("M 42,62 L 42,44 Q 42,20 64,20 Q 86,20 86,44 L 86,62", stroke="#b0bec5", width=11)
    m.rrect(26, 58, 102, 116, 14, "#ffc107", width=6)
    m.circle(64, 82, 9, OUTLINE, stroke=None)
    m.rect(60, 84, 68, 102, OUTLINE)
    m = icon("icon_ad.png")
    m.rrect(8, 30, 120, 98, 20, "#ffca28", width=6)
    m.label(-14, 0, "AD", 40, OUTLINE)
    m.poly([(82, 48), (106, 64), (82, 80)], OUTLINE, stroke=None)
    m = icon("btn_play.png")
    _round_button(m, "#ffb300")
    glyph_play(m, 68, 64, 60)
    m = icon("btn_pause.png")
    _round_button(m, "#ffb300")
    m.rrect(42, 38, 58, 90, 5, WHITE, stroke=None)
    m.rrect(70, 38, 86, 90, 5, WHITE, stroke=None)
    m = icon("btn_next.png")
    _round_button(m, "#7e57c2")
    m.poly([(40, 40), (78, 64), (40, 88)], WHITE, stroke=None)
    m.rrect(80, 40, 92, 88, 4, WHITE, stroke=None)
    m = icon("btn_prev.png")
    _round_button(m, "#7e57c2")
    m.poly([(88, 40), (50, 64), (88, 88)], WHITE, stroke=None)
    m.rrect(36, 40, 48, 88, 4, WHITE, stroke=None)
    for on in (True, False):
        suffix = "on" if on else "off"
        color = "#43a047" if on else "#9e9e9e"
        m = icon("icon_sound_%s.png" % suffix)
        _round_button(m, color)
        glyph_speaker(m, 60, 64, 72, waves=on)
        if not on:
            _slash(m)
        m = icon("icon_music_%s.png" % suffix)
        _round_button(m, color)
        glyph_note(m, 62, 64, 70)
        if not on:
            _slash(m)
        m = icon("icon_vibrate_%s.png" % suffix)
        _round_button(m, color)
        glyph_phone_body(m, 64, 64, 66)
        if on:
            for side in (-1, 1):
                x = 64 + side * 34
                m.polyline([(x, 44), (x + side * 6, 52), (x, 60), (x + side * 6, 68), (x, 76), (x + side * 6, 84)],
                           stroke=WHITE, width=5)
        else:
            _slash(m)
    m = icon("btn_call_accept.png", 160)
    _round_button(m, "#43a047", 160)
    glyph_handset(m, 80, 80, 82)
    m = icon("btn_call_decline.png", 160)
    _round_button(m, "#e53935", 160)
    glyph_handset(m, 80, 84, 82, rot=135)
    m = icon("btn_hang_up.png", 160)
    _round_button(m, "#e53935", 160)
    glyph_handset(m, 80, 84, 82, rot=135)
    for on in (True, False):
        suffix = "on" if on else "off"
        m = icon("icon_cam_%s.png" % suffix)
        _round_button(m, "#546e7a" if on else "#37474f")
        glyph_camera(m, 64, 64, 64)
        if not on:
            _slash(m)
        m = icon("icon_mic_%s.png" % suffix)
        _round_button(m, "#546e7a" if on else "#37474f")
        glyph_mic(m, 64, 62, 62)
        if not on:
            _slash(m)
    m = icon("btn_rotate_cam.png")
    _round_button(m, "#546e7a")
    glyph_camera(m, 62, 64, 44)
    m.path("M 30,52 Q 40,22 72,24 Q 96,26 104,46", stroke=WHITE, width=7)
    m.poly([(96, 36), (110, 52), (92, 54)], WHITE, stroke=None)
    m.path("M 98,78 Q 88,106 56,104 Q 32,102 24,82", stroke=WHITE, width=7)
    m.poly([(32, 92), (18, 76), (36, 74)], WHITE, stroke=None)
    m = icon("btn_send.png")
    _round_button(m, "#1e88e5")
    m.poly([(30, 62), (100, 32), (76, 100), (62, 72)], WHITE, stroke=None)
    m.line(62, 72, 100, 32, stroke="#1e88e5", width=5)
    m = icon("btn_more.png")
    _round_button(m, "#ffb300")
    for k in range(3):
        m.circle(38 + 26 * k, 64, 9, WHITE, stroke=None)
    m = icon("btn_video_call.png")
    _round_button(m, "#43a047")
    glyph_camera(m, 64, 64, 60)
    m = icon("btn_video_call_ad.png")
    _round_button(m, "#43a047")
    glyph_camera(m, 60, 66, 56)
    m.rrect(66, 10, 124, 44, 10, "#ffca28", width=4)
    m.label(31, -37, "AD", 20, OUTLINE)
    m = icon("btn_record.png", 160)
    m.circle(80, 80, 70, "#ffffff", stroke="#00000055", width=6)
    m.circle(80, 80, 50, "#e53935", stroke=None)
    m = icon("btn_record_stop.png", 160)
    m.circle(80, 80, 70, "#ffffff", stroke="#00000055", width=6)
    m.rrect(56, 56, 104, 104, 10, "#e53935", stroke=None)
    m = icon("btn_album.png")
    _round_button(m, "#00897b")
    m.rrect(30, 36, 98, 92, 8, WHITE, stroke=None)
    m.poly([(36, 86), (56, 58), (70, 74), (80, 64), (92, 86)], "#00897b", stroke=None)
    m.circle(82, 48, 7, "#ffca28", stroke=None)
    m = icon("btn_save.png")
    _round_button(m, "#00897b")
    m.poly([(52, 30), (76, 30), (76, 60), (92, 60), (64, 88), (36, 60), (52, 60)], WHITE, stroke=None)
    m.rrect(30, 92, 98, 102, 4, WHITE, stroke=None)
    m = icon("btn_dance.png")
    _round_button(m, "#ec407a")
    glyph_note(m, 60, 66, 60)
    for k in range(3):
        a = math.radians(-60 + k * 30)
        m.line(64 + 44 * math.cos(a), 64 + 44 * math.sin(a), 64 + 56 * math.cos(a), 64 + 56 * math.sin(a),
               stroke=WHITE, width=5)
    m = icon("btn_attack.png")
    _round_button(m, "#ff7043")
    m.star(64, 64, 46, 26, "#ffeb3b", stroke=OUTLINE, width=4, points=8, rot=-90)
    m.label(0, 2, "!", 44, OUTLINE)
    m = icon("btn_characters.png")
    _round_button(m, "#7e57c2")
    for (x, y, r, c) in ((40, 70, 18, "#ffcf5c"), (88, 70, 18, "#9ed36a"), (64, 56, 22, "#7fd6ff")):
        m.circle(x, y, r, c, width=4)
    m.rrect(28, 84, 100, 100, 8, WHITE, stroke=None)
    m = icon("icon_check.png", 96)
    m.circle(48, 48, 44, "#43a047", stroke=WHITE, width=5)
    m.polyline([(26, 50), (42, 66), (72, 34)], stroke=WHITE, width=10)
    m = icon("icon_wifi_off.png", 160)
    for r in (74, 50, 26):
        m.arc(80, 116, r, 225, 315, stroke="#90a4ae", width=12)
    m.circle(80, 108, 10, "#90a4ae", stroke=None)
    _slash(m, 160)
    m = icon("dot_online.png", 32)
    m.circle(16, 16, 12, "#4caf50", stroke=WHITE, width=4)
    m = icon("badge_unread.png", 40)
    m.circle(20, 20, 16, "#f44336", stroke=WHITE, width=4)
    m = icon("intro_dot.png", 28)
    m.circle(14, 14, 11, WHITE, stroke=None)
    for name, c in (("star_gold.png", "#ffc107"), ("star_silver.png", "#cfd8dc")):
        m = icon(name, 96)
        glyph_star(m, 48, 50, 44, c)
    m = icon("joystick_base.png", 256)
    m.circle(128, 128, 120, "#ffffff", stroke="#ffffff", width=6, opacity=0.22)
    for a in (0, 90, 180, 270):
        m.push(translate=(128, 128), rotate=a)
        m.poly([(-14, -96), (14, -96), (0, -114)], "#ffffff", stroke=None, opacity=0.7)
        m.pop()
    m = icon("joystick_knob.png", 120)
    m.circle(60, 60, 54, "#ffffff", stroke="#7e57c2", width=8, opacity=0.9)
    m = icon("hand_pointer.png", 128)
    m.push(translate=(64, 64), rotate=-20)
    m.rrect(-10, -56, 10, 4, 10, "#ffe0bd", width=5)
    m.rrect(-30, -12, 30, 48, 18, "#ffe0bd", width=5)
    m.ellipse(-30, 8, 10, 18, "#ffe0bd", width=5, rot=-30)
    m.pop()
    m = icon("icon_typing.png", 96)
    m.rrect(4, 24, 92, 72, 24, "#eceff1", stroke=None)
    for k in range(3):
        m.circle(26 + 22 * k, 48, 7, "#90a4ae", stroke=None)
    # notification icons: a white silhouette (small) and a colourful one (large)
    m = icon("noti_small.png", 96)
    glyph_bubbles(m, 48, 48, 84, WHITE, WHITE)
    m = icon("camera_placeholder.png", 240)
    m.rrect(0, 0, 240, 240, 28, "#455a64", stroke=None)
    m.circle(120, 96, 42, "#90a4ae", stroke=None)
    m.ellipse(120, 220, 80, 64, "#90a4ae", stroke=None)
    m.rrect(0, 0, 240, 240, 28, None, stroke="#263238", width=6)
    # The camera-permission popup's picture: a friendly camera on a lilac tile, waiting for a yes.
    m = icon("permission_camera.png", 240)
    m.rrect(12, 20, 228, 234, 46, shade("#7e57c2", -0.45), stroke=None, opacity=0.45)
    m.rrect(12, 10, 228, 224, 46, "#9575cd", stroke=shade("#7e57c2", -0.35), width=6)
    m.ellipse(120, 52, 84, 24, WHITE, stroke=None, opacity=0.22)
    m.rrect(84, 58, 140, 86, 10, WHITE, stroke=None)
    m.rrect(38, 76, 202, 186, 24, WHITE, stroke=None)
    m.circle(120, 131, 42, "#5e35b1", stroke=None)
    m.circle(120, 131, 27, "#b39ddb", stroke=None)
    m.circle(109, 120, 9, WHITE, stroke=None)
    m.circle(178, 98, 9, "#ffca28", stroke=None)
    m.rrect(52, 92, 76, 104, 5, "#d1c4e9", stroke=None)
    return out


TILES = {
    # name -> (colour, glyph)
    "home_btn_call.png": ("#43a047", "call"),
    "home_btn_chat.png": ("#1e88e5", "chat"),
    "home_btn_feed.png": ("#ec407a", "feed"),
    "home_btn_ar.png": ("#7e57c2", "ar"),
    "home_btn_soundboard.png": ("#fb8c00", "sound"),
}


def tiles():
    out = {}
    for name, (color, glyph) in TILES.items():
        m = Mvg()
        m.rrect(12, 20, 308, 316, 56, shade(color, -0.45), stroke=None, opacity=0.45)
        m.rrect(8, 8, 312, 300, 56, color, stroke=shade(color, -0.4), width=8)
        m.rrect(30, 22, 290, 120, 44, WHITE, stroke=None, opacity=0.18)
        cx, cy = 160, 150
        if glyph == "call":
            glyph_handset(m, cx, cy, 170)
        elif glyph == "chat":
            glyph_bubbles(m, cx, cy, 200)
        elif glyph == "feed":
            m.rrect(cx - 70, cy - 95, cx + 70, cy + 95, 22, WHITE, stroke=None)
            m.rrect(cx - 56, cy - 78, cx + 56, cy + 78, 12, shade(color, -0.2), stroke=None)
            glyph_play(m, cx + 6, cy, 70)
        elif glyph == "ar":
            glyph_camera(m, cx - 10, cy + 10, 150)
            m.star(cx + 78, cy - 70, 30, 12, "#ffeb3b", stroke=None, points=4)
            m.star(cx - 86, cy - 62, 18, 7, "#ffeb3b", stroke=None, points=4)
        elif glyph == "sound":
            glyph_note(m, cx, cy, 160)
        out[name] = ((320, 320), "none", m)
    return out


def flags():
    out = {}
    m = Mvg()
    w, h = 180, 120
    m.rect(0, 0, w, h, "#012169")
    m.line(0, 0, w, h, stroke=WHITE, width=24)
    m.line(w, 0, 0, h, stroke=WHITE, width=24)
    m.line(0, 0, w, h, stroke="#c8102e", width=8)
    m.line(w, 0, 0, h, stroke="#c8102e", width=8)
    m.rect(w / 2 - 20, 0, w / 2 + 20, h, WHITE)
    m.rect(0, h / 2 - 20, w, h / 2 + 20, WHITE)
    m.rect(w / 2 - 12, 0, w / 2 + 12, h, "#c8102e")
    m.rect(0, h / 2 - 12, w, h / 2 + 12, "#c8102e")
    out["flag_english.png"] = ((w, h), "none", m)
    m = Mvg()
    m.rect(0, 0, w, h, "#da251d")
    m.star(w / 2, h / 2 + 3, 40, 16, "#ffcd00", stroke=None)
    out["flag_vietnamese.png"] = ((w, h), "none", m)
    return out


def bubbles_mvg(w, h, seed, colors=("#ffffff",), n=26):
    import random
    rnd = random.Random(seed)
    m = Mvg()
    for _ in range(n):
        r = rnd.uniform(8, 40)
        m.circle(rnd.uniform(0, w), rnd.uniform(0, h), r, rnd.choice(colors), stroke=None, opacity=rnd.uniform(0.12, 0.3))
    return m


LOGO_LETTERS = [("W", "#ff5252", -8), ("o", "#ffb300", 6), ("b", "#66bb6a", -5), ("b", "#29b6f6", 7),
                ("l", "#ab47bc", -6), ("e", "#ff7043", 5), ("p", "#ffca28", -7), ("o", "#26c6da", 6),
                ("p", "#ec407a", -4)]


def logo_cmd(out):
    """The wordmark: every letter on its own, tilted and coloured, with a soft drop shadow."""
    cmd = ["convert", "-background", "none"]
    for i, (ch, color, rot) in enumerate(LOGO_LETTERS):
        cmd += ["(", "-font", FONT_BOLD, "-pointsize", "150", "-fill", color, "-stroke", OUTLINE,
                "-strokewidth", "7", "label:" + ch, "-rotate", str(rot), "-gravity", "center",
                "-extent", "%dx240" % (72 if ch in "l" else 112 if ch != "W" else 168), ")"]
    cmd += ["-gravity", "center", "+append",
            "(", "+clone", "-background", "#2a1b12", "-shadow", "50x5+5+8", ")", "+swap",
            "-background", "none", "-layers", "merge", "+repage", "-resize", "900x"]
    from draw import PNG_OPTS
    return cmd + PNG_OPTS + [out]
