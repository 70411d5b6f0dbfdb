"""Sounds and music of the pack, synthesised with sox; voices spoken by espeak-ng.

Music is written as step patterns and rendered one track per sox call (each note is one effects
chain, chains separated by ":" are concatenated by sox), then the tracks are mixed. Every note
lasts a whole number of samples, so a song is exactly steps x step length long and loops without
a seam.
"""

import random
import struct
import wave

RATE = 44100
SOX = ["sox", "-R", "-D"]          # repeatable noise, no dither: byte-identical rebuilds
WAV_OUT = ["-r", str(RATE), "-c", "1", "-b", "16"]

NOTE_INDEX = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8,
              "A": 9, "A#": 10, "B": 11}


def note_freq(name):
    octave = int(name[-1])
    semis = NOTE_INDEX[name[:-1]] + 12 * (octave + 1) - 69
    return 440.0 * 2 ** (semis / 12.0)


def _f(v):
    return "%.2f" % v


# Instruments: the effects chain of one note that lasts n samples at frequency f. Struck
# instruments sound for their natural length and are padded with silence to the note's length.
HIT_SECONDS = {"kick": 0.18, "stomp": 0.32, "snare": 0.14, "hat": 0.045, "knock": 0.08, "bubble": 0.1,
               "marimba": 0.45, "bell": 1.2}


def instrument_chain(inst, n, freq, vol):
    hit = HIT_SECONDS.get(inst)
    L = min(n, int(hit * RATE)) if hit else n
    d = L / RATE
    env = ["fade", "l", "0", "%ds" % L, "%ds" % L]  # struck: decays over the whole hit
    if inst == "pluck":
        c = ["synth", "%ds" % L, "pluck", _f(freq), "fade", "0", "%ds" % L, _f(min(0.05, d / 3))]
    elif inst == "marimba":
        c = ["synth", "%ds" % L, "sine", _f(freq), "sine", "mix", _f(freq * 4)] + env
    elif inst == "bell":
        c = ["synth", "%ds" % L, "sine", _f(freq), "sine", "mix", _f(freq * 2.76)] + env
    elif inst == "square":
        c = ["synth", "%ds" % L, "square", _f(freq), "vol", "0.45", "lowpass", "2500", "fade", "0.005", "%ds" % L,
             _f(min(0.06, d / 2))]
    elif inst == "bass":
        c = ["synth", "%ds" % L, "triangle", _f(freq), "fade", "0.005", "%ds" % L, _f(min(0.05, d / 2))]
    elif inst == "pad":
        c = ["synth", "%ds" % L, "sine", _f(freq), "sine", "mix", _f(freq * 1.5), "vol", "0.6", "fade", "h",
             _f(min(0.3, d / 3)), "%ds" % L, _f(min(0.4, d / 2))]
    elif inst == "kick":
        c = ["synth", "%ds" % L, "sine", "160:45"] + env
    elif inst == "stomp":
        c = ["synth", "%ds" % L, "sine", "110:30", "sine", "mix", "55"] + env
    elif inst == "snare":
        c = ["synth", "%ds" % L, "noise", "vol", "0.3", "highpass", "1200"] + env
    elif inst == "hat":
        c = ["synth", "%ds" % L, "noise", "vol", "0.2", "highpass", "7000"] + env
    elif inst == "knock":
        c = ["synth", "%ds" % L, "sine", "620:380", "sine", "mix", "1450:900"] + env
    elif inst == "bubble":
        c = ["synth", "%ds" % L, "sine", "%s:%s" % (_f(freq), _f(freq * 2.2)), "vol", "0.7"] + env
    else:
        raise ValueError("unknown instrument " + inst)
    c += ["vol", _f(vol)]
    if n > L:
        c += ["pad", "0", "%ds" % (n - L)]
    return c


def rest_chain(n):
    return ["synth", "%ds" % n, "sine", "0", "vol", "0"]


class Track:
    """One voice: a list of (note or None, length in steps), an instrument and a volume."""

    def __init__(self, inst, events, vol=0.8):
        self.inst, self.events, self.vol = inst, events, vol


def parse_pattern(text):
    """'C5 - E5 . G5' -> [(C5, 2), (E5, 1)... ]: '-' holds the previous note, '.' rests,
    'x' hits a drum."""
    events = []
    for tok in text.split():
        if tok == "-" and events:
            note, n = events[-1]
            events[-1] = (note, n + 1)
        elif tok == ".":
            events.append((None, 1))
        else:
            events.append((tok, 1))
    return events


def track_cmd(track, step_samples, out):
    cmd = SOX + ["-n"] + WAV_OUT + [out]
    first = True
    for note, steps in track.events:
        n = steps * step_samples
        if not first:
            cmd.append(":")
        first = False
        if note is None:
            cmd += rest_chain(n)
        else:
            freq = note_freq(note) if note[0] in NOTE_INDEX and note[-1].isdigit() else 0
            cmd += instrument_chain(track.inst, n, freq, track.vol)
    return cmd


def song_steps(tracks):
    return max(sum(n for _, n in t.events) for t in tracks)


def song_cmds(tracks, bpm, out, tmp_prefix, steps_per_beat=4, gain_db=-3):
    """Commands that render `tracks` and mix them into `out`; all tracks must be equally long."""
    step_samples = int(round(RATE * 60.0 / bpm / steps_per_beat))
    total = song_steps(tracks)
    cmds, parts = [], []
    for i, t in enumerate(tracks):
        if sum(n for _, n in t.events) != total:
            raise ValueError("%s: track %d has %d steps, expected %d" % (out, i, sum(n for _, n in t.events), total))
        p = "%s_t%d.wav" % (tmp_prefix, i)
        cmds.append(track_cmd(t, step_samples, p))
        parts.append(p)
    # A few milliseconds of fade at both ends: the first note may start on a loud sample, and the
    # jump from the last sample back to the first would click at every repeat of the loop.
    edges = ["fade", "h", "0.005", "-0", "0.01", "gain", "-n", str(gain_db)]
    if len(parts) == 1:
        cmds.append(SOX + [parts[0]] + WAV_OUT + [out] + edges)
    else:
        cmds.append(SOX + ["-m"] + parts + WAV_OUT + [out] + edges)
    return cmds


# ----------------------------------------------------------------------------------------------
# A pocket composer: tunes made from a seed over a chord loop in a pentatonic scale, so that the
# many songs of the pack each sound different without hand-writing every note.

SCALES = {
    "major_penta": [0, 2, 4, 7, 9],
    "minor_penta": [0, 3, 5, 7, 10],
}
NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def _name(midi):
    return "%s%d" % (NAMES[midi % 12], midi // 12 - 1)


def compose(seed, bars=8, key=60, scale="major_penta", lead="pluck", bass="bass", drums="pop",
            chords=(0, 5, 7, 5), lead_vol=0.7, extra=None):
    """Tracks of a loopable tune: lead melody, bass line and drums, 16 steps a bar."""
    rnd = random.Random(seed)
    sc = SCALES[scale]
    steps = bars * 16
    # lead: phrases of 2 bars, the second half of each phrase answers the first
    lead_ev = []
    degree = 2
    for bar in range(bars):
        pos = 0
        rhythm = rnd.choice([[2, 2, 2, 2, 4, 4], [4, 2, 2, 4, 4], [2, 2, 4, 2, 2, 4], [3, 3, 2, 4, 4],
                             [2, 2, 2, 2, 2, 2, 4]])
        if bar % 2 == 1 and bar == bars - 1:
            rhythm = [4, 4, 8]
        for length in rhythm:
            if rnd.random() < 0.18 and pos > 0:
                lead_ev.append((None, length))
            else:
                degree = max(0, min(9, degree + rnd.choice([-2, -1, -1, 1, 1, 2, 0])))
                octave, d = divmod(degree, len(sc))
                midi = key + 12 + sc[d] + 12 * octave
                lead_ev.append((_name(midi), length))
            pos += length
    # end the loop on the tonic so it flows back to the start
    lead_ev[-1] = (_name(key + 12), lead_ev[-1][1])
    bass_ev = []
    for bar in range(bars):
        root = key - 24 + chords[bar % len(chords)]
        for k in range(4):
            bass_ev.append((_name(root + (7 if k == 2 else 0)), 3))
            bass_ev.append((None, 1))
    tracks = [Track(lead, lead_ev, lead_vol), Track(bass, bass_ev, 0.55)]
    if drums:
        kick, snare, hat = [], [], []
        for bar in range(bars):
            for s in range(16):
                if drums == "stomp":
                    kick.append(("x" if s in (0, 8) else None, 1))
                    snare.append(("x" if s in (4, 12) else None, 1))
                    hat.append(("x" if s % 4 == 2 else None, 1))
                elif drums == "knock":
                    kick.append(("x" if s in (0, 6, 8) else None, 1))
                    snare.append(("x" if s in (4, 12) else None, 1))
                    hat.append(("x" if s % 2 == 0 or s in (11, 15) else None, 1))
                elif drums == "soft":
                    kick.append(("x" if s == 0 else None, 1))
                    snare.append((None, 1))
                    hat.append(("x" if s in (8,) else None, 1))
                else:
                    kick.append(("x" if s % 4 == 0 else None, 1))
                    snare.append(("x" if s in (4, 12) else None, 1))
                    hat.append(("x" if s % 2 == 0 else None, 1))
        kick_inst = "stomp" if drums == "stomp" else "kick"
        hat_inst = "knock" if drums == "knock" else ("bubble" if drums == "bubble" else "hat")
        tracks += [Track(kick_inst, _merge(kick), 0.9), Track("snare", _merge(snare), 0.5),
                   Track(hat_inst, _merge(hat, note="C6"), 0.5)]
    for t in extra or []:
        tracks.append(t)
    assert all(sum(n for _, n in t.events) == steps for t in tracks)
    return tracks


def _merge(hits, note="x"):
    """Turns per-step hits into events where each hit lasts until the next one."""
    ev = []
    for h in hits:
        if h[0] is not None:
            ev.append((note, 1))
        elif ev and ev[-1][0] is not None:
            ev[-1] = (ev[-1][0], ev[-1][1] + 1)
        elif ev and ev[-1][0] is None:
            ev[-1] = (None, ev[-1][1] + 1)
        else:
            ev.append((None, 1))
    return ev


def pad_track(chords, key, bars, inst="pad", vol=0.5):
    ev = []
    for bar in range(bars):
        ev.append((_name(key + chords[bar % len(chords)]), 16))
    return Track(inst, ev, vol)


# ----------------------------------------------------------------------------------------------
# Sound effects.

def sfx_cmds(sound, out, tmp):
    o = WAV_OUT + [out]
    if sound == "click":
        return [SOX + ["-n"] + o + ["synth", "0.04", "sine", "2400:1200", "sine", "mix", "4000", "fade", "l", "0",
                                    "0.04", "0.035", "gain", "-n", "-4"]]
    if sound == "send_message":
        return [SOX + ["-n"] + o + ["synth", "0.2", "sine", "420:1500", "fade", "q", "0.01", "0.2", "0.12",
                                    "gain", "-n", "-5"]]
    if sound == "message":
        return [SOX + ["-n"] + o + ["synth", "0.11", "sine", "1318.5", "sine", "mix", "2637", "fade", "l", "0.003",
                                    "0.11", "0.09", ":", "synth", "0.3", "sine", "1975.5", "sine", "mix", "3951",
                                    "fade", "l", "0.003", "0.3", "0.28", "gain", "-n", "-4"]]
    if sound == "end_call":
        return [SOX + ["-n"] + o + ["synth", "0.16", "sine", "660", "fade", "0.005", "0.16", "0.02", ":",
                                    "synth", "0.06", "sine", "0", "vol", "0", ":",
                                    "synth", "0.16", "sine", "523", "fade", "0.005", "0.16", "0.02", ":",
                                    "synth", "0.06", "sine", "0", "vol", "0", ":",
                                    "synth", "0.34", "sine", "392", "fade", "0.005", "0.34", "0.15",
                                    "gain", "-n", "-4"]]
    if sound == "hang_up_sound":
        chain = []
        for k in range(3):
            if k:
                chain += [":"]
            chain += ["synth", "0.25", "sine", "480", "sine", "mix", "620", "fade", "0.005", "0.25", "0.01", ":",
                      "synth", "0.25", "sine", "0", "vol", "0"]
        return [SOX + ["-n"] + o + chain + ["gain", "-n", "-6"]]
    if sound == "Old_phone_ringtone":
        # An electromechanical bell: two detuned tones struck 25 times a second; 4.0 s that begin
        # with the ring and end in silence, so the loop point is seamless.
        ring = ["synth", "1.0", "triangle", "880", "triangle", "mix", "1175", "sine", "amod", "25", "0",
                "fade", "0.01", "1.0", "0.06"]
        gap = ["synth", "0.25", "sine", "0", "vol", "0"]
        tail = ["synth", "1.75", "sine", "0", "vol", "0"]
        return [SOX + ["-n"] + o + ring + [":"] + gap + [":"] + ring + [":"] + tail + ["gain", "-n", "-4"]]
    raise ValueError(sound)


# ----------------------------------------------------------------------------------------------
# Voices.

class Voice:
    def __init__(self, espeak="en+m3", pitch=50, speed=160, shift=0, effects=()):
        self.espeak, self.pitch, self.speed, self.shift, self.effects = espeak, pitch, speed, shift, list(effects)


def speech_cmds(text, voice, out, tmp):
    raw = tmp + "_raw.wav"
    cmds = [["espeak-ng", "-v", voice.espeak, "-p", str(voice.pitch), "-s", str(voice.speed), "-w", raw, text]]
    fx = []
    if voice.shift:
        fx += ["pitch", str(voice.shift)]
    fx += voice.effects
    cmds.append(SOX + [raw] + WAV_OUT + [out] + fx + ["gain", "-n", "-2"])
    return cmds


def wav_duration(path):
    with wave.open(path) as w:
        return w.getnframes() / float(w.getframerate())


def wav_envelope(path, fps):
    """RMS of a 16-bit mono WAV per video frame, normalised to the loudest frame."""
    with wave.open(path) as w:
        rate, n, ch = w.getframerate(), w.getnframes(), w.getnchannels()
        data = w.readframes(n)
    samples = struct.unpack("<%dh" % (len(data) // 2), data)[::ch]
    per = int(rate / fps)
    env = []
    for i in range(0, len(samples), per):
        chunk = samples[i:i + per]
        if not chunk:
            break
        env.append((sum(s * s for s in chunk) / len(chunk)) ** 0.5)
    peak = max(env) if env else 1
    return [e / peak if peak else 0 for e in env]
