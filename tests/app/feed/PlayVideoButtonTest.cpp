/*
 * A play/pause toggle is driven through button presses and fixed 60 Hz steps of a bare runtime,
 * without any screen around it. The toggle has to be given its player with SetData before presses
 * do anything; from then on each press flips both the player and the icon, and the play icon's
 * change to pause starts a delayed fade. The last test covers the toggle after a reset and after
 * its player is destroyed.
 */
#include "app/feed/PlayVideoButton.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr double kFrame = 1.0 / 60;

// A bare player on a shipped feed clip and a toggle on a canvas.
class PlayVideoButtonTest : public ::testing::Test {
protected:
    PlayVideoButtonTest()
    {
        wp::Log::SetConsoleEnabled(false);
        wp::UiSystem::Install(rt);
        wp::Object* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<wp::Canvas>();
        player = rt.CreateObject("Player")->AddComponent<wp::VideoPlayer>();
        player->SetSource(std::filesystem::path(WP_BINARY_DIR) / "content" / "videos" / "Woodknocker_Drum_Solo.mp4");
        toggle = PlayVideoButton::Build(canvas);
        icon = toggle->_iconImage.Get();
    }
    // Adding a half before the cast rounds to the nearest frame, so 0.9 s gives 54 steps even if
    // the product falls just short of 54.
    void Seconds(double s)
    {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
            rt.Step(kFrame);
    }
    void Press() { toggle->_button->Press(); }

    wp::Runtime rt;
    wp::VideoPlayer* player { nullptr };
    PlayVideoButton* toggle { nullptr };
    wp::Image* icon { nullptr };
};

} // namespace

TEST_F(PlayVideoButtonTest, DoesNothingUntilItIsGivenAPlayer)
{
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Sprite(), "btn_play");
    EXPECT_FALSE(toggle->_isInit);
    Press();
    Seconds(0.2);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FLOAT_EQ(icon->GetColor().a, 1);
}

TEST_F(PlayVideoButtonTest, PressesToggleThePlayerAndTheIconFadesAfterASecond)
{
    toggle->SetData(player);
    Press();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(icon->Sprite(), "btn_pause");
    // Counted from the press, the checks fall at 0.9 s (opaque), 1.5 s (part way) and 2.1 s
    // (gone).
    Seconds(0.9);
    EXPECT_FLOAT_EQ(icon->GetColor().a, 1) << "the fade waits a second";
    Seconds(0.6);
    EXPECT_GT(icon->GetColor().a, 0);
    EXPECT_LT(icon->GetColor().a, 1);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(icon->GetColor().a, 0);

    const double at = player->Time();
    Press();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(icon->Sprite(), "btn_play");
    EXPECT_FLOAT_EQ(icon->GetColor().a, 1) << "shown again at once";
    Seconds(0.5);
    // One frame of tolerance, while a player still running would be half a second further on.
    EXPECT_NEAR(player->Time(), at, kFrame);

    Press();
    EXPECT_TRUE(player->IsPlaying()) << "continues after a pause";
    Seconds(0.5);
    EXPECT_GT(player->Time(), at + 0.3);
}

TEST_F(PlayVideoButtonTest, AfterAResetOrWithItsPlayerGonePressesAreHarmless)
{
    toggle->SetData(player);
    toggle->ResetToDefault();
    Press();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(icon->Sprite(), "btn_play");

    toggle->SetData(player);
    // The player pointer dangles once the object is gone, so the checks below read only the icon,
    // which still flips on a press.
    rt.Destroy(player->GetObject());
    Seconds(0.1);
    Press();
    Seconds(0.1);
    EXPECT_EQ(icon->Sprite(), "btn_pause");
}
