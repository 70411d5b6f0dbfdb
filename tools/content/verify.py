#!/usr/bin/env python3
"""Checks a built content folder: tables well formed, ids in order, every named file present.

    verify.py CONTENT_DIR        (exit status 1 and one line per problem when something is wrong)
"""

import json
import os
import re
import sys

PLAIN_NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9_.-]*$")
LANGUAGES = ("English", "Vietnamese")
AR_CHARACTERS = ("Woodknocker", "Rootstomp", "Finstep")


def load_tables(folder):
    tables = {}
    if not os.path.isdir(folder):
        return tables
    for f in sorted(os.listdir(folder)):
        if f.endswith(".json"):
            with open(os.path.join(folder, f), encoding="utf-8") as h:
                try:
                    tables[f] = json.load(h)
                except ValueError as e:
                    raise SystemExit("content: %s is not valid JSON: %s" % (f, e))
    return tables


def check(out, tables, shipped_expected=None):
    problems = []
    pics = set(os.listdir(os.path.join(out, "pictures"))) if os.path.isdir(os.path.join(out, "pictures")) else set()
    sounds = set(os.listdir(os.path.join(out, "sounds"))) if os.path.isdir(os.path.join(out, "sounds")) else set()
    vdir = os.path.join(out, "videos")
    shipped = set(f for f in os.listdir(vdir) if f != "filelist.txt") if os.path.isdir(vdir) else set()
    sdir = os.path.join(out, "server", "videos")
    server = set(os.listdir(sdir)) if os.path.isdir(sdir) else set()

    def need(kind, where, name, pool, allow_none=False):
        if name is None and allow_none:
            return
        if not isinstance(name, str) or not PLAIN_NAME.match(name):
            problems.append("%s: %r is not a plain file name" % (where, name))
        elif name not in pool:
            problems.append("%s: %s %s is missing" % (where, kind, name))

    def table(name):
        t = tables.get(name)
        if t is None:
            problems.append("table %s is missing" % name)
            return {}
        return t

    def check_groups(tname, groups):
        t = table(tname)
        data = t.get("DataList", [])
        built = []
        for g in groups[:3]:
            built += t.get(g, [])
        if [json.dumps(x, sort_keys=True) for x in data] != [json.dumps(dict(x, Index=i), sort_keys=True)
                                                          for i, x in enumerate(built)]:
            problems.append("%s: DataList is not groups 1-3 in order with Index = position" % tname)
        for g in groups:
            if g not in t:
                problems.append("%s: group %s is missing" % (tname, g))
        return data, [x for g in groups for x in t.get(g, [])]

    calls, all_calls = check_groups("CallVideoConfigSO.json", ["WoodknockerGameDataList", "RatDataList",
                                                               "QuillonDataList", "ZembleDataList"])
    for c in all_calls:
        w = "CallVideoConfigSO %s" % c.get("Name")
        need("picture", w, c.get("Avatar"), pics)
        need("picture", w, c.get("CallBG"), pics)
        if not c.get("ClipName"):
            problems.append("%s: no clips" % w)
        for clip in c.get("ClipName", []):
            need("clip", w, clip, shipped | server)
    chars, all_chars = check_groups("ChatDataConfigSO.json", ["WoodknockerDatList", "RatDataList",
                                                              "QuillonDataList", "ZembleDataList"])
    for c in all_chars:
        w = "ChatDataConfigSO %s" % c.get("CharacterName")
        need("picture", w, c.get("Avatar"), pics)
        ci = c.get("CallIndex", -1)
        if not isinstance(ci, int) or ci < -1 or ci >= len(calls):
            problems.append("%s: CallIndex %r names no caller" % (w, ci))
        lines_file = c.get("ChatConfig")
        lines = tables.get(lines_file) if isinstance(lines_file, str) else None
        if lines is None:
            problems.append("%s: chat lines table %r is missing" % (w, lines_file))
            continue
        datas = lines.get("_datas", [])
        if len(datas) < 2:
            problems.append("%s: fewer than two line pairs" % w)
        for i, d in enumerate(datas):
            if d.get("Index") != i:
                problems.append("%s: line %d has Index %r" % (lines_file, i, d.get("Index")))
            for k in ("EN_S", "EN_R", "VN_S", "VN_R"):
                if not isinstance(d.get(k), str) or not d[k].strip():
                    problems.append("%s: line %d has no %s" % (lines_file, i, k))
    feed = table("ZezIzaVideoConfigSO.json").get("DataList", [])
    for i, f in enumerate(feed):
        w = "ZezIzaVideoConfigSO %d" % i
        if f.get("Index") != i:
            problems.append("%s: Index %r is not its position" % (w, f.get("Index")))
        need("picture", w, f.get("Thumbnail"), pics)
        need("clip", w, f.get("Name"), shipped | server)
        need("shipped clip", w, f.get("LocalClip"), shipped, allow_none=True)
    langs = table("LanguageConfigSO.json").get("DataList", [])
    for i, l in enumerate(langs):
        need("picture", "LanguageConfigSO %d" % i, l.get("Icon"), pics)
        if l.get("Type") not in LANGUAGES:
            problems.append("LanguageConfigSO %d: Type %r" % (i, l.get("Type")))
    board = table("AudioClipConfig.json")
    contents = board.get("_contents", [])
    if not any(c.get("IsUnlocked") for c in contents):
        problems.append("AudioClipConfig: no entry is free, stepping through the list could not end")
    for i, c in enumerate(contents):
        w = "AudioClipConfig %d" % i
        if c.get("Id") != i:
            problems.append("%s: Id %r is not its position" % (w, c.get("Id")))
        need("sound", w, c.get("Clip"), sounds)
        need("picture", w, c.get("Icon"), pics)
    for s in board.get("audioClips", []):
        need("sound", "AudioClipConfig.audioClips", s, sounds)
    for p in board.get("sprites", []):
        need("picture", "AudioClipConfig.sprites", p, pics)
    am = table("AudioManager.json")
    for key in ("_musicClipList", "_soundClipList", "_onDemandSoundClipList"):
        for s in am.get(key, []):
            need("sound", "AudioManager." + key, s, sounds)
    for mode, files in am.get("_modeSoundClipLists", {}).items():
        for s in files:
            need("sound", "AudioManager._modeSoundClipLists." + mode, s, sounds)
    for n in table("NotificationConfig.json").get("dataList", []):
        for key in ("smallIconName", "largeIconName"):
            need("picture", "NotificationConfig " + n.get("channelID", "?"), n.get(key), pics)
    mdir = os.path.join(out, "models")
    models = set(os.listdir(mdir)) if os.path.isdir(mdir) else set()
    ar = table("Character3DConfig.json").get("_configs", [])
    if [c.get("CharacterType") for c in ar] != list(AR_CHARACTERS):
        problems.append("Character3DConfig: _configs must be %s in that order" % ", ".join(AR_CHARACTERS))
    for c in ar:
        w = "Character3DConfig %s" % c.get("CharacterType")
        need("picture", w, c.get("Icon"), pics)
        need("model", w, c.get("Model"), models)
        need("motion", w, c.get("Motion"), models)
    loc_path = os.path.join(out, "localization.json")
    if os.path.exists(loc_path):
        with open(loc_path, encoding="utf-8") as h:
            loc = json.load(h)
        for key, texts in loc.items():
            for lang in LANGUAGES:
                if not isinstance(texts, dict) or not texts.get(lang):
                    problems.append("localization: %s has no %s text" % (key, lang))
    else:
        problems.append("localization.json is missing")
    listed_path = os.path.join(out, "filelist.txt")
    if os.path.exists(listed_path):
        with open(listed_path) as h:
            listed = [x for x in re.split(r"[\r\n]", h.read()) if x]
        if sorted(listed) != sorted(shipped):
            problems.append("filelist.txt does not list exactly the shipped clips")
    if shipped_expected is not None and sorted(shipped) != sorted(shipped_expected):
        problems.append("videos/ holds other clips than the plan ships")
    if shipped & server:
        problems.append("clips both shipped and server-only: " + ", ".join(sorted(shipped & server)))
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = sys.argv[1]
    problems = check(out, load_tables(os.path.join(out, "tables")))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
