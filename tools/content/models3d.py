"""The three AR characters as 3D models: glTF 2.0 files (a .gltf with its .bin buffer) assembled
from simple solids, plus a motion file per character that says how the animator swings the parts
in each state (Idle, Dance, Run, Attack).

Every model has the same skeleton of parts, each a glTF node whose origin is its joint, so one
set of motions fits all three with a few per-character accents:

    <Name>            the model root (the animator's object), origin between the feet on the floor
      Body            hips up; the face and everything above the legs hang from it
        Head          nods and tilts
        ArmL, ArmR    wings, twig arms or fins; origin at the shoulder, hanging down
        Tail          (Woodknocker, Finstep)
      LegL, LegR      origin at the hip, the foot at the floor

Solids are designed in the app's frame (left-handed: x right, y up, z towards where the character
looks) and converted on writing to glTF's frame (right-handed, the asset's right is -X, it faces
+Z): x is mirrored and every triangle's winding is turned over. Front faces therefore wind
counter-clockwise in the file, as glTF requires. Units are metres; a character is about 1 m tall.
"""

import json
import math
import os
import struct

import paint3d
from paint3d import Paint

# 4: texture coordinates (TEXCOORD_0) and a painted atlas (<slug>_paint.png) as every material's
#    base colour texture.
MODEL_VERSION = "wobblepop-models-4"


def _hex(c):
    c = c.lstrip("#")
    return [int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]


def _srgb_to_linear(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


class Solid:
    """Triangles in a part's own frame; Cross(b - a, c - a) points out of the solid."""

    def __init__(self, colour, paint=None):
        self.colour = colour
        self.pos, self.nrm, self.tri, self.uv = [], [], [], []
        self.colours = None  # per-vertex colours (banded solids); else the solid's colour
        # A painted solid: its tile (paint3d.Paint), the tile coordinates (s, t) of each vertex in
        # uv, and surface(s, t) -> (point, direction, part) mapping tile coordinates back onto
        # the solid for painting. Its material is white: the tile holds its whole colour.
        self.paint, self.surface = paint, None
        if paint:
            self.colour = "#ffffff"

    def vertex(self, p, n, uv=(0.0, 0.0)):
        self.pos.append(tuple(p))
        self.nrm.append(tuple(n))
        self.uv.append(uv)
        return len(self.pos) - 1


def _norm(v):
    length = math.sqrt(sum(x * x for x in v)) or 1.0
    return tuple(x / length for x in v)


def _sphere_dir(th, ph):
    return (math.sin(th) * math.cos(ph), math.cos(th), math.sin(th) * math.sin(ph))


def ellipsoid(colour, radii, centre=(0, 0, 0), segments=20, rings=12, rot=None, paint=None):
    """An ellipsoid (a sphere when the radii agree); rot: (x, y, z) degrees, applied Z, X, Y.
    Never fewer than 10 segments and 6 rings: the lit silhouette of a small part shows its facets.
    Painted, its tile runs once around (s) and from the top pole to the bottom one (t)."""
    segments, rings = max(segments, 10), max(rings, 6)
    s = Solid(colour, paint)
    rx, ry, rz = radii

    def surface(ts, tt):
        u = _sphere_dir(math.pi * min(1.0, max(0.0, tt)), 2 * math.pi * ts)
        return (u[0] * rx, u[1] * ry, u[2] * rz), u, None
    s.surface = surface
    for i in range(rings + 1):
        th = math.pi * i / rings
        for j in range(segments + 1):
            ph = 2 * math.pi * j / segments
            u = _sphere_dir(th, ph)
            p = (u[0] * rx, u[1] * ry, u[2] * rz)
            n = _norm((u[0] / rx, u[1] / ry, u[2] / rz))
            s.vertex(p, n, (j / segments, i / rings))
    row = segments + 1
    for i in range(rings):
        for j in range(segments):
            a = i * row + j
            b, d = a + 1, a + row
            c = d + 1
            # this order makes Cross(b - a, c - a) point outwards for the parametrisation above
            if i != 0:
                s.tri.append((a, b, c))
            if i != rings - 1:
                s.tri.append((a, c, d))
    return _place(s, centre, rot)


def patched(radii, bands, centre=(0, 0, 0), segments=32, rot=None, steps=20, paint=None, crisp=False):
    """An ellipsoid whose pole looks along +z (before rot), painted in bands around that pole:
    bands = [(angle in degrees from the pole, colour up to there), ...], the last reaching 180.
    Each band edge is a ring of its own with the vertices doubled, so a pupil, an iris or a belly
    patch has a crisp round edge and, being part of the same surface, can never be drawn behind
    the surface it sits on. Painted, the tile paints the bands (the vertices stay white); it runs
    once around the pole (s) and from the pole to the far side (t). crisp: each side of a band
    edge samples the tile two texels into its own band, so the edge stays sharp however the
    texture is filtered (and a renderer without textures still tells the bands apart); the two
    texels across the edge are never shown."""
    s = Solid(bands[-1][1], paint)
    s.colours = []
    rx, ry, rz = radii

    def direction(th, ph):
        return (math.sin(th) * math.cos(ph), math.sin(th) * math.sin(ph), math.cos(th))

    def surface(ts, tt):
        u = direction(math.pi * min(1.0, max(0.0, tt)), 2 * math.pi * ts)
        return (u[0] * rx, u[1] * ry, u[2] * rz), u, None
    s.surface = surface
    edges = [a for a, _ in bands]
    # ring angles: every band edge, plus even steps in between
    angles = sorted(set([0.0] + [180.0 * k / steps for k in range(1, steps + 1)] + edges))
    rings = []  # (angle, colour) per ring; edges appear twice, once per side
    for a in angles:
        inside = next(c for e, c in bands if a <= e + 1e-9)
        if a in edges and a < 180:
            after = next(c for e, c in bands if a < e - 1e-9)
            rings.append((a, inside))
            rings.append((a, after))
        else:
            rings.append((a, inside))
    starts = []
    nudge = 2 * 180.0 / (paint.size[1] - 1) if paint and crisp else 0.0
    for k, (a, colour) in enumerate(rings):
        th = math.radians(a)
        ta = a
        if k + 1 < len(rings) and rings[k + 1][0] == a:
            ta = a - nudge
        elif k > 0 and rings[k - 1][0] == a:
            ta = a + nudge
        starts.append(len(s.pos))
        for j in range(segments + 1):
            ph = 2 * math.pi * j / segments
            u = direction(th, ph)
            p = (u[0] * rx, u[1] * ry, u[2] * rz)
            s.vertex(p, _norm((u[0] / rx, u[1] / ry, u[2] / rz)), (j / segments, ta / 180.0))
            s.colours.append(colour)
    row = segments + 1
    for i in range(len(rings) - 1):
        if rings[i][0] == rings[i + 1][0]:
            continue  # the two sides of a band edge
        for j in range(segments):
            a = starts[i] + j
            b, d = a + 1, starts[i + 1] + j
            c = d + 1
            # with the pole along +z this order keeps Cross(b - a, c - a) pointing outwards
            if rings[i][0] > 0:
                s.tri.append((a, c, b))
            if rings[i + 1][0] < 180:
                s.tri.append((a, d, c))
    if paint:
        s.colours = None
    return _place(s, centre, rot)


def cylinder(colour, radius, height, centre=(0, 0, 0), segments=16, rot=None, top_radius=None, paint=None):
    """An upright capped cylinder (a cone frustum with top_radius), along y, centred. Painted,
    the upper part of its tile runs once around the side (top edge first); below it lie two
    squares with the top and the bottom cap seen from above."""
    segments = max(segments, 12)
    s = Solid(colour, paint)
    r0, r1 = radius, radius if top_radius is None else top_radius
    h = height / 2
    slope = (r0 - r1) / height if height else 0
    tw, th = paint.size if paint else (64, 64)
    cap = th // 3
    side_end = (th - cap - 2 * paint3d.GUTTER - 1) / (th - 1)   # t of the side's bottom edge
    cap_top = (th - cap) / (th - 1)                              # t of the caps' first row
    half = (cap - 1) / 2

    def cap_uv(ux, uz, is_top):
        x0 = 0 if is_top else cap + 2 * paint3d.GUTTER
        return ((x0 + half * (1 + ux)) / (tw - 1), ((th - cap) + half * (1 + uz)) / (th - 1))

    def surface(ts, tt):
        i, j = ts * (tw - 1), tt * (th - 1)
        if tt < (side_end + cap_top) / 2:
            f = min(1.0, max(0.0, tt / side_end))
            ph = 2 * math.pi * ts
            d = (math.cos(ph), 0, math.sin(ph))
            r = r1 + (r0 - r1) * f
            return (d[0] * r, h - f * height, d[2] * r), d, "side"
        is_top = i < cap + paint3d.GUTTER - 0.5
        x0 = 0 if is_top else cap + 2 * paint3d.GUTTER
        ux, uz = (i - x0) / half - 1, (j - (th - cap)) / half - 1
        k = math.hypot(ux, uz)
        if k > 1:
            ux, uz = ux / k, uz / k
        r = r1 if is_top else r0
        return (ux * r, h if is_top else -h, uz * r), (0, 1 if is_top else -1, 0), "top" if is_top else "bottom"
    s.surface = surface

    def ring(y, r, radial, cap_n):
        start = len(s.pos)
        for j in range(segments + 1):
            ph = 2 * math.pi * j / segments
            d = (math.cos(ph), 0, math.sin(ph))
            n = _norm((d[0], slope, d[2])) if radial else cap_n
            if radial:
                uv = (j / segments, 0.0 if y > 0 else side_end)
            else:
                uv = cap_uv(d[0], d[2], y > 0)
            s.vertex((d[0] * r, y, d[2] * r), n, uv)
        return start

    top = ring(h, r1, True, None)
    bottom = ring(-h, r0, True, None)
    for j in range(segments):
        a, b, c, d = top + j, top + j + 1, bottom + j + 1, bottom + j
        s.tri += [(a, b, c), (a, c, d)]
    for is_top in (True, False):
        n = (0, 1 if is_top else -1, 0)
        y = h if is_top else -h
        r = r1 if is_top else r0
        if r <= 1e-6:
            continue
        centre_i = s.vertex((0, y, 0), n, cap_uv(0, 0, is_top))
        edge = ring(y, r, False, n)
        for j in range(segments):
            if is_top:
                s.tri.append((centre_i, edge + j + 1, edge + j))
            else:
                s.tri.append((centre_i, edge + j, edge + j + 1))
    return _place(s, centre, rot)


def box(colour, size, centre=(0, 0, 0), rot=None):
    s = Solid(colour)
    hx, hy, hz = (v / 2 for v in size)

    def quad(c, u, v):
        n = _norm(_cross(u, v))
        base = len(s.pos)
        for k in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            s.vertex(tuple(c[i] + k[0] * u[i] + k[1] * v[i] for i in range(3)), n)
        s.tri += [(base, base + 1, base + 2), (base, base + 2, base + 3)]

    X, Y, Z = (hx, 0, 0), (0, hy, 0), (0, 0, hz)
    neg = lambda v: tuple(-x for x in v)  # noqa: E731
    quad(Z, X, Y)
    quad(neg(Z), Y, X)
    quad(X, Y, Z)
    quad(neg(X), Z, Y)
    quad(Y, Z, X)
    quad(neg(Y), X, Z)
    return _place(s, centre, rot)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _rotation(rot):
    """Rotation matrix R = Ry Rx Rz (degrees), the app's Euler order."""
    x, y, z = (math.radians(a) for a in rot)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    return [[cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx],
            [cx * sz, cx * cz, -sx],
            [-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx]]


def _apply(m, v):
    return tuple(m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] for i in range(3))


def _place(s, centre, rot):
    m = _rotation(rot) if rot else None
    if m:
        s.pos = [_apply(m, p) for p in s.pos]
        s.nrm = [_apply(m, n) for n in s.nrm]
    s.pos = [tuple(p[i] + centre[i] for i in range(3)) for p in s.pos]
    return s


class Part:
    def __init__(self, name, at, solids=(), children=()):
        self.name, self.at = name, at
        self.solids = list(solids)
        self.children = list(children)


# -- the three designs --------------------------------------------------------------------------
OUTLINE_DARK = "#3b2a1a"


def _eyes(x, y, z, r, iris, spread=1.0):
    """Two eyes on a surface facing +z: a white ball painted with the iris and the pupil."""
    # Set a fifth of their depth into the head: no seam of background between ball and head.
    # Both eyes share one painted tile with the highlights on the same side.
    paint = paint3d.eye(iris)
    return [patched((r, r * 1.12, r * 0.8), [(17, "#111111"), (33, iris), (180, "#ffffff")],
                    (side * x * spread, y, z - r * 0.16), 20, steps=10, paint=paint, crisp=True) for side in (-1, 1)]


def _param_dir(point, centre, radii):
    """The parameter direction of an ellipsoid's point given in its part's frame."""
    return paint3d._unit(tuple((point[i] - centre[i]) / radii[i] for i in range(3)))


def woodknocker():
    wood, light, dark = "#c48a4e", "#dcb185", "#94643a"
    head_c, head_r = (0, 0.08, 0), (0.2, 0.19, 0.19)
    cheeks = [_param_dir((side * 0.13, 0.0, 0.15), head_c, head_r) for side in (-1, 1)]
    feathers = paint3d.feathers(dark)
    head = Part("Head", (0, 0.27, 0.02), [
        ellipsoid(wood, head_r, head_c, 32, 20, paint=paint3d.wood_head(wood, "#f29b9b", cheeks)),
        cylinder("#f4c430", 0.055, 0.22, (0, 0.05, 0.27), 12, rot=(90, 0, 0), top_radius=0.0),
        cylinder("#9aa3ab", 0.02, 0.03, (0, 0.05, 0.385), 8, rot=(90, 0, 0), top_radius=0.0),
        ellipsoid("#e0392f", (0.028, 0.085, 0.06), (0, 0.27, -0.03), 12, 8, rot=(-20, 0, 0)),
        ellipsoid("#e0392f", (0.025, 0.07, 0.055), (0, 0.23, -0.12), 12, 8, rot=(-45, 0, 0)),
    ] + _eyes(0.075, 0.13, 0.165, 0.055, "#3a7bd5"))
    wing = lambda side: Part("ArmL" if side < 0 else "ArmR", (side * 0.22, 0.1, 0), [  # noqa: E731
        ellipsoid(dark, (0.03, 0.15, 0.08), (side * 0.02, -0.12, 0), 16, 10, rot=(0, 0, side * 8), paint=feathers),
        ellipsoid("#9aa3ab", (0.014, 0.014, 0.014), (side * 0.048, -0.03, 0.04), 6, 4),
        ellipsoid("#9aa3ab", (0.014, 0.014, 0.014), (side * 0.048, -0.2, 0.04), 6, 4),
    ])
    body = Part("Body", (0, 0.36, 0), [
        patched((0.22, 0.25, 0.2), [(50, light), (180, wood)], (0, 0.0, 0), 36, rot=(12, 0, 0),
                paint=paint3d.wood_body(wood, light, 50, [(paint3d._unit((0.8, 0.3, -0.5)), 14),
                                                           (paint3d._unit((-0.55, -0.45, -0.7)), 10)])),
    ], [head, wing(-1), wing(1),
        Part("Tail", (0, -0.12, -0.17), [ellipsoid(dark, (0.085, 0.025, 0.12), (0, -0.05, -0.09), 16, 10, rot=(-30, 0, 0),
                                                   paint=feathers)])])
    legs = [Part("LegL" if side < 0 else "LegR", (side * 0.09, 0.16, 0), [
        cylinder("#e39a2d", 0.022, 0.14, (0, -0.07, 0), 8),
        ellipsoid("#e39a2d", (0.045, 0.016, 0.07), (0, -0.147, 0.03), 12, 8),
    ]) for side in (-1, 1)]
    return Part("Woodknocker", (0, 0, 0), [], [body] + legs)


def rootstomp():
    bark, dark, leaf, leaf2 = "#7b5233", "#5c3c24", "#4e9a3c", "#7cc35b"
    foliage = paint3d.leaves(leaf, leaf2)
    crown = Part("Head", (0, 0.3, 0), [
        ellipsoid(leaf, (0.17, 0.15, 0.17), (-0.13, 0.08, 0), 24, 14, paint=foliage),
        ellipsoid(leaf, (0.17, 0.15, 0.17), (0.13, 0.08, 0), 24, 14, paint=foliage),
        ellipsoid(leaf, (0.2, 0.18, 0.19), (0, 0.17, -0.02), 24, 14, paint=foliage),
        ellipsoid(leaf2, (0.05, 0.04, 0.03), (-0.08, 0.19, 0.17), 8, 6),
        ellipsoid(leaf2, (0.05, 0.04, 0.03), (0.1, 0.12, 0.15), 8, 6),
    ])
    twig = paint3d.bark(bark, dark, "#c9a06a", 0.035, key="twig", size=(96, 96), furrows=3, rings=3)
    arm = lambda side: Part("ArmL" if side < 0 else "ArmR", (side * 0.22, 0.06, 0), [  # noqa: E731
        cylinder(bark, 0.035, 0.3, (side * 0.08, -0.12, 0), 8, rot=(0, 0, side * 30), paint=twig),
        cylinder(dark, 0.018, 0.1, (side * 0.19, -0.28, 0.02), 6, rot=(0, 0, side * 60)),
        cylinder(dark, 0.018, 0.1, (side * 0.16, -0.3, 0.03), 6, rot=(0, 0, side * 10)),
    ])
    body = Part("Body", (0, 0.42, 0), [
        cylinder(bark, 0.24, 0.58, (0, 0.0, 0), 20, top_radius=0.21,
                 paint=paint3d.bark(bark, dark, "#c9a06a", 0.21, knot=(-0.15, -0.18, 0.18))),
        cylinder(dark, 0.205, 0.02, (0, 0.3, 0), 20),
        ellipsoid("#4a2f1b", (0.06, 0.012, 0.02), (-0.09, 0.15, 0.22), 8, 4, rot=(0, 0, 10)),
        ellipsoid("#4a2f1b", (0.06, 0.012, 0.02), (0.09, 0.15, 0.22), 8, 4, rot=(0, 0, -10)),
        ellipsoid("#3b1f12", (0.09, 0.035, 0.03), (0, -0.02, 0.225), 12, 6),
        # The mushroom grows out of the trunk's side, in sight below the crown.
        ellipsoid("#f3ead9", (0.03, 0.05, 0.03), (0.2, -0.1, 0.1), 12, 8),
        ellipsoid("#e0463a", (0.07, 0.035, 0.07), (0.215, -0.05, 0.105), 16, 10,
                  paint=paint3d.mushroom("#e0463a", "#f3ead9")),
    ] + _eyes(0.085, 0.08, 0.2, 0.05, "#3a9a3a"), [crown, arm(-1), arm(1)])
    legs = [Part("LegL" if side < 0 else "LegR", (side * 0.11, 0.14, 0), [
        cylinder(dark, 0.07, 0.14, (0, -0.07, 0), 10),
        ellipsoid(dark, (0.085, 0.03, 0.11), (side * 0.01, -0.12, 0.03), 16, 10),
    ]) for side in (-1, 1)]
    return Part("Rootstomp", (0, 0, 0), [], [body] + legs)


def finstep():
    scale_c, belly, fin = "#ff8a3d", "#ffc79e", "#ffb347"
    head = Part("Head", (0, 0.06, 0.14), [
        ellipsoid("#ff5e7a", (0.06, 0.025, 0.03), (0, -0.06, 0.14), 12, 6),
        ellipsoid("#ff5e7a", (0.03, 0.015, 0.01), (-0.12, -0.02, 0.1), 8, 4),
        ellipsoid("#ff5e7a", (0.03, 0.015, 0.01), (0.12, -0.02, 0.1), 8, 4),
    ] + _eyes(0.085, 0.05, 0.115, 0.06, "#1a6fb0"))
    side_paint = paint3d.fin("fin_side", fin, (0, 0.12, 0))
    side_fin = lambda side: Part("ArmL" if side < 0 else "ArmR", (side * 0.23, 0.0, 0.04), [  # noqa: E731
        ellipsoid(fin, (0.03, 0.1, 0.07), (side * 0.03, -0.07, 0), 10, 8, rot=(0, 0, side * 25), paint=side_paint),
    ])
    body = Part("Body", (0, 0.56, 0), [
        patched((0.24, 0.23, 0.28), [(42, belly), (180, scale_c)], (0, 0, 0), 36, rot=(28, 0, 0),
                paint=paint3d.scales(scale_c, belly, 42)),
        ellipsoid(fin, (0.02, 0.09, 0.12), (0, 0.22, -0.04), 16, 10, rot=(-15, 0, 0),
                  paint=paint3d.fin("fin_dorsal", fin, (0, -0.11, 0.0))),
    ], [head, side_fin(-1), side_fin(1),
        Part("Tail", (0, 0.0, -0.26), [ellipsoid(fin, (0.02, 0.14, 0.09), (0, 0, -0.08), 16, 10,
                                                 paint=paint3d.fin("fin_tail", fin, (0, 0, 0.11)))])])
    legs = [Part("LegL" if side < 0 else "LegR", (side * 0.08, 0.36, 0), [
        cylinder("#ffb07a", 0.022, 0.30, (0, -0.15, 0), 8),
        ellipsoid("#e8eef5", (0.05, 0.035, 0.085), (0, -0.328, 0.025), 16, 10),
        ellipsoid("#5b8def", (0.051, 0.01, 0.086), (0, -0.356, 0.025), 16, 6),
    ]) for side in (-1, 1)]
    return Part("Finstep", (0, 0, 0), [], [body] + legs)


DESIGNS = {"woodknocker": woodknocker, "rootstomp": rootstomp, "finstep": finstep}


# -- motions --------------------------------------------------------------------------------------
def _track(part, prop, amplitude=(0, 0, 0), frequency=1.0, phase=0.0, offset=(0, 0, 0), rate=(0, 0, 0)):
    return {"part": part, "property": prop, "amplitude": list(amplitude), "frequency": frequency,
            "phase": phase, "offset": list(offset), "rate": list(rate)}


def motions(slug):
    """The four states. Idle first: it is where the animator starts and where Attack returns."""
    beat = {"woodknocker": 112, "rootstomp": 96, "finstep": 124}[slug] / 60.0
    idle = [
        _track("Body", "Position", (0, 0.008, 0), 0.7),
        _track("Body", "Rotation", (0, 0, 2), 0.35),
        _track("Body/Head", "Rotation", (4, 6, 0), 0.3),
        _track("Body/ArmL", "Rotation", (0, 0, 4), 0.7),
        _track("Body/ArmR", "Rotation", (0, 0, 4), 0.7, 0.5),
    ]
    dance = [
        _track("Body", "Position", (0, 0.035, 0), beat),
        _track("Body", "Rotation", (0, 18, 7), beat / 2),
        _track("Body/Head", "Rotation", (10, 0, 8), beat / 2, 0.25),
        _track("Body/ArmL", "Rotation", (20, 0, 28), beat, 0.0, (0, 0, -100)),
        _track("Body/ArmR", "Rotation", (20, 0, 28), beat, 0.5, (0, 0, 100)),
        _track("LegL", "Rotation", (18, 0, 0), beat / 2),
        _track("LegR", "Rotation", (18, 0, 0), beat / 2, 0.5),
    ]
    run = [
        _track("Body", "Position", (0, 0.02, 0), 6.0),
        _track("Body", "Rotation", (0, 0, 3), 3.0, 0.0, (10, 0, 0)),
        _track("Body/Head", "Rotation", (0, 0, 0), 1.0, 0.0, (-8, 0, 0)),
        _track("Body/ArmL", "Rotation", (40, 0, 0), 3.0, 0.5, (0, 0, -15)),
        _track("Body/ArmR", "Rotation", (40, 0, 0), 3.0, 0.0, (0, 0, 15)),
        _track("LegL", "Rotation", (38, 0, 0), 3.0),
        _track("LegR", "Rotation", (38, 0, 0), 3.0, 0.5),
    ]
    if slug == "woodknocker":
        attack = [  # three quick pecks with the steel-tipped beak
            _track("Body", "Rotation", (8, 0, 0), 4.0, 0.0, (12, 0, 0)),
            _track("Body/Head", "Rotation", (30, 0, 0), 4.0, 0.0, (18, 0, 0)),
            _track("Body/ArmL", "Rotation", (0, 0, 20), 4.0, 0.0, (0, 0, -50)),
            _track("Body/ArmR", "Rotation", (0, 0, 20), 4.0, 0.5, (0, 0, 50)),
        ]
        run.append(_track("Body/Tail", "Rotation", (15, 0, 0), 3.0))
        dance.append(_track("Body/Tail", "Rotation", (0, 25, 0), beat))
    elif slug == "rootstomp":
        attack = [  # a double stomp that shakes the crown
            _track("Body", "Position", (0, 0.05, 0), 2.86),
            _track("LegR", "Rotation", (40, 0, 0), 1.43, 0.0, (-20, 0, 0)),
            _track("Body/Head", "Rotation", (0, 0, 10), 5.7),
            _track("Body/ArmL", "Rotation", (0, 0, 30), 2.86, 0.0, (0, 0, -80)),
            _track("Body/ArmR", "Rotation", (0, 0, 30), 2.86, 0.0, (0, 0, 80)),
        ]
    else:
        attack = [  # a tail slap: a spin on the spot with the tail swinging out
            _track("Body", "Rotation", (0, 0, 0), 1.0, 0.0, (0, 0, 0), (0, 514, 0)),
            _track("Body/Tail", "Rotation", (0, 40, 0), 4.0),
            _track("Body/ArmL", "Rotation", (0, 0, 20), 4.0, 0.0, (0, 0, -60)),
            _track("Body/ArmR", "Rotation", (0, 0, 20), 4.0, 0.5, (0, 0, 60)),
        ]
        dance.append(_track("Body/Tail", "Rotation", (0, 30, 0), beat))
        run.append(_track("Body/Tail", "Rotation", (0, 25, 0), 3.0))
    return {"states": [
        {"name": "Idle", "duration": 0, "next": "", "blendSeconds": 0.2, "tracks": idle},
        {"name": "Dance", "duration": 0, "next": "", "blendSeconds": 0.15, "tracks": dance},
        {"name": "Run", "duration": 0, "next": "", "blendSeconds": 0.12, "tracks": run},
        {"name": "Attack", "duration": 0.7, "next": "Idle", "blendSeconds": 0.08, "tracks": attack},
    ]}


# -- glTF writing --------------------------------------------------------------------------------
def _to_gltf(v):
    return (-v[0], v[1], v[2])


def _solids(part):
    for s in part.solids:
        yield s
    for c in part.children:
        yield from _solids(c)


def atlas(part):
    """The painted tiles of a model: their layout in the atlas and the atlas' RGB rows."""
    tiles, seen = [], set()
    for s in _solids(part):
        if s.paint and s.paint.key not in seen:
            seen.add(s.paint.key)
            tiles.append((s.paint, s.surface))
    layout = paint3d.pack([p for p, _ in tiles])
    return layout, paint3d.paint_atlas(tiles, layout)


def gltf(part, bin_name, texture_name=None, layout=None):
    """The glTF document and its binary buffer for a model; with texture_name, every material
    takes that atlas as its base colour texture and every primitive gets TEXCOORD_0 (painted
    solids their tile, the others the atlas' white block)."""
    doc = {"asset": {"version": "2.0", "generator": MODEL_VERSION}, "scene": 0, "scenes": [{"nodes": [0]}],
           "nodes": [], "meshes": [], "materials": [], "accessors": [], "bufferViews": [], "buffers": []}
    if texture_name:
        doc["images"] = [{"uri": texture_name}]
        # linear filtering between mipmap levels, clamped at the atlas' edges
        doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 33071, "wrapT": 33071}]
        doc["textures"] = [{"source": 0, "sampler": 0}]
    blob = bytearray()
    materials = {}

    def material(colour):
        if colour not in materials:
            r, g, b = (_srgb_to_linear(c) for c in _hex(colour))
            materials[colour] = len(doc["materials"])
            pbr = {"baseColorFactor": [round(r, 6), round(g, 6), round(b, 6), 1.0], "metallicFactor": 0.0,
                   "roughnessFactor": 0.9}
            if texture_name:
                pbr["baseColorTexture"] = {"index": 0, "texCoord": 0}
            doc["materials"].append({"name": colour, "pbrMetallicRoughness": pbr})
        return materials[colour]

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        doc["bufferViews"].append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(doc["bufferViews"]) - 1

    def accessor(values, kind):
        if kind == "index":
            flat = [i for t in values for i in t]
            data = struct.pack("<%dI" % len(flat), *flat)
            doc["accessors"].append({"bufferView": view(data, 34963), "componentType": 5125, "count": len(flat),
                                     "type": "SCALAR"})
        else:
            flat = [round(x, 6) for v in values for x in v]
            data = struct.pack("<%df" % len(flat), *flat)
            acc = {"bufferView": view(data, 34962), "componentType": 5126, "count": len(values),
                   "type": "VEC%d" % len(values[0])}
            if kind == "position":
                acc["min"] = [round(min(v[i] for v in values), 6) for i in range(3)]
                acc["max"] = [round(max(v[i] for v in values), 6) for i in range(3)]
            doc["accessors"].append(acc)
        return len(doc["accessors"]) - 1

    def add(p):
        index = len(doc["nodes"])
        node = {"name": p.name}
        doc["nodes"].append(node)
        if any(p.at):
            node["translation"] = [round(x, 6) for x in _to_gltf(p.at)]
        if p.solids:
            prims = []
            for s in p.solids:
                pos = [_to_gltf(v) for v in s.pos]
                nrm = [_to_gltf(v) for v in s.nrm]
                tris = [(a, c, b) for (a, b, c) in s.tri]  # the mirror turns the winding over
                attributes = {"POSITION": accessor(pos, "position"), "NORMAL": accessor(nrm, "normal")}
                if texture_name:
                    if s.paint:
                        uv = [paint3d.tile_uv(layout, s.paint, a, b) for a, b in s.uv]
                    else:
                        uv = [paint3d.white_uv(layout)] * len(s.pos)
                    attributes["TEXCOORD_0"] = accessor(uv, "uv")
                colour = s.colour
                if s.colours:
                    # vertex colours are linear like every glTF colour; the material leaves them be
                    attributes["COLOR_0"] = accessor(
                        [tuple(_srgb_to_linear(c) for c in _hex(v)) + (1.0,) for v in s.colours], "colour")
                    colour = "#ffffff"
                prims.append({"attributes": attributes, "indices": accessor(tris, "index"),
                              "material": material(colour)})
            node["mesh"] = len(doc["meshes"])
            doc["meshes"].append({"name": p.name, "primitives": prims})
        children = [add(c) for c in p.children]
        if children:
            node["children"] = children
        return index

    add(part)
    doc["buffers"].append({"uri": bin_name, "byteLength": len(blob)})
    return doc, bytes(blob)


def write_model(slug, gltf_path, bin_path, motion_path, texture_path):
    design = DESIGNS[slug]()
    layout, rows = atlas(design)
    doc, blob = gltf(design, os.path.basename(bin_path), os.path.basename(texture_path), layout)
    for path, data in ((bin_path, blob), (texture_path, paint3d.png(rows)),
                       (gltf_path, json.dumps(doc, separators=(",", ":")).encode()),
                       (motion_path, json.dumps(motions(slug), indent=1).encode())):
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


def triangle_count(slug):
    def count(p):
        return sum(len(s.tri) for s in p.solids) + sum(count(c) for c in p.children)
    return count(DESIGNS[slug]())
