#!/usr/bin/env python3
"""Builds the content pack: copies the authored tables and texts, draws every picture,
synthesises every sound, renders every video clip, writes the shipped clip list, and checks that
every file the tables name exists.

    generate.py --source content --out build/content [--work DIR] [--jobs N] [--tables-only]

Only what changed since the last run is made again (see jobs.py). Everything is deterministic:
the same sources give the same files.
"""

import argparse
import hashlib
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source folder free of caches

import audio  # noqa: E402
import camera_art  # noqa: E402
import cast  # noqa: E402
import characters  # noqa: E402
import clips  # noqa: E402
import models3d  # noqa: E402
import paint3d  # noqa: E402
import scenes  # noqa: E402
import ui_art  # noqa: E402
import native_art  # noqa: E402
import verify  # noqa: E402
from draw import Mvg, OUTLINE, PNG_OPTS, convert_cmd, shade  # noqa: E402
from jobs import Job, Runner  # noqa: E402

VERSION = "wobblepop-content-1"
VIDEO_EXTENSIONS = (".mp4", ".mov", ".avi", ".mkv")
SOUND_BOARD_COLOURS = ["#ffcf5c", "#9ed36a", "#7fd6ff", "#ff9e80", "#b39ddb", "#80deea", "#f48fb1", "#c5e1a5",
                       "#9fa8da", "#a5d6a7"]


def _source_of(module):
    """The code of a module, for the cache key of jobs whose steps are its Python functions."""
    with open(module.__file__, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def copy_sources(source, out):
    """Copies every file of the content sources into the built content (only when it changed)."""
    copied = []
    for root, dirs, files in os.walk(source):
        dirs.sort()
        for f in sorted(files):
            src = os.path.join(root, f)
            rel = os.path.relpath(src, source)
            dst = os.path.join(out, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            with open(src, "rb") as a:
                data = a.read()
            if os.path.exists(dst):
                with open(dst, "rb") as b:
                    if b.read() == data:
                        copied.append(rel)
                        continue
            tmp = dst + ".tmp"
            with open(tmp, "wb") as b:
                b.write(data)
            os.replace(tmp, dst)
            copied.append(rel)
    return copied


class Pack:
    def __init__(self, out, work):
        self.out, self.work = out, work
        self.pictures = os.path.join(out, "pictures")
        self.sounds = os.path.join(out, "sounds")
        self.videos = os.path.join(out, "videos")
        self.server = os.path.join(out, "server", "videos")
        self.models = os.path.join(out, "models")
        self.sprites = os.path.join(work, "sprites")
        self.heroes = os.path.join(work, "heroes")
        self.scenes = os.path.join(work, "scenes")
        self.tmp = os.path.join(work, "tmp")
        for d in (self.pictures, self.sounds, self.videos, self.server, self.models, self.sprites, self.heroes,
                  self.scenes, self.tmp):
            os.makedirs(d, exist_ok=True)
        self.expected = {"pictures": set(), "sounds": set(), "videos": set(), "server": set(), "models": set()}

    def pic(self, name):
        self.expected["pictures"].add(name)
        return os.path.join(self.pictures, name)

    def model(self, name):
        self.expected["models"].add(name)
        return os.path.join(self.models, name)

    def snd(self, name):
        self.expected["sounds"].add(name)
        return os.path.join(self.sounds, name)

    # -- stage 1: drawings and sounds that need nothing else ------------------------------------
    def draw_jobs(self):
        jobs = []
        for slug in cast.VIDEO_CHARACTERS:
            d = characters.DESIGNS[slug]
            steps, outs = [], []
            w, h = int(characters.W * clips.SPRITE_SCALE), int(characters.H * clips.SPRITE_SCALE)
            for pose in characters.POSES:
                for eyes in characters.EYES:
                    for mouth in characters.MOUTHS:
                        o = os.path.join(self.sprites, clips.sprite_name(slug, pose, eyes, mouth))
                        steps.append(convert_cmd(characters.render_mvg(d, pose, eyes, mouth, clips.SPRITE_SCALE),
                                                 (w, h), o))
                        outs.append(o)
            jobs.append(Job("sprites/" + slug, outs, steps))
        for slug, d in characters.DESIGNS.items():
            for pose in ("a", "b"):
                o = os.path.join(self.heroes, "%s_%s.png" % (slug, pose))
                jobs.append(Job("hero/%s_%s" % (slug, pose), [o], [
                    convert_cmd(characters.render_mvg(d, pose, "open", 0 if pose == "a" else 2, 1.0),
                                (characters.W, characters.H), o)]))
        themes = sorted(set(v[0] for v in cast.CHARACTERS.values()))
        for theme in themes:
            o = os.path.join(self.scenes, theme + ".png")
            bg, m, post = scenes.scene_cmd_parts(theme, (clips.BG_W, clips.BG_H), seed=len(theme))
            jobs.append(Job("scene/" + theme, [o], [convert_cmd(m, (clips.BG_W, clips.BG_H), o, bg, post=post)]))
            o = os.path.join(self.scenes, theme + "_tall.png")
            bg, m, post = scenes.scene_cmd_parts(theme, (540, 960), seed=len(theme))
            jobs.append(Job("scene_tall/" + theme, [o], [convert_cmd(m, (540, 960), o, bg, post=post)]))
        for slug, (theme, _, _) in cast.CHARACTERS.items():
            o = self.pic(cast.call_bg(slug))
            bg, m, post = scenes.scene_cmd_parts(theme, (540, 960), seed=len(theme), dim=0.35, blur=5)
            jobs.append(Job("callbg/" + slug, [o], [convert_cmd(m, (540, 960), o, bg, post=post)]))
        for group in (ui_art.icons(), ui_art.tiles(), ui_art.flags(), native_art.pictures()):
            for name, (size, bg, m) in group.items():
                jobs.append(Job("ui/" + name, [self.pic(name)], [convert_cmd(m, size, self.pic(name), bg)]))
        jobs.append(Job("ui/logo.png", [self.pic("logo.png")], [ui_art.logo_cmd(self.pic("logo.png"))]))
        size, bg, m, post = camera_art.backdrop_parts()
        o = self.pic("camera_backdrop.png")
        jobs.append(Job("camera/backdrop", [o], [convert_cmd(m, size, o, bg, post=post)]))
        for name, (a, b) in (("loading_bar_bg.png", ("#3b2a5a", 0.55)), ("loading_bar_fill.png", ("#ffca28", 1.0))):
            m = Mvg().rrect(4, 4, 596, 44, 20, a, stroke=OUTLINE if b == 1.0 else None, width=4, opacity=b)
            jobs.append(Job("ui/" + name, [self.pic(name)], [convert_cmd(m, (600, 48), self.pic(name))]))
        m = Mvg().rrect(6, 6, 794, 794, 60, "#fffaf0", stroke="#7e57c2", width=10)
        jobs.append(Job("ui/panel.png", [self.pic("panel.png")], [convert_cmd(m, (800, 800), self.pic("panel.png"))]))
        # the AR characters' 3D models and their motions
        for slug in models3d.DESIGNS:
            outs = [self.model(slug + ".gltf"), self.model(slug + ".bin"), self.model(slug + "_motion.json"),
                    self.model(slug + "_paint.png")]
            step = lambda o=outs, s=slug: models3d.write_model(s, *o)  # noqa: E731
            step.cache_key = models3d.MODEL_VERSION + ":" + _source_of(models3d) + ":" + _source_of(paint3d)
            jobs.append(Job("model/" + slug, outs, [step]))
        # sounds
        for sid in cast.SFX:
            o = self.snd(sid + ".wav")
            jobs.append(Job("sfx/" + sid, [o], audio.sfx_cmds(sid, o, os.path.join(self.tmp, sid))))
        for name, (bpm, tracks) in cast.SONGS.items():
            o = self.snd(name)
            jobs.append(Job("song/" + name, [o], audio.song_cmds(tracks, bpm, o, os.path.join(self.tmp, name[:-4]))))
        return jobs

    # -- stage 2: pictures composed from the drawings ------------------------------------------
    def hero(self, slug, pose="a"):
        return os.path.join(self.heroes, "%s_%s.png" % (slug, pose))

    def avatar_cmd(self, slug, out, size=256, rounded=False, badge=None):
        """A portrait: the character's face framed on a round (or rounded-square) badge."""
        d = characters.DESIGNS[slug]
        badge = badge or d.badge
        face = d.face("a")
        eye_y = sum(y for _, y in face.eyes) / len(face.eyes)
        side = 360.0                          # a square of the design around the face
        cy = min(max((eye_y + face.mouth[1]) / 2 - 10, side / 2), characters.H - side / 2)
        k = size / side
        c = size / 2
        m, mask, ring = Mvg(), Mvg(), Mvg()
        if rounded:
            m.rrect(2, 2, size - 2, size - 2, size * 0.22, badge, stroke=None)
            mask.rrect(2, 2, size - 2, size - 2, size * 0.22, "#ffffff", stroke=None)
            ring.rrect(4, 4, size - 4, size - 4, size * 0.21, None, stroke=shade(badge, -0.45), width=size * 0.03)
        else:
            m.circle(c, c, c - 2, badge, stroke=None)
            mask.circle(c, c, c - 2, "#ffffff", stroke=None)
            ring.circle(c, c, c - 5, None, stroke=shade(badge, -0.45), width=size * 0.035)
        m.circle(c, c * 1.55, c * 0.9, shade(badge, 0.35), stroke=None, opacity=0.6)
        return ["convert", "-size", "%dx%d" % (size, size), "xc:none", "-draw", m.text(),
                "(", self.hero(slug), "-resize", "%dx" % round(characters.W * k), ")", "-gravity", "northwest",
                "-geometry", "%+d%+d" % (round(-(characters.W - side) / 2 * k), round(-(cy - side / 2) * k)),
                "-composite",
                "(", "-size", "%dx%d" % (size, size), "xc:none", "-draw", mask.text(), ")",
                "-compose", "DstIn", "-composite", "-compose", "Over",
                "-draw", ring.text()] + PNG_OPTS + [out]

    def compose_jobs(self):
        jobs = []
        for slug in characters.DESIGNS:
            o = self.pic(cast.avatar(slug))
            jobs.append(Job("avatar/" + slug, [o], [self.avatar_cmd(slug, o)], inputs=[self.hero(slug)]))
        for k, (sound, slug) in enumerate(cast.SOUND_BOARD):
            o = self.pic(cast.sound_board_icon(sound))
            tmp = os.path.join(self.tmp, "sb_%d.png" % k)
            note = Mvg()
            note.circle(128, 130, 24, "#ffffff", stroke=OUTLINE, width=4)
            ui_art.glyph_note(note, 128, 130, 30, "#7e57c2")
            steps = [self.avatar_cmd(slug, tmp, 160, rounded=True, badge=SOUND_BOARD_COLOURS[k % len(SOUND_BOARD_COLOURS)]),
                     ["convert", tmp, "-draw", note.text()] + PNG_OPTS + [o]]
            jobs.append(Job("sbicon/" + sound, [o], steps, inputs=[self.hero(slug)]))
        for slug in models3d.DESIGNS:
            o = self.pic("icon_ar_%s.png" % slug)
            jobs.append(Job("ar_icon/" + slug, [o], [self.avatar_cmd(slug, o, 200, rounded=True)],
                            inputs=[self.hero(slug)]))
        o = self.pic("app_icon.png")
        jobs.append(Job("ui/app_icon", [o], [self.avatar_cmd("woodknocker", o, 256, rounded=True)],
                        inputs=[self.hero("woodknocker")]))
        o = self.pic("noti_large.png")
        jobs.append(Job("ui/noti_large", [o], [self.avatar_cmd("woodknocker", o, 192)], inputs=[self.hero("woodknocker")]))
        jobs += self.intro_jobs()
        jobs += self.background_jobs()
        return jobs

    def intro_jobs(self):
        jobs = []
        sc = lambda t: os.path.join(self.scenes, t + "_tall.png")  # noqa: E731
        # page 1: a call from Woodknocker on a big phone
        phone = Mvg()
        phone.rrect(110, 150, 430, 770, 46, "#263238", stroke="#ffffff", width=12)
        phone.rrect(134, 200, 406, 700, 18, "#8fd3ff", stroke=None)
        phone.rrect(230, 170, 310, 182, 6, "#455a64", stroke=None)
        buttons = Mvg()
        buttons.circle(190, 640, 38, "#43a047", stroke="#ffffff", width=6)
        ui_art.glyph_handset(buttons, 190, 640, 44)
        buttons.circle(350, 640, 38, "#e53935", stroke="#ffffff", width=6)
        ui_art.glyph_handset(buttons, 350, 644, 44, rot=135)
        for k in range(3):
            r = 40 + 22 * k
            buttons.path("M %d,%d Q %d,%d %d,%d" % (440 + k * 10, 200 - r * 0.4, 440 + r, 220, 440 + k * 10, 240 + r * 0.4),
                         stroke="#ffffff", width=8)
        jobs.append(Job("intro/1", [self.pic("intro_1.png")], [[
            "convert", sc("forest"), "-draw", phone.text(),
            "(", self.hero("woodknocker"), "-resize", "270x", ")", "-geometry", "+135+250", "-composite",
            "-draw", buttons.text()] + PNG_OPTS + [self.pic("intro_1.png")]],
            inputs=[sc("forest"), self.hero("woodknocker")]))
        # page 2: chatting with Finstep
        chat = Mvg()
        for k, (x0, y0, x1, color) in enumerate(((40, 130, 380, "#ffffff"), (160, 260, 500, "#ffe066"),
                                                   (40, 390, 340, "#ffffff"))):
            chat.rrect(x0, y0, x1, y0 + 90, 36, color, width=6)
            for j in range(2):
                y = y0 + 32 + j * 22
                chat.line(x0 + 34, y, x1 - 60 - j * 40, y, stroke="#b0bec5", width=8)
        jobs.append(Job("intro/2", [self.pic("intro_2.png")], [[
            "convert", sc("beach"), "-draw", chat.text(),
            "(", self.hero("finstep", "b"), "-resize", "420x", ")", "-geometry", "+80+420", "-composite"]
            + PNG_OPTS + [self.pic("intro_2.png")]], inputs=[sc("beach"), self.hero("finstep", "b")]))
        # page 3: dancing in front of the camera
        cam = Mvg()
        for (x, y, dx, dy) in ((50, 120, 1, 1), (490, 120, -1, 1), (50, 880, 1, -1), (490, 880, -1, -1)):
            cam.polyline([(x, y + dy * 70), (x, y), (x + dx * 70, y)], stroke="#ffffff", width=12)
        cam.circle(96, 170, 16, "#e53935", stroke="#ffffff", width=4)
        cam.label(-100, -310, "REC", 34, "#ffffff", stroke=OUTLINE, width=2)
        for (x, y, s) in ((110, 330, 60), (430, 280, 70), (450, 520, 50)):
            ui_art.glyph_note(cam, x, y, s, "#ffffff")
        jobs.append(Job("intro/3", [self.pic("intro_3.png")], [[
            "convert", sc("grove"), "(", self.hero("rootstomp", "b"), "-resize", "440x", ")", "-geometry", "+50+330",
            "-composite", "-draw", cam.text()] + PNG_OPTS + [self.pic("intro_3.png")]],
            inputs=[sc("grove"), self.hero("rootstomp", "b")]))
        # step pictures: one badge per page
        for k, glyph in enumerate(("call", "chat", "dance"), start=1):
            m = Mvg()
            m.circle(60, 60, 54, "#ffeb04", stroke=OUTLINE, width=6)
            if glyph == "call":
                ui_art.glyph_handset(m, 60, 60, 56, OUTLINE)
            elif glyph == "chat":
                ui_art.glyph_bubbles(m, 60, 60, 70, "#ffffff", "#7fd6ff")
            else:
                ui_art.glyph_note(m, 60, 60, 56, OUTLINE)
            name = "intro_step_%d.png" % k
            jobs.append(Job("intro/step%d" % k, [self.pic(name)], [convert_cmd(m, (120, 120), self.pic(name))]))
        return jobs

    def background_jobs(self):
        jobs = []
        hills = Mvg()
        hills.path("M 0,760 Q 140,700 270,760 T 540,740 L 540,960 L 0,960 Z", fill="#7fd36b", stroke=None)
        hills.path("M 0,840 Q 180,800 330,850 T 540,830 L 540,960 L 0,960 Z", fill="#5fbf4f", stroke=None)
        o = self.pic("bg_home.png")
        jobs.append(Job("bg/home", [o], [[
            "convert", "-size", "540x960", "gradient:#8fd3ff-#fff3c4",
            "-draw", ui_art.bubbles_mvg(540, 700, 4).text(), "-draw", hills.text(),
            "(", self.hero("woodknocker"), "-resize", "170x", ")", "-geometry", "+20+730", "-composite",
            "(", self.hero("rootstomp"), "-resize", "190x", ")", "-geometry", "+175+700", "-composite",
            "(", self.hero("finstep"), "-resize", "170x", ")", "-geometry", "+355+735", "-composite",
        ] + PNG_OPTS + [o]], inputs=[self.hero(s) for s in ("woodknocker", "rootstomp", "finstep")]))
        o = self.pic("bg_loading.png")
        jobs.append(Job("bg/loading", [o], [[
            "convert", "-size", "540x960", "gradient:#5e35b1-#ff80ab",
            "-draw", ui_art.bubbles_mvg(540, 960, 9, n=40).text(),
            "(", self.hero("woodknocker", "b"), "-resize", "300x", ")", "-geometry", "+120+420", "-composite",
        ] + PNG_OPTS + [o]], inputs=[self.hero("woodknocker", "b")]))
        return jobs

    # -- stage 3: clips --------------------------------------------------------------------------
    def clip_path(self, plan):
        if plan.shipped:
            self.expected["videos"].add(plan.name)
            return os.path.join(self.videos, plan.name)
        self.expected["server"].add(plan.name)
        return os.path.join(self.server, plan.name)

    def clip_jobs(self):
        jobs = []
        for plan in cast.all_clips():
            bg = os.path.join(self.scenes, plan.theme + ".png")
            jobs.append(clips.clip_job(plan, self.tmp, self.sprites, bg, self.clip_path(plan), self.sounds))
        return jobs

    def thumb_jobs(self):
        jobs = []
        for plan in cast.FEED_CLIPS:
            src = self.clip_path(plan)
            o = self.pic(cast.thumbnail(plan.name))
            jobs.append(Job("thumb/" + plan.name, [o], [[
                "ffmpeg", "-y", "-v", "error", "-nostdin", "-threads", "1", "-ss", "1.6", "-i", src,
                "-frames:v", "1", "-vf", "scale=270:480", "-fflags", "+bitexact", "-flags:v", "+bitexact", o]],
                inputs=[src]))
        return jobs

    # -- finishing -------------------------------------------------------------------------------
    def prune(self):
        """Removes media a previous run made that this plan no longer has."""
        for key, folder in (("pictures", self.pictures), ("sounds", self.sounds), ("videos", self.videos),
                            ("server", self.server), ("models", self.models)):
            for f in os.listdir(folder):
                if f == "filelist.txt" and key == "videos":
                    continue
                if f not in self.expected[key]:
                    os.remove(os.path.join(folder, f))

    def write_filelist(self):
        names = sorted(f for f in os.listdir(self.videos) if os.path.splitext(f)[1].lower() in VIDEO_EXTENSIONS)
        text = "".join(n + "\n" for n in names)
        for path in (os.path.join(self.out, "filelist.txt"), os.path.join(self.videos, "filelist.txt")):
            with open(path + ".tmp", "w") as f:
                f.write(text)
            os.replace(path + ".tmp", path)
        return names


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--source", required=True, help="the content sources folder (content/)")
    ap.add_argument("--out", required=True, help="the built content folder")
    ap.add_argument("--work", help="folder for intermediate files (default: OUT-work)")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("WP_CONTENT_JOBS", "0")) or os.cpu_count() or 2)
    ap.add_argument("--tables-only", action="store_true", help="copy the sources, make no media")
    ap.add_argument("--stamp", help="file to touch when everything succeeded")
    args = ap.parse_args()

    t0 = time.time()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    copy_sources(args.source, out)
    tables = verify.load_tables(os.path.join(out, "tables"))
    if not args.tables_only:
        work = os.path.abspath(args.work or out.rstrip("/") + "-work")
        pack = Pack(out, work)
        runner = Runner(os.path.join(work, "cache"), args.jobs, VERSION)
        runner.run("draw", pack.draw_jobs())
        runner.run("compose", pack.compose_jobs())
        runner.run("clips", pack.clip_jobs())
        runner.run("thumbs", pack.thumb_jobs())
        pack.prune()
        shipped = pack.write_filelist()
        problems = verify.check(out, tables, shipped_expected=sorted(pack.expected["videos"]))
        if problems:
            for p in problems:
                print("content: " + p, file=sys.stderr)
            return 1
        print("content: %d pictures, %d sounds, %d shipped clips, %d server clips; %d jobs rebuilt, %d up to date; "
              "%.1fs with %d workers" % (len(pack.expected["pictures"]), len(pack.expected["sounds"]), len(shipped),
                                         len(pack.expected["server"]), runner.ran, runner.skipped,
                                         time.time() - t0, args.jobs), file=sys.stderr)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(VERSION + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
