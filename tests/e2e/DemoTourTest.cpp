#include "tests/support/AppProcess.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

// The run command's headless demo: it walks the app and leaves a real picture of each screen.
TEST(DemoTour, WritesAScreenshotOfEachScreenItReachesAndNamesThem)
{
    wp::test::TempDir out("wp-tour");
    wp::test::TempDir data("wp-tour-data");
    std::string cmd = wp::test::AppProcess::Binary().string() + " --headless --tour '" + out.path.string() + "' --data-dir '"
        + data.path.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        printed.append(buffer, n);
    int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << printed;

    for (const char* screen : { "loading", "intro-page-1", "home", "settings", "language", "no-internet" }) {
        bool found = false;
        for (auto& entry : fs::directory_iterator(out.path)) {
            std::string name = entry.path().filename().string();
            if (name.find(std::string("-") + screen + ".png") == std::string::npos)
                continue;
            found = true;
            EXPECT_NE(printed.find(entry.path().string()), std::string::npos) << name << " is not printed";
            // A real PNG of the portrait screen: signature and a 1080×1920 header.
            std::FILE* f = std::fopen(entry.path().c_str(), "rb");
            ASSERT_NE(f, nullptr);
            unsigned char head[24] {};
            ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
            std::fclose(f);
            EXPECT_EQ(head[1], 'P');
            EXPECT_EQ(head[2], 'N');
            EXPECT_EQ(head[3], 'G');
            unsigned width = head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19];
            unsigned height = head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23];
            EXPECT_EQ(width, 1080u);
            EXPECT_EQ(height, 1920u);
        }
        EXPECT_TRUE(found) << "no screenshot of " << screen;
    }
}
