// Checks the built content pack as the app will meet it: real files in the build's content
// folder, clips probed with ffprobe, tables read with a JSON parser of their own.

#include "framework/ESound.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawnp so that the child gets this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path ContentDir() { return fs::path(WP_BINARY_DIR) / "content"; }

// The list beside the clips stands for the whole pack; nothing else is looked at.
bool PackBuilt() { return fs::exists(ContentDir() / "videos" / "filelist.txt"); }

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test body. In a helper function it would leave only the helper, and the test would go on
// without its files.
#define REQUIRE_PACK()                                                                          \
    if (!PackBuilt())                                                                           \
    GTEST_SKIP() << "no generated content in " << ContentDir() << " (WP_BUILD_CONTENT is off?)"

// A missing or malformed file makes parse throw, which GoogleTest reports as a failure of the
// running test.
json ReadJson(const fs::path& p)
{
    std::ifstream in(p);
    return json::parse(in);
}

// A missing folder gives an empty set, so names looked up in it fail as absent files. Subfolders
// are not entered.
std::set<std::string> FilesIn(const fs::path& dir)
{
    std::set<std::string> names;
    if (fs::is_directory(dir))
        for (auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file())
                names.insert(e.path().filename().string());
    return names;
}

// Runs a program without a shell and returns what it wrote to standard output.
std::string RunProgram(const std::vector<std::string>& args)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end, and the read end, which it has
    // no use for, is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The array must end in a null pointer. The other entries point into the strings of args,
    // which outlive the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before reading, or read would never see the end
    // of the output and would wait forever.
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    // Reading to the end before waiting for the child matters: a child with more output than the
    // pipe holds would block, and so would a parent already waiting for it. If the spawn failed,
    // nothing is read.
    while (rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    // Collects the finished child so that it does not stay a zombie. Its exit status is dropped,
    // so callers judge by the output alone.
    if (rc == 0)
        waitpid(pid, nullptr, 0);
    return text;
}

// Ends a line at either character and drops empty ones, so "a\r\nb\n" gives "a" and "b" with no
// blank between them.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!cur.empty())
                lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Keeps a last line that has no line end.
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

// 16-bit PCM samples of a mono WAV file as written by the generator (RIFF, fmt, data).
std::vector<int16_t> ReadWav(const fs::path& p, int& rate)
{
    std::ifstream in(p, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    rate = 0;
    std::vector<int16_t> samples;
    // Skips the "RIFF" mark, the file size and the "WAVE" mark, four bytes each.
    size_t pos = 12;
    while (pos + 8 <= data.size()) {
        std::string id = data.substr(pos, 4);
        uint32_t size;
        // Copied byte for byte, which relies on a little-endian machine, as WAV numbers are stored
        // that way.
        std::memcpy(&size, data.data() + pos + 4, 4);
        // The rate follows the 8-byte chunk header and two 16-bit fields, the format and the
        // channel count, hence 12.
        if (id == "fmt ")
            std::memcpy(&rate, data.data() + pos + 12, 4);
        if (id == "data") {
            // The stated size is capped by the bytes really there, so a truncated file gives fewer
            // samples and no read past the end. A body of 10 bytes makes 5 samples.
            samples.resize(std::min<size_t>(size, data.size() - pos - 8) / 2);
            std::memcpy(samples.data(), data.data() + pos + 8, samples.size() * 2);
            break;
        }
        // Chunks are padded to an even length: one with 5 bytes of body moves the position by 8 +
        // 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return samples;
}

TEST(ContentPack, ShippedListNamesExactlyTheShippedClips)
{
    REQUIRE_PACK();
    std::set<std::string> shipped;
    for (auto& n : FilesIn(ContentDir() / "videos"))
        if (fs::path(n).extension() == ".mp4")
            shipped.insert(n);
    // Without this, an empty folder and empty lists would agree and the test would pass on
    // nothing.
    ASSERT_FALSE(shipped.empty());
    for (auto list : { ContentDir() / "filelist.txt", ContentDir() / "videos" / "filelist.txt" }) {
        std::ifstream in(list);
        std::stringstream ss;
        ss << in.rdbuf();
        auto lines = SplitLines(ss.str());
        // The sets ignore order and repeats; the count on the next line catches a name listed
        // twice.
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), shipped) << list;
        EXPECT_EQ(lines.size(), shipped.size()) << list;
    }
    // A clip is either in the package or on the server, never both.
    for (auto& n : FilesIn(ContentDir() / "server" / "videos"))
        EXPECT_FALSE(shipped.count(n)) << n;
}

TEST(ContentPack, EveryClipIsPortraitH264WithAacOfFiveToTenSeconds)
{
    REQUIRE_PACK();
    std::vector<fs::path> clips;
    for (auto dir : { ContentDir() / "videos", ContentDir() / "server" / "videos" })
        for (auto& n : FilesIn(dir))
            if (fs::path(n).extension() == ".mp4")
                clips.push_back(dir / n);
    ASSERT_GE(clips.size(), 20u);
    for (auto& clip : clips) {
        // Parsing without exceptions turns empty output, as from an ffprobe that could not be
        // started, into a failure that names the clip.
        auto probe = json::parse(RunProgram({ "ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json",
                                       clip.string() }), nullptr, false);
        ASSERT_TRUE(probe.is_object()) << clip;
        // A missing stream leaves its name empty, so the codec comparison below fails for it.
        std::string video, audio;
        int w = 0, h = 0;
        for (auto& s : probe["streams"]) {
            if (s["codec_type"] == "video") {
                video = s["codec_name"];
                w = s["width"];
                h = s["height"];
            } else if (s["codec_type"] == "audio") {
                audio = s["codec_name"];
            }
        }
        // ffprobe writes the duration as a string even in JSON, so it has to be converted.
        double seconds = std::stod(probe["format"]["duration"].get<std::string>());
        EXPECT_EQ(video, "h264") << clip;
        EXPECT_EQ(audio, "aac") << clip;
        EXPECT_LT(w, h) << clip;
        EXPECT_GE(seconds, 5.0) << clip;
        EXPECT_LE(seconds, 10.0) << clip;
    }
}

TEST(ContentPack, TablesNameOnlyFilesThatExist)
{
    REQUIRE_PACK();
    auto pictures = FilesIn(ContentDir() / "pictures");
    auto sounds = FilesIn(ContentDir() / "sounds");
    auto shipped = FilesIn(ContentDir() / "videos");
    // Holds the shipped clips and the server's, for tables that may name either; shipped stays
    // apart for entries that must be in the package.
    auto clips = shipped;
    for (auto& n : FilesIn(ContentDir() / "server" / "videos"))
        clips.insert(n);
    auto tables = ContentDir() / "tables";

    auto calls = ReadJson(tables / "CallVideoConfigSO.json");
    // Joined in this fixed order, because the comparison of two JSON arrays depends on order.
    json grouped = json::array();
    for (auto g : { "WoodknockerGameDataList", "RatDataList", "QuillonDataList" })
        for (auto& c : calls[g])
            grouped.push_back(c);
    EXPECT_EQ(calls["DataList"], grouped) << "the app's list is groups 1 to 3 in order";
    EXPECT_GE(calls["DataList"].size(), 8u);
    EXPECT_FALSE(calls["ZembleDataList"].empty());
    // The three groups need no pass of their own, as DataList was just compared with all of them
    // joined.
    for (auto g : { "DataList", "ZembleDataList" })
        for (auto& c : calls[g]) {
            EXPECT_TRUE(pictures.count(c["Avatar"])) << c["Avatar"];
            EXPECT_TRUE(pictures.count(c["CallBG"])) << c["CallBG"];
            EXPECT_GE(c["ClipName"].size(), 1u);
            EXPECT_LE(c["ClipName"].size(), 3u);
            for (auto& clip : c["ClipName"])
                EXPECT_TRUE(clips.count(clip)) << clip;
        }
    // An entry's "Index" has to equal its position, counted from 0.
    for (size_t i = 0; i < calls["DataList"].size(); ++i)
        EXPECT_EQ(calls["DataList"][i]["Index"], i);

    auto chars = ReadJson(tables / "ChatDataConfigSO.json");
    EXPECT_GE(chars["DataList"].size(), 8u);
    int withCall = 0;
    for (size_t i = 0; i < chars["DataList"].size(); ++i) {
        auto& c = chars["DataList"][i];
        EXPECT_EQ(c["Index"], i);
        EXPECT_TRUE(pictures.count(c["Avatar"])) << c["Avatar"];
        int callIndex = c["CallIndex"];
        // The value -1 stands for a character without a call; anything else has to be a valid
        // position in the call list. With 8 calls, 7 passes and 8 fails.
        EXPECT_TRUE(callIndex == -1 || (callIndex >= 0 && callIndex < static_cast<int>(calls["DataList"].size())));
        withCall += callIndex >= 0;
        // The chat lines are in a file of their own that the character's entry names, so a wrong
        // name throws here.
        auto lines = ReadJson(tables / c["ChatConfig"].get<std::string>())["_datas"];
        EXPECT_GE(lines.size(), 12u) << c["ChatConfig"];
        for (auto& l : lines)
            for (auto k : { "EN_S", "EN_R", "VN_S", "VN_R" })
                EXPECT_FALSE(l[k].get<std::string>().empty()) << c["ChatConfig"] << " " << k;
    }
    EXPECT_GT(withCall, 0);

    auto feed = ReadJson(tables / "ZezIzaVideoConfigSO.json")["DataList"];
    EXPECT_GE(feed.size(), 8u);
    int local = 0, serverOnly = 0, locked = 0;
    for (size_t i = 0; i < feed.size(); ++i) {
        auto& f = feed[i];
        EXPECT_EQ(f["Index"], i);
        EXPECT_TRUE(pictures.count(f["Thumbnail"])) << f["Thumbnail"];
        EXPECT_TRUE(clips.count(f["Name"])) << f["Name"];
        // A null "LocalClip" is allowed, but a named one has to be in the package and not just on
        // the server.
        if (!f["LocalClip"].is_null()) {
            EXPECT_TRUE(shipped.count(f["LocalClip"])) << f["LocalClip"];
            ++local;
        }
        serverOnly += !shipped.count(f["Name"]);
        locked += f["IsLock"].get<bool>();
    }
    // The feed must mix its kinds: at least one clip at hand, one to be downloaded and one locked,
    // or those cases would have no content behind them.
    EXPECT_GT(local, 0);
    EXPECT_GT(serverOnly, 0);
    EXPECT_GT(locked, 0);

    auto languages = ReadJson(tables / "LanguageConfigSO.json");
    for (auto& l : languages["DataList"])
        EXPECT_TRUE(pictures.count(l["Icon"])) << l["Icon"];

    auto board = ReadJson(tables / "AudioClipConfig.json");
    EXPECT_GE(board["_contents"].size(), 9u);
    int free = 0;
    for (auto& c : board["_contents"]) {
        EXPECT_TRUE(sounds.count(c["Clip"])) << c["Clip"];
        EXPECT_TRUE(pictures.count(c["Icon"])) << c["Icon"];
        // A bool adds as 0 or 1, so this counts the unlocked entries; the board has to have some
        // of them and some locked ones.
        free += c["IsUnlocked"].get<bool>();
    }
    EXPECT_GT(free, 0);
    EXPECT_LT(free, static_cast<int>(board["_contents"].size()));
}

TEST(ContentPack, EverySoundAndMusicIdHasItsClip)
{
    REQUIRE_PACK();
    auto sounds = FilesIn(ContentDir() / "sounds");
    for (auto id : { "click", "end_call", "hang_up_sound", "message", "Old_phone_ringtone", "send_message",
                     "rat_dance", "REPO_BG", "BGM_knocker", "rootstomp_dance", "FINSTEP_SONG" })
        EXPECT_TRUE(sounds.count(std::string(id) + ".wav")) << id;
    auto manager = ReadJson(ContentDir() / "tables" / "AudioManager.json");
    // The music list has to stay first: the loop below leaves index 0 out when it gathers sound
    // ids.
    std::vector<nlohmann::json> lists { manager["_musicClipList"], manager["_soundClipList"], manager["_onDemandSoundClipList"] };
    // The lists of the modes are taken as they come, so a new mode is covered without a change
    // here.
    for (auto& [mode, list] : manager["_modeSoundClipLists"].items())
        lists.push_back(list);
    // A multiset keeps repeats, so a clip that stands in two lists counts as 2 and fails the check
    // for exactly one. Ids are file names without the extension: "click.wav" counts for "click".
    std::multiset<std::string> soundIds;
    for (size_t i = 0; i < lists.size(); ++i) {
        ASSERT_TRUE(lists[i].is_array()) << i;
        for (auto& f : lists[i]) {
            EXPECT_TRUE(sounds.count(f)) << f;
            if (i > 0) // the sound lists
                soundIds.insert(fs::path(f.get<std::string>()).stem().string());
        }
    }
    // Every sound id has its clip in exactly one list: at start, in a mode, or on demand.
    for (size_t id = 1; id < kESoundNames.size(); ++id)
        EXPECT_EQ(soundIds.count(std::string(kESoundNames[id])), 1u) << kESoundNames[id];
}

TEST(ContentPack, LoopingSoundsStartAndEndQuietly)
{
    REQUIRE_PACK();
    // A loop that begins or ends mid-wave clicks at every repeat.
    for (auto id : { "Old_phone_ringtone", "BGM_knocker", "rootstomp_dance", "FINSTEP_SONG" }) {
        int rate = 0;
        auto s = ReadWav(ContentDir() / "sounds" / (std::string(id) + ".wav"), rate);
        // ReadWav leaves the rate at 0 when it finds no format chunk, so a missing file stops the
        // test here.
        ASSERT_EQ(rate, 44100) << id;
        // More than one second of samples, which also makes front() and back() below valid.
        ASSERT_GT(s.size(), static_cast<size_t>(rate)) << id;
        // The limit of 2000 is about 6% of the 16-bit full scale of 32767.
        EXPECT_LT(std::abs(s.front()), 2000) << id;
        EXPECT_LT(std::abs(s.back()), 2000) << id;
    }
    int rate = 0;
    auto ring = ReadWav(ContentDir() / "sounds" / "Old_phone_ringtone.wav", rate);
    int peakTail = 0;
    // Covers the last half second, 22050 samples at 44100. The start cannot fall below 0, because
    // the loop above has already required more than a second from this same file.
    for (size_t i = ring.size() - rate / 2; i < ring.size(); ++i)
        peakTail = std::max(peakTail, std::abs(static_cast<int>(ring[i])));
    EXPECT_EQ(peakTail, 0) << "the ringtone ends in silence before it rings again";
}

TEST(ContentPack, EveryTextHasEnglishAndVietnamese)
{
    REQUIRE_PACK();
    auto texts = ReadJson(ContentDir() / "localization.json");
    ASSERT_TRUE(texts.contains("loading_progress"));
    EXPECT_EQ(texts["loading_progress"]["English"], "Loading {0}%");
    for (auto& [key, t] : texts.items()) {
        // The default makes a missing language fail just like an empty text.
        EXPECT_FALSE(t.value("English", "").empty()) << key;
        EXPECT_FALSE(t.value("Vietnamese", "").empty()) << key;
        // Placeholders must survive translation.
        bool en = t.value("English", "").find("{0}") != std::string::npos;
        bool vn = t.value("Vietnamese", "").find("{0}") != std::string::npos;
        // Compares whether the placeholder is there at all, not where it stands or how often,
        // since word order may differ between the languages.
        EXPECT_EQ(en, vn) << key;
    }
}

} // namespace
