/*
 * Checks how ad inventories are read from JSON: the shipped file, small inline texts, and files
 * that are missing or broken. Parse either gives an inventory or fails with a reason in the error
 * string, while Load returns a usable inventory in both failure cases tried here. CreativesFor
 * then decides which creatives can serve a format, with a stricter condition for native ads.
 */
#include "app/ads/HouseAdInventory.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(HouseAdInventory, ShippedInventoryIsValid)
{
    // Reads the content file from the source tree, so an edit that breaks the inventory fails
    // here.
    std::ifstream in(fs::path(WP_SOURCE_DIR) / "content/ads/inventory.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto inv = HouseAdInventory::Parse(text.str(), &error);
    ASSERT_TRUE(inv) << error;
    for (const char* f : { "interstitial", "rewarded", "banner", "mrec", "native" }) {
        EXPECT_FALSE(inv->CreativesFor(f).empty()) << f;
        EXPECT_FALSE(inv->Format(f).serviceFormat.empty()) << f;
        EXPECT_GT(inv->Format(f).revenueUsd, 0) << f;
    }
    EXPECT_GT(inv->Format("rewarded").watchSeconds, 0);
    // Both layouts of the native views have creatives: a picture exactly 512 high and others.
    int vertical = 0, horizontal = 0;
    // The conditional picks the counter to raise. A height of 512 counts as vertical and any other
    // as horizontal.
    for (auto* c : inv->CreativesFor("native"))
        (c->native.imageHeight == 512 ? vertical : horizontal) += 1;
    EXPECT_GT(vertical, 0);
    EXPECT_GT(horizontal, 0);
}

TEST(HouseAdInventory, NativePartsAreReadAndCreativesWithoutThemServeNoNativeAds)
{
    auto inv = HouseAdInventory::Parse(R"({"adchoices_logo":"choices.png","native_adapter":"A",
        "creatives":[{"id":"plain","headline":"Plain"},
                     {"id":"nat","headline":"Native","native":{"icon":"i.png","image":"m.png","image_width":1200,"image_height":628}}]})");
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->adChoicesLogo, "choices.png");
    EXPECT_EQ(inv->nativeAdapter, "A");
    auto natives = inv->CreativesFor("native");
    // "plain" has no native part and drops out here, yet it still counts among the two banner
    // creatives below.
    ASSERT_EQ(natives.size(), 1u);
    EXPECT_EQ(natives[0]->id, "nat");
    EXPECT_EQ(natives[0]->native.image, "m.png");
    EXPECT_EQ(natives[0]->native.imageHeight, 628);
    EXPECT_EQ(inv->CreativesFor("banner").size(), 2u);
    // The three texts lack the icon, lack the picture size, and give a string where an object is
    // needed. One bad creative fails the whole parse.
    for (const char* bad : {
             R"({"creatives":[{"id":"x","headline":"X","native":{"image":"m.png","image_width":1,"image_height":1}}]})",
             R"({"creatives":[{"id":"x","headline":"X","native":{"icon":"i.png","image":"m.png"}}]})",
             R"({"creatives":[{"id":"x","headline":"X","native":"i.png"}]})" }) {
        std::string error;
        EXPECT_FALSE(HouseAdInventory::Parse(bad, &error)) << bad;
        // The reason has to name the creative, so that it can be found in a long file.
        EXPECT_NE(error.find("creative x"), std::string::npos) << error;
    }
}

TEST(HouseAdInventory, ParseTakesFieldsClampsRatesAndRefusesBadInput)
{
    auto inv = HouseAdInventory::Parse(R"({"network":"N","screen_density":2,
        "formats":{"banner":{"fill":false,"load_failure_rate":3,"revenue_usd":0.5}},
        "creatives":[{"id":"a","headline":"Hello","background":"#102030","formats":["banner"]}]})");
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->network, "N");
    EXPECT_FLOAT_EQ(inv->screenDensity, 2);
    EXPECT_FALSE(inv->Format("banner").fill);
    // The text asks for a rate of 3, which is cut to 1 instead of being refused.
    EXPECT_EQ(inv->Format("banner").loadFailureRate, 1);
    EXPECT_EQ(inv->Format("banner").serviceFormat, "BANNER") << "unnamed fields keep the built-in values";
    EXPECT_EQ(inv->creatives.at(0).background, wp::Color::FromBytes(0x10, 0x20, 0x30));
    // The creative lists banner as its one format, so it must not turn up for others.
    EXPECT_TRUE(inv->CreativesFor("interstitial").empty());

    struct Bad {
        const char* text;
        const char* why;
    };
    // Each message is compared in full, so rewording one in the parser means changing it here.
    for (const Bad& b : { Bad { "[", "not a JSON object" }, Bad { R"({"screen_density":0})", "screen_density must be above 0" },
             Bad { R"({"creatives":[]})", "no creatives" }, Bad { R"({"creatives":[{"id":"x"}]})", "creative x has no headline" },
             Bad { R"({"formats":{"banner":3}})", "format banner must be an object" } }) {
        std::string error;
        EXPECT_FALSE(HouseAdInventory::Parse(b.text, &error)) << b.text;
        EXPECT_EQ(error, b.why);
    }
}

TEST(HouseAdInventory, MissingOrBrokenFileServesTheBuiltInAds)
{
    wp::Log::SetConsoleEnabled(false);
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
    // buffer.
    std::string t = (fs::temp_directory_path() / "wp-inv-XXXXXX").string();
    fs::path dir = mkdtemp(t.data());
    int64_t logs = wp::Log::Next();
    auto missing = HouseAdInventory::Load(dir / "inventory.json");
    EXPECT_EQ(missing.creatives.size(), HouseAdInventory::Defaults().creatives.size());
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(dir / "inventory.json") << "{ broken";
    auto broken = HouseAdInventory::Load(dir / "inventory.json");
    EXPECT_EQ(broken.network, "HouseAds");
    bool logged = false;
    // The flag collects over the lines since the mark; one matching error is enough.
    for (auto& l : wp::Log::Since(logs))
        logged |= l.level == wp::LogLevel::Error && l.text.find("is not valid") != std::string::npos;
    EXPECT_TRUE(logged);
    fs::remove_all(dir);
}

} // namespace
