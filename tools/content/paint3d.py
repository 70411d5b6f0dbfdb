"""Painted details of the AR characters: one texture atlas per character (a PNG next to its model)
holding a tile per painted surface, and a white block that every unpainted surface samples, so a
part keeps the plain colour of its material.

A tile is painted texel by texel: the solid that owns it maps each texel back to the point of its
surface (in the solid's own frame, before it is placed), and the tile's painter gives the colour
there. Patterns are therefore laid on the 3D surface and stay undistorted wherever the solid's
parametrisation squeezes them (the poles of an ellipsoid, the caps of a cylinder). Painters work
in display (sRGB) values, 0..1, like every colour of the models.

Tiles keep a gutter of texels painted past their edges (around the seam, the pattern continues;
at a pole it holds the pole's colour), so linear filtering and the first mipmap levels never
mix in a neighbouring tile. The renderer uses at most kMaxLevel levels below the full size.
"""

import math
import struct
import zlib

ATLAS = 512          # pixels across, and at most down (the rows the tiles need, in steps of 64)
GUTTER = 4           # texels painted past a tile's edges
WHITE = 8            # the white block's side (unpainted surfaces sample its centre)
MAX_LEVEL = 2        # the renderer's last mipmap level: GUTTER >> MAX_LEVEL texels still guard


class Paint:
    """A tile: `key` names it (solids with the same key share it), `size` is its (w, h) in texels,
    `fn(p, d)` the colour at the surface point p whose unit parameter direction is d."""

    def __init__(self, key, size, fn):
        self.key, self.size, self.fn = key, size, fn


# -- pattern helpers --------------------------------------------------------------------------------
def hexc(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def scale(c, k):
    return tuple(min(1.0, x * k) for x in c)


def smooth(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def _hash(ix, iy, iz, seed):
    n = (ix * 73856093) ^ (iy * 19349663) ^ (iz * 83492791) ^ (seed * 2654435761)
    n &= 0xffffffff
    n = ((n ^ (n >> 13)) * 1274126177) & 0xffffffff
    return ((n ^ (n >> 16)) & 0xffff) / 65535.0


def noise(x, y, z, seed=0):
    """Value noise in 0..1, smooth between integer lattice points."""
    ix, iy, iz = math.floor(x), math.floor(y), math.floor(z)
    fx, fy, fz = x - ix, y - iy, z - iz
    fx, fy, fz = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy), fz * fz * (3 - 2 * fz)

    def h(a, b, c):
        return _hash(ix + a, iy + b, iz + c, seed)
    x00 = h(0, 0, 0) + (h(1, 0, 0) - h(0, 0, 0)) * fx
    x10 = h(0, 1, 0) + (h(1, 1, 0) - h(0, 1, 0)) * fx
    x01 = h(0, 0, 1) + (h(1, 0, 1) - h(0, 0, 1)) * fx
    x11 = h(0, 1, 1) + (h(1, 1, 1) - h(0, 1, 1)) * fx
    y0 = x00 + (x10 - x00) * fy
    y1 = x01 + (x11 - x01) * fy
    return y0 + (y1 - y0) * fz


def _angle(a, b):
    """Degrees between two unit vectors."""
    return math.degrees(math.acos(max(-1.0, min(1.0, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]))))


def _unit(v):
    n = math.sqrt(sum(x * x for x in v)) or 1.0
    return tuple(x / n for x in v)


# -- painters ---------------------------------------------------------------------------------------
def eye(iris):
    """An eye looking along +z: pupil, a streaked iris with a dark rim, the white, and two
    highlights up on the character's right (the viewer's left when it faces the camera)."""
    iris_c, pupil, white = hexc(iris), hexc("#111111"), hexc("#ffffff")
    rim = scale(iris_c, 0.55)
    # a catchlight in the pupil, clear of the texels the eye's crisp edges skip, a small one
    # opposite
    big, small = _unit((0.105, 0.12, 0.987)), _unit((-0.13, -0.14, 0.98))

    def fn(p, d, part=None):
        a = math.degrees(math.acos(max(-1.0, min(1.0, d[2]))))
        phi = math.atan2(d[1], d[0])
        if a < 17:
            c = mix(pupil, hexc("#2a2a3a"), smooth(10, 17, a) * 0.5)
        elif a < 33:
            streak = 0.5 + 0.5 * math.sin(phi * 23 + 3 * noise(phi * 2, a * 0.2, 0, 5))
            c = scale(iris_c, 0.82 + 0.3 * streak + 0.25 * smooth(26, 18, a))
            c = mix(c, rim, smooth(29, 33, a))
        else:
            c = mix(white, hexc("#d9dde8"), smooth(50, 95, a))
        c = mix(c, white, smooth(5.0, 3.9, _angle(d, big)))
        return mix(c, white, smooth(2.9, 2.0, _angle(d, small)) * 0.85)
    return Paint("eye", (64, 128), fn)


def _grain(p, base, seed, freq=34.0):
    """Wood grain: growth rings around a vertical axis off to one side, wobbled by noise, with
    fine streaks along the grain."""
    x, y, z = p
    r = math.hypot(x - 0.31, z + 0.17) * freq + 2.2 * noise(x * 9, y * 2.5, z * 9, seed)
    band = 0.5 + 0.5 * math.sin(2 * math.pi * r)
    streak = noise(x * 60, y * 7, z * 60, seed + 1)
    return scale(base, 1.04 - 0.16 * smooth(0.55, 1.0, band) - 0.1 * streak)


def _knot(p, c, a, radius, seed):
    """A knot: dark concentric rings around a point a away (in degrees or metres, like radius),
    a darker core."""
    if a > radius * 1.25:
        return c
    ring = 0.5 + 0.5 * math.cos(2 * math.pi * a / (radius * 0.28) + 1.5 * noise(p[0] * 30, p[1] * 30, p[2] * 30, seed))
    k = smooth(radius * 1.25, radius * 0.6, a)
    c = scale(c, 1 - 0.22 * ring * k)
    return scale(c, 1 - 0.45 * smooth(radius * 0.3, radius * 0.12, a))


def wood_head(wood, blush, cheeks):
    """Woodknocker's head: grain, and a soft round blush on each cheek."""
    base, blush_c = hexc(wood), hexc(blush)

    def fn(p, d, part=None):
        c = _grain(p, base, 11)
        for cheek in cheeks:
            c = mix(c, blush_c, 0.8 * smooth(15, 7, _angle(d, cheek)))
        return c
    return Paint("head", (256, 128), fn)


def wood_body(wood, belly, belly_edge, knots):
    """Woodknocker's body (pole to the front): a pale belly with soft feather scallops and a
    darker line along its edge, grain and knots elsewhere."""
    base, belly_c = hexc(wood), hexc(belly)

    def fn(p, d, part=None):
        a = math.degrees(math.acos(max(-1.0, min(1.0, d[2]))))
        if a < belly_edge:
            # rows of scallops across the belly, the way the feathers lie (not rings around
            # the pole, which would meet in a whorl at its middle)
            row = (d[1] + 1) * 7.0
            s = math.cos(d[0] * 22 + (math.floor(row) % 2) * math.pi)
            scallop = smooth(0.6, 1.0, (row % 1.0) + 0.22 * s)
            c = scale(belly_c, 1.02 - 0.08 * scallop)
        else:
            c = _grain(p, base, 13)
            for centre, radius in knots:
                c = _knot(p, c, _angle(d, centre), radius, 17)
        edge = abs(a - belly_edge)
        return scale(c, 1 - 0.22 * smooth(2.2, 0.6, edge))
    return Paint("body", (256, 160), fn)


def feathers(colour):
    """Wings and tail: feather tips in rows along the part, with a fine grain."""
    base = hexc(colour)

    def fn(p, d, part=None):
        phi = math.atan2(d[2], d[0])
        row = (d[1] + 1) * 3.5
        tip = smooth(0.7, 1.0, (row % 1.0) + 0.18 * math.cos(phi * 4))
        streak = noise(p[0] * 80, p[1] * 20, p[2] * 80, 23)
        return scale(base, 1.06 - 0.2 * tip - 0.08 * streak)
    return Paint("feathers", (96, 64), fn)


def bark(colour, dark, heart, radius, knot=None, key="bark", size=(256, 192), furrows=7, rings=15):
    """Rootstomp's trunk and arms (cylinders of the given cap radius): furrowed bark on the side
    with a knot, growth rings on the caps, a rim of bark round them."""
    base, furrow, heart_c = hexc(colour), hexc(dark), hexc(heart)

    def fn(p, d, part="side"):
        x, y, z = p
        if part != "side":
            rr = math.hypot(x, z) / radius
            r = rr * rings + 1.4 * noise(x / radius * 3, 0, z / radius * 3, 31)
            ring = 0.5 + 0.5 * math.sin(2 * math.pi * r)
            c = scale(heart_c, 1.03 - 0.14 * ring)
            return mix(c, furrow, smooth(0.8, 0.95, rr))
        phi = math.atan2(z, x)
        wobble = 0.9 * noise(x * 6, y * 5, z * 6, 29) + 0.35 * noise(x * 20, y * 14, z * 20, 30)
        ridge = abs(math.sin(phi * furrows + wobble * 2.4))
        c = mix(scale(furrow, 0.8), scale(base, 1.1), smooth(0.08, 0.6, ridge))
        c = scale(c, 0.94 + 0.12 * noise(x * 40, y * 40, z * 40, 32))
        return _knot(p, c, math.dist(p, knot), 0.06, 33) if knot else c
    return Paint(key, size, fn)


def mushroom(cap, gill):
    """The mushroom's cap: white speckles over the red top, cream gills underneath."""
    cap_c, gill_c, speck = hexc(cap), hexc(gill), hexc("#fff6ea")
    spots = []
    for k in range(22):  # spread over the top like the seeds of a sunflower
        y = 1 - (k + 0.5) / 22 * 1.15
        r = math.sqrt(max(0.0, 1 - y * y))
        a = k * 2.39996
        spots.append(((r * math.cos(a), y, r * math.sin(a)), 8 + 6 * _hash(k, 0, 0, 41)))

    def fn(p, d, part=None):
        if d[1] < -0.18:
            phi = math.atan2(d[2], d[0])
            line = 0.5 + 0.5 * math.cos(phi * 44)
            c = scale(gill_c, 1.02 - 0.2 * line * smooth(-0.2, -0.5, d[1]))
            return scale(c, 1 - 0.35 * smooth(-0.8, -1.0, d[1]))
        c = scale(cap_c, 1.06 - 0.12 * noise(p[0] * 120, p[1] * 120, p[2] * 120, 43))
        for centre, radius in spots:
            c = mix(c, speck, smooth(radius, radius * 0.8, _angle(d, centre)))
        return mix(c, gill_c, smooth(-0.05, -0.18, d[1]))
    return Paint("mushroom", (128, 64), fn)


def leaves(colour, light):
    """The leafy crown: dapples of a lighter green and dark gaps between leaf clusters."""
    base, light_c = hexc(colour), hexc(light)

    def fn(p, d, part=None):
        x, y, z = d
        n = noise(x * 5, y * 5, z * 5, 51)
        cells = noise(x * 7, y * 7, z * 7, 52)
        c = mix(scale(base, 0.88), light_c, smooth(0.45, 0.8, n) * 0.6)
        return scale(c, 1.04 - 0.16 * smooth(0.3, 0.1, cells))
    return Paint("leaves", (128, 96), fn)


def scales(colour, belly, belly_edge):
    """Finstep's body (pole to the front): rows of overlapping round scales, each with a darker
    rim and a light top, over the back and sides, fading out towards the tail; a soft pale
    belly in front."""
    base, belly_c = hexc(colour), hexc(belly)

    def fn(p, d, part=None):
        a = math.degrees(math.acos(max(-1.0, min(1.0, d[2]))))
        if a < belly_edge:
            c = scale(belly_c, 1.02 - 0.06 * smooth(0, belly_edge, a))
        else:
            phi = math.atan2(d[1], d[0]) / (2 * math.pi) * 30
            row = (a - belly_edge) / 8.5
            fx = (phi + 0.5 * (math.floor(row) % 2)) % 1.0 - 0.5
            fy = row % 1.0
            dist = math.hypot(fx, fy * 0.8)
            c = scale(base, 1.08 - 0.2 * smooth(0.38, 0.52, dist) + 0.08 * smooth(0.3, 0.05, dist))
            # Towards the tail the rows would shrink into a whorl: they fade into plain skin.
            c = mix(c, scale(base, 0.97), smooth(128, 150, a))
        return scale(c, 1 - 0.18 * smooth(2.0, 0.5, abs(a - belly_edge)))
    return Paint("scales", (256, 192), fn)


def fin(key, colour, origin, rays=11, length=0.2):
    """A fin, thin along x: rays spreading from where it joins the body, tips lighter."""
    base, ray_c, tip = hexc(colour), hexc("#e07a22"), hexc("#ffe2b8")

    def fn(p, d, part=None):
        vy, vz = p[1] - origin[1], p[2] - origin[2]
        ang = math.atan2(vz, vy)
        r = math.hypot(vy, vz) / length
        line = smooth(0.75, 0.97, 0.5 + 0.5 * math.cos(ang * rays * 2))
        c = mix(base, ray_c, 0.55 * line * smooth(0.05, 0.3, r))
        return mix(c, tip, 0.6 * smooth(0.6, 1.0, r))
    return Paint(key, (64, 64), fn)


# -- the atlas ------------------------------------------------------------------------------------
class Layout:
    """Where the tiles lie: places[key] = (x, y) of a tile's first inner texel; the atlas'
    height."""

    def __init__(self, places, height):
        self.places, self.height = places, height


def pack(paints):
    """Places the tiles (with their gutters) in rows across the atlas, after the white block;
    the atlas is as high as its rows need, rounded up to 64 (memory is what a character's
    texture costs on every device)."""
    places, x, y, row = {}, WHITE + 2 * GUTTER, 0, WHITE
    for p in paints:
        w, h = p.size[0] + 2 * GUTTER, p.size[1] + 2 * GUTTER
        if x + w > ATLAS:
            x, y, row = 0, y + row, 0
        if y + h > ATLAS:
            raise ValueError("the texture atlas is full at " + p.key)
        places[p.key] = (x + GUTTER, y + GUTTER)
        x += w
        row = max(row, h)
    return Layout(places, min(ATLAS, (y + row + 63) // 64 * 64))


def white_uv(layout):
    return ((WHITE / 2) / ATLAS, (WHITE / 2) / layout.height)


def tile_uv(layout, paint, s, t):
    """The atlas coordinates (origin top left) of a tile's parameter point: s, t in 0..1 run
    from the first texel's centre to the last's."""
    (x, y), (w, h) = layout.places[paint.key], paint.size
    return ((x + 0.5 + s * (w - 1)) / ATLAS, (y + 0.5 + t * (h - 1)) / layout.height)


def paint_atlas(tiles, layout):
    """tiles: [(Paint, surface)] with surface(s, t) -> (p, d, part) for one solid of each tile;
    the RGB rows of the atlas."""
    img = [bytearray(b"\xff" * (ATLAS * 3)) for _ in range(layout.height)]
    for paint, surface in tiles:
        x0, y0 = layout.places[paint.key]
        w, h = paint.size
        for j in range(-GUTTER, h + GUTTER):
            row = img[y0 + j]
            for i in range(-GUTTER, w + GUTTER):
                c = paint.fn(*surface(i / (w - 1), j / (h - 1)))
                k = (x0 + i) * 3
                row[k:k + 3] = bytes(max(0, min(255, int(v * 255 + 0.5))) for v in c)
    return img


def png(rows):
    """An 8-bit RGB PNG without time chunks: the same rows give the same bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    head = struct.pack(">IIBBBBB", len(rows[0]) // 3, len(rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
