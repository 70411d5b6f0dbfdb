"""The media plan of the content pack: who lives where, how they sound, what every clip shows,
and which songs and sounds exist. The content tables (content/tables) refer to these files by
name; the generator checks that every name they use is made here.
"""

from audio import Voice, compose, pad_track
from clips import ClipPlan

# slug -> (backdrop theme, voice, theme song used as the bed of its calls)
CHARACTERS = {
    "woodknocker": ("forest", Voice("en+m3", 78, 168, 320), "BGM_knocker.wav"),
    "rootstomp": ("grove", Voice("en+m7", 22, 138, -250, ["bass", "+4"]), "rootstomp_dance.wav"),
    "finstep": ("beach", Voice("en+f3", 62, 172, 220), "FINSTEP_SONG.wav"),
    "nibblewhisk": ("cellar", Voice("en+Andy", 80, 182, 480), "rat_dance.wav"),
    "gnawbert": ("cellar", Voice("en+m1", 52, 160, 340), "rat_dance.wav"),
    "cheddarzoom": ("cellar", Voice("en+f2", 70, 192, 260), "rat_dance.wav"),
    "pricklepuff": ("desert", Voice("en+f4", 84, 164, 300), "Cactus_Cha_Cha.wav"),
    "spindlehog": ("meadow", Voice("en+m4", 60, 160, 260), "Bubble_Walk.wav"),
    "thistlehoot": ("night", Voice("en+f5", 40, 148, 120, ["reverb", "30"]), "REPO_BG.wav"),
    "wobblegloop": ("candy", Voice("en+m2", 50, 150, 120, ["tremolo", "6", "40"]), "Jelly_Wobble.wav"),
    "mossmop": ("swamp", Voice("en+grandpa", 30, 130, -80), "REPO_BG.wav"),
    "drizzlewump": ("sky", Voice("en+f3", 50, 150, 150), "REPO_BG.wav"),
    "toastly": ("candy", Voice("en+m3", 60, 170, 200), "Bubble_Walk.wav"),
}

# Characters that appear in clips (the others only need portraits).
VIDEO_CHARACTERS = ["woodknocker", "rootstomp", "finstep", "nibblewhisk", "gnawbert", "cheddarzoom",
                    "pricklepuff", "spindlehog", "thistlehoot", "wobblegloop", "mossmop"]

KNOCKS = [(0.1, "knock"), (0.32, "knock"), (0.54, "knock")]
STOMPS = [(0.15, "stomp"), (0.75, "stomp")]


def _call(name, slug, line, action="talk", sfx=(), shipped=False, lead=None):
    theme, voice, bed = CHARACTERS[slug]
    if lead is None:
        lead = 1.0 if sfx else 0.6
    return ClipPlan(name, slug, theme, action, line, voice, bed=bed, bed_vol=0.10, sfx=sfx,
                    shipped=shipped, lead=lead)


CALL_CLIPS = [
    _call("call_woodknocker_1.mp4", "woodknocker",
          "Knock knock! Hey, it's Woodknocker! I pecked a window into my tree house. Want to peek?",
          "peck", KNOCKS, shipped=True),
    _call("call_woodknocker_2.mp4", "woodknocker",
          "Did you hear that tapping? That was me, drumming hello on your phone!", "peck", KNOCKS),
    _call("call_woodknocker_3.mp4", "woodknocker",
          "I learned a brand new beat today. Knock, knock knock, knock! Pretty cool, right?", "peck",
          KNOCKS + [(4.4, "knock"), (4.7, "knock"), (4.85, "knock"), (5.2, "knock")]),
    _call("call_rootstomp_1.mp4", "rootstomp",
          "Hello, little friend. It is me, Rootstomp. I stomped so hard the whole forest is dancing.",
          "stomp", STOMPS, shipped=True),
    _call("call_rootstomp_2.mp4", "rootstomp",
          "Boom, boom! Sorry, those were my feet. I am practising for the big party.", "stomp", STOMPS),
    _call("call_rootstomp_3.mp4", "rootstomp",
          "I grew three new leaves this morning. Do you like my new hair?", "talk"),
    _call("call_finstep_1.mp4", "finstep",
          "Hi hi! It's Finstep! I walked all the way from the beach just to call you!", "walk", shipped=True),
    _call("call_finstep_2.mp4", "finstep",
          "Splash, step, splash, step. Walking is tricky for a fish, but I love my new sneakers!", "walk"),
    _call("call_finstep_3.mp4", "finstep",
          "Want to race me to the sea? I bet my legs are faster than yours!", "walk"),
    _call("call_nibblewhisk_1.mp4", "nibblewhisk",
          "Yo yo yo, DJ Nibblewhisk on the line! I just dropped a brand new squeaky beat!", shipped=True),
    _call("call_nibblewhisk_2.mp4", "nibblewhisk",
          "Can you hear my headphones? They play cheese music all day long!"),
    _call("call_gnawbert_1.mp4", "gnawbert",
          "Gnawbert here, from the building site. I need a tiny hammer. Do you have one?"),
    _call("call_cheddarzoom_1.mp4", "cheddarzoom",
          "Zoom zoom! Cheddarzoom calling at top speed! Did you see me race past your house?",
          "walk", shipped=True),
    _call("call_cheddarzoom_2.mp4", "cheddarzoom",
          "I am the fastest cheese in the whole world. Nobody can catch me. Nobody!", "walk"),
    _call("call_pricklepuff_1.mp4", "pricklepuff",
          "Hello sunshine! It's Pricklepuff. Careful, no hugs please, I am a little bit pointy!", shipped=True),
    _call("call_pricklepuff_2.mp4", "pricklepuff",
          "My flower opened this morning. Isn't it the prettiest thing you ever saw?"),
    _call("call_spindlehog_1.mp4", "spindlehog",
          "Hi, it's Spindlehog! I knitted you a hat. It only has a few holes. Do you want it?"),
    _call("call_thistlehoot_1.mp4", "thistlehoot",
          "Hoo hoo! Good evening, it is Thistlehoot. The stars are shining just for you tonight.", shipped=True),
    _call("call_thistlehoot_2.mp4", "thistlehoot",
          "Are you still awake? Me too! Let's count the stars together. One, two, three."),
    _call("call_wobblegloop_1.mp4", "wobblegloop",
          "Wobble wobble! It's Wobblegloop. I am made of jelly, and I am very, very happy!"),
    _call("call_mossmop_1.mp4", "mossmop",
          "Hmm, hello there. Mossmop speaking. I swept the whole swamp today. Squeaky clean."),
]


def _feed(name, slug, song, bpm, shout, shipped):
    theme, voice, _ = CHARACTERS[slug]
    return ClipPlan(name, slug, theme, "dance", shout, voice, bed=song, bed_vol=0.8, bpm=bpm,
                    duration=8.0, shipped=shipped, lead=0.3)


FEED_CLIPS = [
    _feed("Woodknocker_Drum_Solo.mp4", "woodknocker", "BGM_knocker.wav", 112, "Let's knock it!", True),
    _feed("Rootstomp_Stomp_Dance.mp4", "rootstomp", "rootstomp_dance.wav", 96, "Stomp with me!", True),
    _feed("Finstep_Beach_Shuffle.mp4", "finstep", "FINSTEP_SONG.wav", 124, "Shuffle time!", True),
    _feed("Nibblewhisk_Cheese_Disco.mp4", "nibblewhisk", "rat_dance.wav", 140, "Drop the cheese!", False),
    _feed("Pricklepuff_Cactus_Cha_Cha.mp4", "pricklepuff", "Cactus_Cha_Cha.wav", 118, "Cha cha cha!", True),
    _feed("Thistlehoot_Moonlight_Sway.mp4", "thistlehoot", "REPO_BG.wav", 72, "", False),
    _feed("Cheddarzoom_Turbo_Twist.mp4", "cheddarzoom", "Squeaky_Cheese_Disco.wav", 132, "Zoom zoom!", True),
    _feed("Spindlehog_Knitting_Hop.mp4", "spindlehog", "Bubble_Walk.wav", 120, "Hop hop!", False),
    _feed("Wobblegloop_Jelly_Jiggle.mp4", "wobblegloop", "Jelly_Wobble.wav", 108, "Jiggle!", False),
]


# Songs: name -> (bpm, tracks). The first six are app sounds named after their ids; the others
# play on the sound board (their display names follow from the file names).
def _songs():
    s = {}
    s["BGM_knocker.wav"] = (112, compose(11, bars=8, key=60, lead="marimba", drums="knock"))
    s["rootstomp_dance.wav"] = (96, compose(23, bars=8, key=45 + 12, scale="minor_penta", lead="square",
                                             drums="stomp", chords=(0, 3, 5, 3)))
    s["FINSTEP_SONG.wav"] = (124, compose(5, bars=8, key=62, lead="pluck", drums="bubble", chords=(0, 7, 9, 5)))
    s["rat_dance.wav"] = (140, compose(41, bars=8, key=64, scale="minor_penta", lead="square", drums="pop",
                                       chords=(0, 0, 5, 7)))
    s["REPO_BG.wav"] = (72, compose(3, bars=4, key=57, scale="minor_penta", lead="bell", drums=None,
                                    chords=(0, 5, 3, 7), lead_vol=0.5,
                                    extra=[pad_track((0, 5, 3, 7), 57, 4)]))
    s["Knock_Knock_Beat.wav"] = (104, compose(101, bars=4, key=60, lead="marimba", drums="knock", lead_vol=0.4))
    s["Stomp_Stomp.wav"] = (90, compose(102, bars=4, key=48, scale="minor_penta", lead="bass", drums="stomp"))
    s["Bubble_Walk.wav"] = (120, compose(103, bars=4, key=65, lead="pluck", drums="bubble"))
    s["Woodknocker_Groove.wav"] = (116, compose(104, bars=8, key=62, lead="marimba", drums="pop",
                                                chords=(0, 5, 7, 0)))
    s["Rootstomp_Rumble.wav"] = (88, compose(105, bars=8, key=52, scale="minor_penta", lead="square",
                                             drums="stomp", chords=(0, 0, 3, 5)))
    s["Finstep_Splash_Song.wav"] = (128, compose(106, bars=8, key=67, lead="pluck", drums="bubble",
                                                 chords=(0, 5, 9, 7)))
    s["Squeaky_Cheese_Disco.wav"] = (132, compose(107, bars=8, key=69, scale="minor_penta", lead="square",
                                                  drums="pop", chords=(0, 3, 7, 5)))
    s["Cactus_Cha_Cha.wav"] = (118, compose(108, bars=8, key=64, lead="marimba", drums="knock",
                                            chords=(0, 7, 5, 7)))
    s["Owl_Night_Lullaby.wav"] = (66, compose(109, bars=4, key=60, lead="bell", drums=None, lead_vol=0.5,
                                              extra=[pad_track((0, 9, 5, 7), 60, 4)]))
    s["Jelly_Wobble.wav"] = (108, compose(110, bars=8, key=63, lead="pluck", drums="soft", chords=(0, 5, 0, 7)))
    return s


SONGS = _songs()

SFX = ["click", "end_call", "hang_up_sound", "message", "Old_phone_ringtone", "send_message"]

# The audio manager's clip lists: ids of the sound and music enumerations, each with its file.
SOUND_IDS = ["click", "end_call", "hang_up_sound", "message", "Old_phone_ringtone", "send_message",
             "rat_dance", "REPO_BG", "BGM_knocker", "rootstomp_dance", "FINSTEP_SONG"]
MUSIC_IDS = ["BGM_knocker"]

# Sound board: sound file -> the character whose portrait makes its icon.
SOUND_BOARD = [
    ("Knock_Knock_Beat.wav", "woodknocker"),
    ("Stomp_Stomp.wav", "rootstomp"),
    ("Bubble_Walk.wav", "finstep"),
    ("Woodknocker_Groove.wav", "woodknocker"),
    ("Rootstomp_Rumble.wav", "rootstomp"),
    ("Finstep_Splash_Song.wav", "finstep"),
    ("Squeaky_Cheese_Disco.wav", "nibblewhisk"),
    ("Cactus_Cha_Cha.wav", "pricklepuff"),
    ("Owl_Night_Lullaby.wav", "thistlehoot"),
    ("Jelly_Wobble.wav", "wobblegloop"),
]


def sound_board_icon(sound_file):
    return "sb_" + sound_file[:-4].lower() + ".png"


def avatar(slug):
    return "avatar_%s.png" % slug


def call_bg(slug):
    return "callbg_%s.png" % slug


def thumbnail(clip):
    return "thumb_" + clip[:-4].lower() + ".png"


def all_clips():
    return CALL_CLIPS + FEED_CLIPS
