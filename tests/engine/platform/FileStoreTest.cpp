/*
 * Runs FileStore against real files in a throwaway folder: whole-file writes, reads, renames,
 * removals and the errors they give. Every test builds its own Folder, whose destructor deletes
 * the tree, so the tests share no state and may reuse names. The background-write test depends on
 * call order: each read, listing, rename or removal directly follows a replace that may still be
 * running, and must act as if it had finished.
 */
#include "engine/platform/FileStore.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    Folder()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "wp-files-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
};

} // namespace

TEST(FileStore, WritesReadsBackAndReplacesWholeFiles)
{
    Folder f;
    const fs::path file = f.path / "a" / "b" / "record";
    // The explicit length keeps the leading zero byte, at which a plain C string would end: 1 zero
    // + 6 letters + 0xff + CR + LF = 10 bytes.
    const std::string bytes("\0binary\xff\r\n", 10);
    ASSERT_TRUE(wp::FileStore::WriteAtomically(file, bytes)); // missing folders are made
    EXPECT_EQ(wp::FileStore::Read(file), bytes);
    // The second text is shorter than the first (5 bytes against 10), so any leftover tail of the
    // old content would show in the read.
    ASSERT_TRUE(wp::FileStore::WriteAtomically(file, "short"));
    EXPECT_EQ(wp::FileStore::Read(file), "short");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_TRUE(wp::FileStore::IsFile(file));
    EXPECT_TRUE(wp::FileStore::IsDirectory(f.path / "a"));
}

TEST(FileStore, MissingFilesAndFoldersReadAsNothing)
{
    Folder f;
    EXPECT_FALSE(wp::FileStore::Read(f.path / "missing"));
    EXPECT_FALSE(wp::FileStore::Read(f.path)); // a folder is not a file
    EXPECT_FALSE(wp::FileStore::Exists(f.path / "missing"));
    auto renamed = wp::FileStore::Rename(f.path / "missing", f.path / "other");
    ASSERT_FALSE(renamed);
    EXPECT_FALSE(renamed.error().empty());
}

TEST(FileStore, RenameReplacesAndRemoveAllDeletesFolders)
{
    Folder f;
    ASSERT_TRUE(wp::FileStore::WriteAtomically(f.path / "s" / "x", "new"));
    ASSERT_TRUE(wp::FileStore::WriteAtomically(f.path / "s" / "y", "old"));
    // The target y already exists here, so this covers replacing a file as well as moving one.
    ASSERT_TRUE(wp::FileStore::Rename(f.path / "s" / "x", f.path / "s" / "y"));
    EXPECT_EQ(wp::FileStore::Read(f.path / "s" / "y"), "new");
    EXPECT_FALSE(wp::FileStore::Exists(f.path / "s" / "x"));
    ASSERT_TRUE(wp::FileStore::RemoveAll(f.path / "s"));
    EXPECT_FALSE(wp::FileStore::Exists(f.path / "s"));
    // Removing what does not exist counts as success, so callers need no check beforehand.
    EXPECT_TRUE(wp::FileStore::RemoveAll(f.path / "never-was"));
}

TEST(FileStore, AWriteThatCannotHappenReportsWhy)
{
    Folder f;
    ASSERT_TRUE(wp::FileStore::WriteAtomically(f.path / "plain", "x"));
    // "plain" is a regular file, so no folder of that name can be made to hold the new file.
    auto written = wp::FileStore::WriteAtomically(f.path / "plain" / "under-a-file", "x");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("under-a-file"), std::string::npos) << written.error();
}

TEST(FileStore, WhatIsReadListedOrMovedRightAfterABackgroundReplaceIsTheNewFile)
{
    Folder f;
    const fs::path record = f.path / "Save" / "UserData";
    // Repeating gives a read that overtakes the writer many chances to show; the differing text of
    // each round reveals a stale result.
    for (int round = 0; round < 20; ++round) {
        const std::string bytes = "round " + std::to_string(round);
        ASSERT_TRUE(wp::FileStore::WriteAtomicallyInBackground(record, bytes));
        EXPECT_EQ(wp::FileStore::Read(record), bytes);
        EXPECT_EQ(wp::FileStore::ListFiles(f.path / "Save"), std::vector<fs::path> { record }) << "no temp file seen";
    }
    ASSERT_TRUE(wp::FileStore::WriteAtomicallyInBackground(record, "last"));
    ASSERT_TRUE(wp::FileStore::Rename(record, f.path / "moved"));
    EXPECT_EQ(wp::FileStore::Read(f.path / "moved"), "last");
    // The rename took the record away, so this write creates it anew just before its whole folder
    // is removed.
    ASSERT_TRUE(wp::FileStore::WriteAtomicallyInBackground(record, "again"));
    ASSERT_TRUE(wp::FileStore::RemoveAll(f.path / "Save"));
    EXPECT_FALSE(wp::FileStore::Exists(f.path / "Save")) << "the replace did not come back after the removal";
}
