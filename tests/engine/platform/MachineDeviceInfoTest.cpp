/*
 * Checks where the device identifier comes from: a keyed hash of the machine id file when that has
 * content, otherwise a random id kept in the data folder. The tests pass in both paths, so the
 * real machine id plays no part. Building a new object stands for a new program start.
 */
#include "engine/core/Log.h"
#include "engine/platform/MachineDeviceInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "wp-device-XXXXXX").string();
        // mkdtemp fills in the X characters in place and returns a pointer into the same buffer,
        // so the pattern has to be a writable string.
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
};

void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

} // namespace

TEST(MachineDeviceInfo, IsAKeyedHashOfTheMachineIdNeverTheIdItself)
{
    Folder f;
    Write(f.path / "machine-id", "0123456789abcdef0123456789abcdef\n");
    Write(f.path / "other-id", std::string(200, 'x'));
    wp::MachineDeviceInfo device(f.path / "data", f.path / "machine-id");
    EXPECT_EQ(device.DeviceUniqueIdentifier(), "232be5e2cb59f7a8a933c50cf44c2fa8");
    EXPECT_EQ(device.DeviceUniqueIdentifier(), "232be5e2cb59f7a8a933c50cf44c2fa8");
    // Longer than one hash block, so the padding of a second block is exercised too.
    EXPECT_EQ(wp::MachineDeviceInfo(f.path / "data", f.path / "other-id").DeviceUniqueIdentifier(), "c845c09394ad332d650878f963c4d144");
    EXPECT_FALSE(fs::exists(f.path / "data" / "device-id"));
}

TEST(MachineDeviceInfo, WithoutAMachineIdARandomIdIsKeptInTheDataFolder)
{
    wp::Log::SetConsoleEnabled(false);
    Folder f;
    Write(f.path / "empty-id", "\n");
    std::string first;
    // An id file holding only a line break counts as no id, just like a missing file.
    for (const char* machineId : { "missing-id", "empty-id" }) {
        wp::MachineDeviceInfo device(f.path / "data", f.path / machineId);
        std::string id = device.DeviceUniqueIdentifier();
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        if (first.empty())
            first = id;
        EXPECT_EQ(id, first); // the second start reads the kept id
    }
    std::ifstream in(f.path / "data" / "device-id");
    std::string stored;
    in >> stored;
    EXPECT_EQ(stored, first);
    // Another data folder has no kept id, so a new random one is made.
    EXPECT_NE(wp::MachineDeviceInfo(f.path / "other-data", f.path / "missing-id").DeviceUniqueIdentifier(), first);
}
