"""Video clips: a character sprite animated over its backdrop, lip-synced to its voice.

The face state of every frame (pose, eyes, mouth) is decided here: blinks come from a seeded
schedule, the mouth follows the loudness of the speech, the pose follows the clip's action. The
frames are links to the pre-drawn sprites of those states; ffmpeg adds the motion (bob, sway,
wobble, screen shake), the backdrop and the sound, and encodes small portrait H.264 + AAC.
"""

import hashlib
import os
import random

import audio

# The mixing and encoding steps are Python code: their cache key is the code itself, so that an
# edit here (or in the audio helpers they call) remakes the clips.
_HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_KEY = hashlib.sha256(b"".join(open(os.path.join(_HERE, f), "rb").read()
                                     for f in ("clips.py", "audio.py"))).hexdigest()

FPS = 15
VIDEO_W, VIDEO_H = 360, 640
BG_W, BG_H = 384, 683          # backdrop drawn a little larger than the frame, for screen shake
SPRITE_SCALE = 0.86            # design canvas 400x520 -> 344x447 in the video


def sprite_name(slug, pose, eyes, mouth):
    return "%s_%s_%s_%d.png" % (slug, pose, eyes, mouth)


class ClipPlan:
    """What one clip shows and says.

    action: "talk", "peck", "stomp", "walk" or "dance".
    speech: the spoken line (may be empty for a dance), voice: audio.Voice.
    bed: WAV under the voice (a song of the pack) and its volume.
    sfx: [(time in s, instrument)] struck sounds, e.g. knocks or stomps.
    bpm: tempo for "dance".
    """

    def __init__(self, name, slug, theme, action, speech, voice, bed=None, bed_vol=0.12, sfx=(),
                 bpm=112, duration=None, shipped=True, lead=0.7):
        self.name, self.slug, self.theme, self.action = name, slug, theme, action
        self.speech, self.voice, self.bed, self.bed_vol = speech, voice, bed, bed_vol
        self.sfx, self.bpm, self.duration, self.shipped, self.lead = list(sfx), bpm, duration, shipped, lead


def _frame_states(plan, n_frames, speech_env, lead):
    rnd = random.Random(plan.name)
    blink = set()
    t = 0.8 + rnd.uniform(0, 1.0)
    while t < n_frames / FPS:
        f = int(t * FPS)
        blink.update((f, f + 1))
        t += rnd.uniform(1.8, 3.6)
    beat = 60.0 / plan.bpm
    sfx_frames = [int(s * FPS) for s, _ in plan.sfx]
    states = []
    for i in range(n_frames):
        t = i / float(FPS)
        k = int((t - lead) * FPS)
        level = speech_env[k] if 0 <= k < len(speech_env) else 0.0
        mouth = 2 if level > 0.5 else (1 if level > 0.16 else 0)
        pose = "a"
        if plan.action == "dance":
            beat_i = int(t / beat)
            pose = "b" if beat_i % 2 else "a"
            if level == 0 and (t % (2 * beat)) < beat * 0.5 and t > lead + 0.3:
                mouth = 1
        elif plan.action == "walk":
            pose = "b" if int(t / 0.3) % 2 else "a"
        elif plan.action in ("peck", "stomp"):
            if any(0 <= i - f < 3 for f in sfx_frames):
                pose = "b"
            elif level > 0.55 and int(t / 0.8) % 3 == 1:
                pose = "b"
        else:  # talk: a gesture now and then while speaking loudly
            if level > 0.5 and int(t / 0.9) % 3 == 2:
                pose = "b"
        eyes = "closed" if i in blink else "open"
        states.append((pose, eyes, mouth))
    return states


def _motion(plan):
    """ffmpeg expressions: (dx, dy, rotation in radians, shake x, shake y)."""
    beat_hz = plan.bpm / 60.0
    if plan.action == "dance":
        return ("36*sin(PI*%f*t/2)" % beat_hz, "-abs(18*sin(PI*%f*t))" % beat_hz,
                "0.11*sin(PI*%f*t)" % beat_hz, "0", "0")
    if plan.action == "walk":
        return ("42*sin(2*PI*0.2*t)", "-abs(8*sin(2*PI*1.667*t))", "0.04*sin(2*PI*1.667*t)", "0", "0")
    shake = "0"
    if plan.action == "stomp" and plan.sfx:
        windows = "+".join("between(t,%.2f,%.2f)" % (s, s + 0.25) for s, _ in plan.sfx)
        shake = "5*sin(2*PI*13*t)*(%s)" % windows
    return ("0", "4*sin(2*PI*1.2*t)", "0.03*sin(2*PI*0.55*t)", shake, shake.replace("13", "17"))


def _link_frames(seq_dir, sprite_dir, slug, states):
    if os.path.isdir(seq_dir):
        for f in os.listdir(seq_dir):
            os.remove(os.path.join(seq_dir, f))
    os.makedirs(seq_dir, exist_ok=True)
    for i, (pose, eyes, mouth) in enumerate(states):
        target = os.path.relpath(os.path.join(sprite_dir, sprite_name(slug, pose, eyes, mouth)), seq_dir)
        os.symlink(target, os.path.join(seq_dir, "%04d.png" % i))


def clip_job(plan, work, sprite_dir, bg_png, out_path, song_dir):
    from jobs import Job
    tmp = os.path.join(work, "clip_" + plan.name.replace(".", "_"))
    speech = tmp + "_speech.wav"
    mixed = tmp + "_mix.wav"
    seq_dir = tmp + "_frames"
    steps = []
    inputs = [bg_png]
    if plan.speech:
        steps += audio.speech_cmds(plan.speech, plan.voice, speech, tmp)
    else:
        steps.append(audio.SOX + ["-n"] + audio.WAV_OUT + [speech, "trim", "0", "0.1"])
    sfx_parts = []
    for k, (t, inst) in enumerate(plan.sfx):
        p = "%s_sfx%d.wav" % (tmp, k)
        n = int(0.35 * audio.RATE)
        steps.append(audio.SOX + ["-n"] + audio.WAV_OUT + [p] + audio.instrument_chain(inst, n, 0, 1.0) +
                     ["pad", "%.3f" % t])
        sfx_parts.append(p)
    bed = os.path.join(song_dir, plan.bed) if plan.bed else None
    if bed:
        inputs.append(bed)

    state = {}

    def mix():
        import subprocess
        sp_len = audio.wav_duration(speech) if plan.speech else 0.0
        lead = plan.lead
        dur = plan.duration or max(6.0, min(9.5, lead + sp_len + 1.1))
        state["dur"] = dur
        padded = tmp + "_speech_pad.wav"
        subprocess.run(audio.SOX + [speech] + audio.WAV_OUT + [padded, "pad", "%.3f" % lead], check=True)
        parts = [("1.0", padded)] + [("0.9", p) for p in sfx_parts]
        if bed:
            parts.append(("%.2f" % plan.bed_vol, bed))
        if len(parts) == 1:
            cmd = audio.SOX + [padded]
        else:
            cmd = audio.SOX + ["-m"]
            for vol, p in parts:
                cmd += ["-v", vol, p]
        n_samples = int(round(dur * audio.RATE))
        cmd += audio.WAV_OUT + [mixed, "pad", "0", "%.3f" % dur, "trim", "0", "%ds" % n_samples,
                                "fade", "0", "%ds" % n_samples, "0.3", "gain", "-n", "-1"]
        subprocess.run(cmd, check=True, stderr=subprocess.DEVNULL)
        env = audio.wav_envelope(speech, FPS) if plan.speech else []
        n_frames = int(round(dur * FPS))
        _link_frames(seq_dir, sprite_dir, plan.slug, _frame_states(plan, n_frames, env, lead))
    mix.cache_key = "mix:" + SOURCE_KEY
    steps.append(mix)

    def encode():
        import subprocess
        dx, dy, rot, sx, sy = _motion(plan)
        fc = ("[0:v]crop=%d:%d:x='%d+(%s)':y='%d+(%s)',format=rgba[bg];"
              "[1:v]format=rgba,rotate=a='%s':c=none:ow=iw+110:oh=ih+30[ch];"
              "[bg][ch]overlay=x='(W-w)/2+(%s)':y='H-h-16+(%s)':eval=frame:format=auto,format=yuv420p[v]") % (
            VIDEO_W, VIDEO_H, (BG_W - VIDEO_W) // 2, sx, (BG_H - VIDEO_H) // 2, sy, rot, dx, dy)
        cmd = ["ffmpeg", "-y", "-v", "error", "-nostdin", "-threads", "1", "-filter_threads", "1",
               "-filter_complex_threads", "1",
               "-loop", "1", "-framerate", str(FPS), "-i", bg_png,
               "-framerate", str(FPS), "-i", os.path.join(seq_dir, "%04d.png"),
               "-i", mixed,
               "-filter_complex", fc, "-map", "[v]", "-map", "2:a", "-t", "%.3f" % state["dur"], "-r", str(FPS),
               "-c:v", "libx264", "-preset", "veryfast", "-crf", "30", "-g", str(FPS * 2),
               "-x264-params", "threads=1", "-pix_fmt", "yuv420p",
               "-c:a", "aac", "-b:a", "64k", "-ar", str(audio.RATE), "-ac", "1",
               "-movflags", "+faststart", "-map_metadata", "-1", "-fflags", "+bitexact",
               "-flags:v", "+bitexact", "-flags:a", "+bitexact", out_path]
        subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    encode.cache_key = "encode:" + SOURCE_KEY
    steps.append(encode)

    key = repr((plan.name, plan.slug, plan.theme, plan.action, plan.speech, vars(plan.voice) if plan.voice else None,
                plan.bed, plan.bed_vol, plan.sfx, plan.bpm, plan.duration, plan.lead))
    sprites = [os.path.join(sprite_dir, sprite_name(plan.slug, p, e, m))
               for p in ("a", "b") for e in ("open", "closed") for m in (0, 1, 2)]
    return Job("clip/" + plan.name, [out_path], steps, inputs=inputs + sprites, key_extra=key)
