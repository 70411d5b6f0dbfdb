"""The virtual camera's backdrop: a cosy living room, as a front camera held up in it would see.

Drawn upright (3:4) with room to spare on every side: the app cuts each camera picture out of it
and lets the cut drift slowly, like a hand-held phone.
"""

from draw import Mvg, OUTLINE

W, H = 1200, 1600
FLOOR = 1140


def _books(m, x, y, colors):
    for i, (c, h) in enumerate(colors):
        m.rect(x + i * 34, y - h, x + i * 34 + 30, y, c, stroke=OUTLINE, width=3)
        m.line(x + i * 34 + 6, y - h + 14, x + i * 34 + 24, y - h + 14, stroke="#ffffff", width=3)


def backdrop_mvg():
    m = Mvg()
    # Wallpaper stripes.
    for x in range(0, W, 80):
        m.rect(x, 0, x + 40, FLOOR, "#ffffff", opacity=0.10)
    m.rect(0, FLOOR - 40, W, FLOOR, "#c9a27a", stroke=OUTLINE, width=4)  # skirting board

    # Window with a sunny sky, curtains either side.
    m.rrect(110, 170, 560, 720, 18, "#8fd3ff", stroke=OUTLINE, width=10)
    m.ellipse(240, 300, 80, 38, "#ffffff", stroke=None, opacity=0.9)
    m.ellipse(300, 280, 60, 34, "#ffffff", stroke=None, opacity=0.9)
    m.ellipse(450, 420, 70, 30, "#ffffff", stroke=None, opacity=0.8)
    m.path("M 120,720 Q 260,600 340,640 T 550,610 L 550,712 L 120,712 Z", fill="#7cc36b", stroke=None)
    m.line(335, 175, 335, 715, stroke="#f7efe2", width=16)
    m.line(115, 445, 555, 445, stroke="#f7efe2", width=16)
    m.rect(60, 130, 610, 160, "#8b5a2b", stroke=OUTLINE, width=5)  # curtain rail
    for x0, x1, bend in ((60, 170, 40), (500, 610, -40)):
        m.path("M %d,150 L %d,150 Q %d,450 %d,800 L %d,800 Q %d,450 %d,150 Z"
               % (x0, x1, x1 + bend, x1, x0, x0 + bend, x0), fill="#e0607e", stroke=OUTLINE, width=5)

    # A painting of hills and a sun.
    m.rect(760, 240, 1060, 470, "#d9a441", stroke=OUTLINE, width=8)
    m.rect(785, 265, 1035, 445, "#bfe6ff", stroke=None)
    m.circle(980, 315, 30, "#ffd54f", stroke=None)
    m.path("M 785,445 Q 850,330 930,400 T 1035,380 L 1035,445 Z", fill="#6fbf5f", stroke=None)

    # Shelf with books and a small plant.
    m.rect(720, 620, 1120, 642, "#8b5a2b", stroke=OUTLINE, width=5)
    _books(m, 740, 620, [("#4f83cc", 110), ("#e57373", 130), ("#ffca28", 100), ("#81c784", 120), ("#9575cd", 125)])
    m.rrect(960, 560, 1040, 620, 10, "#d86f45", stroke=OUTLINE, width=4)
    for dx, dy in ((-30, -50), (0, -70), (30, -50)):
        m.ellipse(1000 + dx, 560 + dy, 22, 40, "#4caf50", stroke=OUTLINE, width=3)

    # Floor lamp with its warm glow.
    m.ellipse(1010, 720, 190, 190, "#fff3c4", stroke=None, opacity=0.35)
    m.line(1010, 760, 1010, FLOOR + 40, stroke="#5d4037", width=12)
    m.ellipse(1010, FLOOR + 45, 70, 16, "#5d4037", stroke=OUTLINE, width=4)
    m.poly([(940, 760), (1080, 760), (1050, 660), (970, 660)], "#ffe082", stroke=OUTLINE, width=5)

    # Wooden floor and a round rug.
    m.rect(0, FLOOR, W, H, "#b07a4a", stroke=None)
    for y in range(FLOOR + 70, H, 90):
        m.line(0, y, W, y, stroke="#8d5f37", width=4)
    m.ellipse(600, 1440, 480, 110, "#7e57c2", stroke=OUTLINE, width=6)
    m.ellipse(600, 1440, 380, 80, "#9c7ad6", stroke=None)

    # Sofa with cushions.
    m.rrect(170, 860, 1030, 1120, 60, "#2a9d8f", stroke=OUTLINE, width=8)
    m.rrect(110, 960, 250, 1240, 50, "#23867a", stroke=OUTLINE, width=8)
    m.rrect(950, 960, 1090, 1240, 50, "#23867a", stroke=OUTLINE, width=8)
    m.rrect(230, 1040, 970, 1240, 40, "#31b3a3", stroke=OUTLINE, width=8)
    m.rect(180, 1240, 220, 1290, "#5d4037", stroke=OUTLINE, width=4)
    m.rect(980, 1240, 1020, 1290, "#5d4037", stroke=OUTLINE, width=4)
    m.rrect(280, 900, 480, 1060, 40, "#ffca28", stroke=OUTLINE, width=6, rot=-6)
    m.rrect(720, 900, 920, 1060, 40, "#ef6c8f", stroke=OUTLINE, width=6, rot=6)

    # A tall plant in the corner.
    m.rrect(20, 1180, 140, 1340, 16, "#d86f45", stroke=OUTLINE, width=5)
    for dx, dy, rot in ((-20, -120, -20), (30, -150, 15), (0, -220, 0), (-40, -200, -35), (50, -230, 30)):
        m.ellipse(80 + dx, 1180 + dy, 30, 80, "#388e3c", stroke=OUTLINE, width=4, rot=rot)
    return m


def backdrop_parts():
    """(size, background canvas, mvg, post options) of the backdrop."""
    # A touch of softness, as a small camera lens gives.
    return (W, H), "gradient:#f6e7cd-#e4caa2", backdrop_mvg(), ["-blur", "0x1.2"]
