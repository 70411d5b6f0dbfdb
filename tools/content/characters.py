"""The cast, drawn as layered cartoon figures on a 400x520 design canvas.

Each design draws its body for a pose ("a" resting, "b" the action: peck, stomp, step...), and
tells where its eyes and mouth sit, so that one face renderer can blink and lip-sync every
character the same way.
"""

import math

from draw import Mvg, OUTLINE, shade

W, H = 400, 520
POSES = ("a", "b")
EYES = ("open", "closed")
MOUTHS = (0, 1, 2)  # closed, half open, wide open


class Face:
    def __init__(self, eyes, eye_r, mouth, mouth_w, mouth_style="smile", lid="#cccccc",
                 iris="#3b2314", beak=None, brow=None, eye_gap_y=1.15):
        self.eyes = eyes              # [(x, y)], centres of the eyes
        self.eye_r = eye_r
        self.mouth = mouth            # (x, y) of the mouth centre
        self.mouth_w = mouth_w
        self.mouth_style = mouth_style
        self.lid = lid
        self.iris = iris
        self.beak = beak              # for "beak": (length, colour, angle in degrees)
        self.brow = brow              # brow colour or None
        self.eye_gap_y = eye_gap_y


class Design:
    slug = ""
    name = ""
    badge = "#ffd54a"  # avatar badge colour

    def body(self, m, pose):
        raise NotImplementedError

    def face(self, pose):
        raise NotImplementedError

    def front(self, m, pose):
        pass


def draw_eyes(m, f, state):
    r = f.eye_r
    for x, y in f.eyes:
        ry = r * f.eye_gap_y
        if state == "open":
            m.ellipse(x, y, r, ry, "#ffffff", width=5)
            # both eyes look at the viewer, as in a video call
            m.circle(x, y + r * 0.12, r * 0.58, f.iris, stroke=None)
            m.circle(x, y + r * 0.14, r * 0.33, "#111111", stroke=None)
            m.circle(x - r * 0.22, y - r * 0.12, r * 0.17, "#ffffff", stroke=None)
        else:
            m.ellipse(x, y, r, ry, f.lid, width=5)
            m.path("M %f,%f Q %f,%f %f,%f" % (x - r * 0.85, y + r * 0.05, x, y + r * 0.6,
                                              x + r * 0.85, y + r * 0.05), width=5)
        if f.brow:
            m.path("M %f,%f Q %f,%f %f,%f" % (x - r * 0.9, y - ry - 10, x, y - ry - 22,
                                              x + r * 0.9, y - ry - 8), stroke=f.brow, width=9)


def _beak(m, f, state):
    x, y = f.mouth
    length, color, angle = f.beak
    gap = {0: 0, 1: 10, 2: 22}[state]
    m.push(translate=(x, y), rotate=angle)
    if gap:
        m.poly([(0, -gap / 2 - 2), (0, gap / 2 + 2), (length * 0.75, gap * 0.3)], "#a8232b", width=5)
    m.poly([(0, -f.mouth_w / 2 - gap / 2), (length, -gap / 2 + 4), (0, -gap / 2 + 6)], color, width=5)
    m.poly([(0, gap / 2 - 2), (length * 0.8, gap / 2 + 2), (0, f.mouth_w / 2 + gap / 2 - 4)],
           shade(color, -0.18), width=5)
    m.pop()


def draw_mouth(m, f, state):
    if f.mouth_style == "beak":
        _beak(m, f, state)
        return
    x, y = f.mouth
    w = f.mouth_w
    if f.mouth_style == "lips":
        if state == 0:
            m.ellipse(x, y, w * 0.34, w * 0.16, "#f07aa0", width=5)
            m.line(x - w * 0.25, y, x + w * 0.25, y, width=4)
        else:
            k = 0.28 if state == 1 else 0.42
            m.ellipse(x, y, w * 0.34 + k * 10, w * k, "#f07aa0", width=5)
            m.ellipse(x, y, w * 0.2 + k * 6, w * k * 0.58, "#5a1020", stroke=None)
        return
    if state == 0:
        m.path("M %f,%f Q %f,%f %f,%f" % (x - w / 2, y - 4, x, y + w * 0.32, x + w / 2, y - 4),
               width=7)
    else:
        h = w * (0.24 if state == 1 else 0.44)
        m.path("M %f,%f Q %f,%f %f,%f Q %f,%f %f,%f Z" % (
            x - w / 2, y - 6, x, y - 6 + h * 0.15, x + w / 2, y - 6,
            x, y + h * 2.1, x - w / 2, y - 6), fill="#6e1420", width=6)
        m.ellipse(x, y + h * 0.75, w * 0.22, h * 0.35, "#ef6f7e", stroke=None)
    if f.mouth_style == "teeth":
        m.rect(x - 11, y - 5, x - 1, y + 12, "#ffffff", OUTLINE, 3)
        m.rect(x + 1, y - 5, x + 11, y + 12, "#ffffff", OUTLINE, 3)


def render_mvg(design, pose="a", eyes="open", mouth=0, scale=1.0):
    """The full MVG of one animation state of a design, scaled from the design canvas."""
    m = Mvg()
    m.push(scale=scale)
    design.body(m, pose)
    f = design.face(pose)
    draw_eyes(m, f, eyes)
    draw_mouth(m, f, mouth)
    design.front(m, pose)
    m.pop()
    return m


def legs(m, x, y_top, y_bottom, color, shoe, lift=0, width=12, toes=False):
    """A thin cartoon leg with a foot; `lift` raises the foot (walking)."""
    yb = y_bottom - lift
    m.line(x, y_top, x, yb - 8, stroke=OUTLINE, width=width + 8)
    m.line(x, y_top, x, yb - 8, stroke=color, width=width)
    if toes:
        for dx in (-20, 0, 20):
            m.line(x, yb - 6, x + dx, yb + 6, stroke=OUTLINE, width=width + 4)
            m.line(x, yb - 6, x + dx, yb + 6, stroke=color, width=width - 2)
    else:
        m.ellipse(x + 8, yb - 4, 26, 14, shoe, width=5)


# ----------------------------------------------------------------------------------------------
# Group 1: the three lead characters.

class Woodknocker(Design):
    """A wooden woodpecker: plank wings, grain lines, a red crest and a steel-tipped beak."""
    slug, name, badge = "woodknocker", "Woodknocker", "#ffcf5c"
    wood, grain = "#c48a4e", "#8d5a2b"

    def body(self, m, pose):
        peck = pose == "b"
        # tail feathers behind the body
        m.poly([(170, 420), (120, 500), (160, 495), (185, 440)], shade(self.wood, -0.25), width=5)
        m.poly([(230, 420), (280, 500), (240, 495), (215, 440)], shade(self.wood, -0.25), width=5)
        legs(m, 170, 430, 505, "#e39a2d", None, toes=True, width=10)
        legs(m, 230, 430, 505, "#e39a2d", None, toes=True, width=10)
        # body
        m.ellipse(200, 340, 118, 125, self.wood)
        m.ellipse(200, 372, 72, 82, shade(self.wood, 0.35), width=5)
        for k in range(3):
            m.path("M %d,%d Q %d,%d %d,%d" % (150, 330 + 28 * k, 200, 318 + 28 * k, 250, 330 + 28 * k),
                   stroke=self.grain, width=4)
        # wings: planks with nails, raised in the peck pose
        for side in (-1, 1):
            rot = side * (-35 if peck else 12)
            cx = 200 + side * 122
            m.rrect(cx - 26, 280, cx + 26, 400, 14, shade(self.wood, -0.12), rot=rot, width=6)
            m.push(translate=(cx, 340), rotate=rot)
            m.circle(0, -40, 5, "#9aa3ab", width=3)
            m.circle(0, 40, 5, "#9aa3ab", width=3)
            m.line(-8, -10, 8, -4, stroke=self.grain, width=3)
            m.pop()
        # head
        hy = 190 if not peck else 205
        hx = 200 if not peck else 212
        m.spikes(hx - 10, hy - 58, 40, 108, 5, "#e0392f", start=205, end=335, half_width=14)
        m.ellipse(hx, hy, 102, 92, self.wood)
        m.path("M %d,%d Q %d,%d %d,%d" % (hx - 70, hy + 40, hx - 40, hy + 60, hx - 5, hy + 50),
               stroke=self.grain, width=4)
        m.ellipse(hx + 62, hy + 52, 14, 9, "#f29b9b", stroke=None, opacity=0.8)
        m.ellipse(hx - 62, hy + 52, 14, 9, "#f29b9b", stroke=None, opacity=0.8)

    def face(self, pose):
        dx, dy = (12, 15) if pose == "b" else (0, 0)
        return Face([(158 + dx, 170 + dy), (236 + dx, 170 + dy)], 30, (214 + dx, 216 + dy), 46,
                    "beak", lid=shade(self.wood, -0.1), iris="#3a7bd5",
                    beak=(128, "#f4c430", 8 if pose == "a" else 30))


class Rootstomp(Design):
    """A stumpy root creature with a leafy crown, twig arms and big root feet for stomping."""
    slug, name, badge = "rootstomp", "Rootstomp", "#9ed36a"
    bark = "#7b5233"

    def body(self, m, pose):
        stomp = pose == "b"
        lift = 34 if stomp else 0
        # root feet
        for side, up in ((-1, lift), (1, 0)):
            x = 200 + side * 62
            m.poly([(x - 34, 440 - up), (x + 34, 440 - up), (x + 58 * side + 10, 505 - up),
                    (x + 10, 490 - up), (x - 20 * side, 508 - up), (x - 40, 488 - up)],
                   shade(self.bark, -0.15), width=6)
        # trunk
        m.rrect(96, 170, 304, 470, 70, self.bark)
        for x in (130, 170, 230, 270):
            m.path("M %d,%d Q %d,%d %d,%d" % (x, 300, x + 10, 360, x - 4, 440),
                   stroke=shade(self.bark, -0.35), width=4)
        m.ellipse(262, 420, 14, 10, shade(self.bark, -0.35), width=4)
        # twig arms: up in the stomp pose
        for side in (-1, 1):
            sx = 200 + side * 100
            ex = 200 + side * 175
            ey = 250 if stomp else 360
            m.line(sx, 320, ex, ey, stroke=OUTLINE, width=26)
            m.line(sx, 320, ex, ey, stroke=self.bark, width=16)
            for k in (-1, 0, 1):
                tx = ex + side * 22
                ty = ey + k * 22 - (10 if stomp else -4)
                m.line(ex, ey, tx, ty, stroke=OUTLINE, width=14)
                m.line(ex, ey, tx, ty, stroke=self.bark, width=7)
        # leafy crown
        for (cx, cy, r) in ((130, 150, 62), (270, 150, 62), (200, 110, 74), (160, 90, 50),
                            (245, 85, 50), (200, 175, 60)):
            m.circle(cx, cy - (6 if stomp else 0), r, "#4e9a3c")
        for (cx, cy) in ((165, 120), (240, 130), (205, 80)):
            m.circle(cx, cy - (6 if stomp else 0), 14, "#7cc35b", stroke=None)
        # a mushroom friend on the shoulder
        m.rrect(282, 206, 298, 236, 6, "#f3ead9", width=4)
        m.ellipse(290, 206, 28, 16, "#e0463a", width=5)
        m.circle(282, 200, 4, "#ffffff", stroke=None)
        m.circle(297, 203, 4, "#ffffff", stroke=None)

    def face(self, pose):
        dy = -8 if pose == "b" else 0
        return Face([(160, 262 + dy), (240, 262 + dy)], 27, (200, 330 + dy), 70, "smile",
                    lid=shade(self.bark, 0.15), iris="#3a9a3a", brow="#4a2f1b")


class Finstep(Design):
    """An orange fish standing on two long legs in sneakers, waving a fin."""
    slug, name, badge = "finstep", "Finstep", "#7fd6ff"
    scale_c = "#ff8a3d"

    def body(self, m, pose):
        step = pose == "b"
        legs(m, 170, 380, 505, "#ffb07a", "#e8eef5", lift=26 if step else 0, width=13)
        legs(m, 232, 380, 505, "#ffb07a", "#e8eef5", lift=0 if step else 18, width=13)
        # tail
        m.poly([(300, 270), (392, 200 if step else 215), (372, 290), (392, 365 if step else 350)],
               shade(self.scale_c, -0.12), width=6)
        # dorsal fin
        m.path("M 130,170 Q 190,70 280,150 Z", fill="#ffb347", width=6)
        # body
        m.ellipse(200, 280, 140, 130, self.scale_c)
        m.ellipse(190, 320, 90, 70, shade(self.scale_c, 0.45), width=5)
        for k in range(3):
            x = 258 + 16 * k
            m.path("M %d,%d Q %d,%d %d,%d" % (x, 240, x + 14, 280, x, 320), stroke=shade(self.scale_c, -0.3), width=4)
        # waving side fin
        rot = -40 if step else 10
        m.push(translate=(95, 300), rotate=rot)
        m.path("M 0,0 Q -70,-30 -80,20 Q -40,30 0,20 Z", fill="#ffb347", width=6)
        m.pop()
        # gill
        m.path("M 120,230 Q 100,280 122,330", stroke=shade(self.scale_c, -0.3), width=5)
        # cheeks
        m.ellipse(140, 300, 14, 9, "#ff5e7a", stroke=None, opacity=0.6)

    def face(self, pose):
        return Face([(160, 222), (232, 222)], 32, (180, 300), 46, "lips", lid=shade(self.scale_c, -0.05),
                    iris="#1a6fb0")


# ----------------------------------------------------------------------------------------------
# Group 2: the cellar crew.

class Rat(Design):
    fur = "#9a9aa6"
    belly = "#d8d4dd"
    ear = "#f4a6b8"

    def rat_body(self, m, pose, tail_up=False):
        b = pose == "b"
        # tail
        m.path("M 260,440 Q 380,%d 350,%d Q 330,%d 365,%d" % (
            470 if not tail_up else 380, 380, 330 if b else 350, 300 if b else 320),
            stroke=OUTLINE, width=16)
        m.path("M 260,440 Q 380,%d 350,%d Q 330,%d 365,%d" % (
            470 if not tail_up else 380, 380, 330 if b else 350, 300 if b else 320),
            stroke="#f0a3b3", width=9)
        legs(m, 170, 430, 505, self.fur, shade(self.fur, -0.25), lift=18 if b else 0, width=16)
        legs(m, 230, 430, 505, self.fur, shade(self.fur, -0.25), lift=0, width=16)
        m.ellipse(200, 380, 100, 100, self.fur)
        m.ellipse(200, 400, 62, 68, self.belly, width=5)
        # arms
        for side in (-1, 1):
            up = b and side == -1
            m.line(200 + side * 88, 350, 200 + side * 128, 290 if up else 410, stroke=OUTLINE, width=24)
            m.line(200 + side * 88, 350, 200 + side * 128, 290 if up else 410, stroke=self.fur, width=14)
            m.circle(200 + side * 130, 285 if up else 414, 14, self.ear, width=4)
        # ears and head
        for side in (-1, 1):
            m.circle(200 + side * 92, 110, 58, self.fur)
            m.circle(200 + side * 92, 112, 36, self.ear, stroke=None)
        m.ellipse(200, 200, 118, 100, self.fur)
        m.ellipse(200, 252, 66, 44, self.belly, width=5)
        m.ellipse(200, 222, 18, 13, "#3b2a2a", width=4)  # nose
        for side in (-1, 1):
            for k in (-1, 0, 1):
                m.line(200 + side * 40, 240 + k * 8, 200 + side * 110, 232 + k * 20, width=3)

    def rat_face(self, pose):
        return Face([(158, 175), (242, 175)], 25, (200, 262), 46, "teeth", lid=shade(self.fur, -0.1),
                    iris="#6b3b1f")


class Nibblewhisk(Rat):
    """A grey DJ rat with big pink ears and headphones."""
    slug, name, badge = "nibblewhisk", "Nibblewhisk", "#c9b6ff"

    def body(self, m, pose):
        self.rat_body(m, pose, tail_up=True)

    def face(self, pose):
        return self.rat_face(pose)

    def front(self, m, pose):
        m.path("M 95,190 Q 200,40 305,190", stroke=OUTLINE, width=22)
        m.path("M 95,190 Q 200,40 305,190", stroke="#3d3d55", width=12)
        for x in (88, 312):
            m.rrect(x - 22, 165, x + 22, 235, 16, "#ff4f8b", width=6)
            m.circle(x, 200, 9, "#ffd1e0", stroke=None)


class Gnawbert(Rat):
    """A brown builder rat in a yellow hard hat with a pencil behind the ear."""
    slug, name, badge = "gnawbert", "Gnawbert", "#ffb74d"
    fur, belly, ear = "#a0704a", "#e7cfb0", "#f2a0a8"

    def body(self, m, pose):
        self.rat_body(m, pose)

    def face(self, pose):
        return self.rat_face(pose)

    def front(self, m, pose):
        m.path("M 110,140 Q 200,40 290,140 Z", fill="#ffd23f", width=6)
        m.rrect(90, 130, 310, 152, 10, "#ffd23f", width=6)
        m.rect(190, 70, 210, 132, "#f2b705", OUTLINE, 4)
        m.line(292, 96, 332, 150, stroke=OUTLINE, width=14)
        m.line(292, 96, 332, 150, stroke="#f7c948", width=8)


class Cheddarzoom(Design):
    """A wedge of cheese with racing goggles and springy legs."""
    slug, name, badge = "cheddarzoom", "Cheddarzoom", "#ffe066"
    cheese = "#ffc93c"

    def body(self, m, pose):
        b = pose == "b"
        legs(m, 150, 430, 505, "#f2a541", "#d43d3d", lift=22 if b else 0, width=12)
        legs(m, 250, 430, 505, "#f2a541", "#d43d3d", lift=0 if b else 12, width=12)
        # the wedge: a side face and a lighter top
        m.poly([(60, 440), (340, 440), (340, 170), (60, 330)], self.cheese, width=7)
        m.poly([(60, 330), (340, 170), (360, 150), (90, 310)], shade(self.cheese, 0.4), width=6)
        for (x, y, r) in ((110, 400, 18), (290, 230, 22), (300, 400, 16), (210, 420, 12), (320, 310, 12)):
            m.circle(x, y, r, shade(self.cheese, -0.22), width=4)
        # speed lines when zooming
        if b:
            for k in range(3):
                m.line(20, 300 + 40 * k, 50, 300 + 40 * k, stroke="#ffffff", width=8)
        # goggles strap
        m.line(70, 250, 340, 220, stroke="#5b3a29", width=16)

    def face(self, pose):
        return Face([(180, 250), (262, 240)], 30, (228, 330), 58, "smile", lid=shade(self.cheese, -0.1),
                    iris="#2d6a4f")

    def front(self, m, pose):
        for (x, y) in ((180, 250), (262, 240)):
            m.circle(x, y, 38, None, stroke="#4a4a4a", width=9)


# ----------------------------------------------------------------------------------------------
# Group 3: the prickly bunch.

class Pricklepuff(Design):
    """A round cactus in a terracotta pot, with a pink flower and tiny feet."""
    slug, name, badge = "pricklepuff", "Pricklepuff", "#ffa3c4"
    green = "#5bb85d"

    def body(self, m, pose):
        b = pose == "b"
        legs(m, 165, 470, 508, "#c96f4a", "#8a4a2f", lift=14 if b else 0, width=12)
        legs(m, 235, 470, 508, "#c96f4a", "#8a4a2f", lift=0, width=12)
        # arms
        for side in (-1, 1):
            up = (side == 1) == b
            m.rrect(200 + side * 128 - 24, 200 if up else 250, 200 + side * 128 + 24, 330, 24,
                    self.green)
        # body and spines
        m.ellipse(200, 280, 126, 140, self.green)
        for k in range(5):
            x = 120 + 40 * k
            m.path("M %d,%d Q %d,%d %d,%d" % (x, 160 + abs(k - 2) * 14, x + (k - 2) * 6, 280, x, 400 - abs(k - 2) * 14),
                   stroke=shade(self.green, -0.3), width=4)
        for (x, y) in ((110, 220), (290, 220), (100, 320), (300, 320), (160, 170), (240, 170), (200, 395)):
            m.line(x, y, x + (x - 200) * 0.12, y - 14, stroke="#fff7d6", width=4)
        # pot
        m.poly([(100, 380), (300, 380), (280, 480), (120, 480)], "#d9774a", width=7)
        m.rrect(88, 366, 312, 398, 8, "#e88f60", width=6)
        # flower
        fy = 132 if not b else 124
        for a in range(0, 360, 60):
            m.ellipse(200 + 26 * math.cos(math.radians(a)), fy + 26 * math.sin(math.radians(a)),
                      20, 14, "#ff6fa8", rot=a, width=4)
        m.circle(200, fy, 13, "#ffd23f", width=4)

    def face(self, pose):
        return Face([(158, 250), (242, 250)], 26, (200, 318), 56, "smile", lid=shade(self.green, -0.05),
                    iris="#7a4a1f")


class Spindlehog(Design):
    """A hedgehog with a crown of quills and a striped knitted beanie."""
    slug, name, badge = "spindlehog", "Spindlehog", "#b3e5a1"
    skin = "#e8c39e"

    def body(self, m, pose):
        b = pose == "b"
        legs(m, 165, 440, 505, self.skin, "#7a5230", lift=16 if b else 0, width=14)
        legs(m, 235, 440, 505, self.skin, "#7a5230", lift=0, width=14)
        m.spikes(200, 300, 120, 205, 15, "#6b4a35", start=150, end=390, half_width=9)
        m.ellipse(200, 300, 135, 150, "#8a5f43")
        m.ellipse(200, 320, 100, 120, self.skin, width=5)
        for side in (-1, 1):
            up = b and side == 1
            m.ellipse(200 + side * 112, 300 if up else 380, 20, 30, self.skin, rot=side * 30)
        # beanie
        m.path("M 100,200 Q 200,60 300,200 Z", fill="#3f8efc", width=6)
        m.rrect(92, 186, 308, 214, 12, "#ffffff", width=6)
        m.circle(200, 88, 22, "#ff5d5d")
        m.path("M 140,150 Q 200,120 262,150", stroke="#ffffff", width=6)

    def face(self, pose):
        return Face([(162, 262), (238, 262)], 22, (200, 338), 48, "smile", lid=self.skin,
                    iris="#3b2314")

    def front(self, m, pose):
        m.ellipse(200, 302, 20, 14, "#2f2220", width=4)


class Thistlehoot(Design):
    """A round purple owl whose head tuft is a thistle flower."""
    slug, name, badge = "thistlehoot", "Thistlehoot", "#d6a8ff"
    plum = "#8e5bc8"

    def body(self, m, pose):
        b = pose == "b"
        legs(m, 170, 440, 505, "#f2a93b", None, toes=True, width=10)
        legs(m, 230, 440, 505, "#f2a93b", None, toes=True, width=10)
        # wings, flapping in pose b
        for side in (-1, 1):
            rot = side * (-40 if b else 10)
            m.ellipse(200 + side * 130, 330, 40, 90, shade(self.plum, -0.2), rot=rot)
        m.ellipse(200, 300, 135, 160, self.plum)
        m.ellipse(200, 350, 90, 100, shade(self.plum, 0.5), width=5)
        for k in range(3):
            for j in range(3):
                x = 165 + j * 35
                y = 320 + k * 34
                m.path("M %d,%d Q %d,%d %d,%d" % (x - 10, y, x, y + 10, x + 10, y), stroke=shade(self.plum, -0.1), width=3)
        # thistle tuft
        m.spikes(200, 112, 20, 92, 9, "#c86bff", start=200, end=340, half_width=12)
        m.ellipse(200, 140, 46, 30, "#6cbf5a", width=5)
        for x in (175, 200, 225):
            m.line(x, 128, x + 8, 150, stroke="#3f7f36", width=3)

    def face(self, pose):
        return Face([(152, 222), (248, 222)], 40, (200, 275), 30, "beak", lid=shade(self.plum, 0.1),
                    iris="#ff9f1c", beak=(34, "#ffb627", 90))

    def front(self, m, pose):
        for x in (152, 248):
            m.circle(x, 222, 50, None, stroke="#ffcf7a", width=7)


# ----------------------------------------------------------------------------------------------
# Group 4 (authored but kept out of the app's lists) and chat-only characters.

class Wobblegloop(Design):
    """A green jelly blob with bubbles inside and a cherry on top."""
    slug, name, badge = "wobblegloop", "Wobblegloop", "#a6f0c6"
    jelly = "#59d98e"

    def body(self, m, pose):
        b = pose == "b"
        sq = 14 if b else 0
        m.path("M 60,500 Q 40,%d 120,%d Q 200,%d 280,%d Q 360,%d 340,500 Z" % (
            300 + sq, 170 + sq, 100 + sq, 170 + sq, 300 + sq), fill=self.jelly, width=7)
        m.path("M 90,470 Q 80,330 140,230", stroke=shade(self.jelly, 0.6), width=12)
        for (x, y, r) in ((260, 420, 16), (290, 370, 9), (130, 440, 11), (230, 460, 7)):
            m.circle(x, y, r, shade(self.jelly, 0.5), width=3)
        m.line(200, 118 + sq, 214, 78 + sq, stroke="#3a7d2c", width=5)
        m.circle(200, 120 + sq, 20, "#e0263c")

    def face(self, pose):
        dy = 14 if pose == "b" else 0
        return Face([(158, 270 + dy), (242, 270 + dy)], 30, (200, 350 + dy), 60, "smile",
                    lid=shade(self.jelly, -0.1), iris="#1f6f43")


class Mossmop(Design):
    """A shaggy moss mop with a wooden handle for an antenna."""
    slug, name, badge = "mossmop", "Mossmop", "#c5e1a5"
    moss = "#6d9b3a"

    def body(self, m, pose):
        b = pose == "b"
        m.rrect(188, 40 if not b else 30, 212, 200, 10, "#c89a5b")
        m.circle(200, 40 if not b else 30, 16, "#e0463a")
        for k in range(13):
            x = 70 + k * 21.5
            sway = (10 if b else -6) * (1 if k % 2 else -1)
            m.path("M %f,180 Q %f,350 %f,500" % (x, x + sway, x + sway * 2),
                   stroke=OUTLINE, width=30)
        for k in range(13):
            x = 70 + k * 21.5
            sway = (10 if b else -6) * (1 if k % 2 else -1)
            m.path("M %f,180 Q %f,350 %f,500" % (x, x + sway, x + sway * 2),
                   stroke=self.moss if k % 2 else shade(self.moss, 0.2), width=20)
        m.ellipse(200, 200, 140, 70, shade(self.moss, 0.1))

    def face(self, pose):
        return Face([(162, 250), (238, 250)], 26, (200, 330), 50, "smile",
                    lid=self.moss, iris="#5a3b1f", brow="#3e5f1f")


class Drizzlewump(Design):
    """A small rain cloud with rosy cheeks and a drizzle of drops."""
    slug, name, badge = "drizzlewump", "Drizzlewump", "#b3d9ff"

    def body(self, m, pose):
        b = pose == "b"
        for k, x in enumerate((120, 170, 230, 280)):
            y = 430 + (25 if (k % 2) == b else 0)
            m.path("M %d,%d Q %d,%d %d,%d Q %d,%d %d,%d Z" % (x, y - 26, x + 16, y, x, y + 12, x - 16, y, x, y - 26),
                   fill="#5aa9f0", width=4)
        for (cx, cy, r) in ((110, 290, 80), (290, 290, 80), (200, 230, 110), (150, 330, 75), (250, 330, 75)):
            m.circle(cx, cy, r, "#eef4fb")
        m.rect(120, 300, 280, 380, "#eef4fb")
        m.path("M 60,320 Q 200,420 340,320", stroke=shade("#eef4fb", -0.25), width=5)

    def face(self, pose):
        return Face([(160, 260), (240, 260)], 26, (200, 322), 48, "smile", lid="#d7e3f0",
                    iris="#33507a")

    def front(self, m, pose):
        m.ellipse(130, 305, 18, 11, "#ff8fa3", stroke=None, opacity=0.7)
        m.ellipse(270, 305, 18, 11, "#ff8fa3", stroke=None, opacity=0.7)


class Toastly(Design):
    """A chrome toaster whose slice of toast pops up when it gets excited."""
    slug, name, badge = "toastly", "Toastly", "#ffd6a5"

    def body(self, m, pose):
        b = pose == "b"
        ty = 70 if b else 110
        m.rrect(120, ty, 280, ty + 130, 30, "#e3a857")
        m.rrect(134, ty + 12, 266, ty + 120, 22, "#f6d29c", stroke=None)
        legs(m, 150, 440, 505, "#8d99a6", "#4a4f57", width=12)
        legs(m, 250, 440, 505, "#8d99a6", "#4a4f57", lift=14 if b else 0, width=12)
        m.rrect(70, 160, 330, 450, 50, "#c7d0d9", width=7)
        m.rrect(90, 180, 150, 430, 30, "#e9eef2", stroke=None, opacity=0.8)
        m.rrect(120, 150, 280, 172, 10, "#59636e", width=5)
        m.rrect(330, 260, 360, 290, 8, "#e0463a", width=5)

    def face(self, pose):
        return Face([(162, 270), (238, 270)], 27, (200, 350), 56, "smile", lid="#b2bcc6",
                    iris="#4a2f1b")


DESIGNS = {d.slug: d for d in (
    Woodknocker(), Rootstomp(), Finstep(),
    Nibblewhisk(), Gnawbert(), Cheddarzoom(),
    Pricklepuff(), Spindlehog(), Thistlehoot(),
    Wobblegloop(), Mossmop(),
    Drizzlewump(), Toastly(),
)}
