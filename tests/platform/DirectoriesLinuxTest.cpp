#include <string>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Directories.h"
#include "platform/DirectoryListing.h"
#include "platform/FileHandle.h"
#include "tests/common/FileStat.h"
#include "tests/common/TempDir.h"

TEST(DirectoriesLinux, MakeDirectoriesWithTheirParents) {
    TTempDir dir;
    const std::string deep = dir / "\xd6\xd0/new/deeper";
    EXPECT_TRUE(MakeDirectories(deep));
    EXPECT_TRUE(IsDirectory(deep));
    EXPECT_TRUE(MakeDirectories(deep)); // already there
    const std::string file = dir.Write("file", "x");
    EXPECT_FALSE(MakeDirectories(file));
    EXPECT_FALSE(MakeDirectories(file + "/sub"));
    EXPECT_FALSE(MakeDirectories("relative/path"));
    EXPECT_EQ(CanonicalPath(dir / "\xd6\xd0/new/../new/deeper"), CanonicalPath(deep));
    EXPECT_EQ(CanonicalPath(dir / "missing"), "");
}

TEST(DirectoriesLinux, NewDirectoriesTakeTheModeGivenLessTheUmask) {
    TTempDir dir;
    const mode_t umask = ::umask(022);
    EXPECT_TRUE(MakeDirectories(dir / "own/deeper", 0700));
    EXPECT_TRUE(MakeDirectories(dir / "shared/deeper"));
    ::umask(umask);
    EXPECT_EQ(StatOf(dir / "own").st_mode & 07777, 0700u);
    EXPECT_EQ(StatOf(dir / "own/deeper").st_mode & 07777, 0700u);
    EXPECT_EQ(StatOf(dir / "shared/deeper").st_mode & 07777, 0755u);
    EXPECT_EQ(StatOf(dir.Path()).st_mode & 07777, 0700u); // what was there stays as it was
}

// What a symbolic link names counts, not the link: a link to a directory is one, and a link
// to nothing is never made into one.
TEST(DirectoriesLinux, LinksCountAsWhatTheyName) {
    TTempDir dir;
    ASSERT_TRUE(MakeDirectories(dir / "real"));
    ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "to-dir").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
    EXPECT_TRUE(MakeDirectories(dir / "to-dir/sub"));
    EXPECT_TRUE(IsDirectory(dir / "real/sub"));
    EXPECT_FALSE(MakeDirectories(dir / "dangling"));
    EXPECT_FALSE(IsDirectory(dir / "nowhere"));
}

// Where a path's entry lies: its directory opened (the very one), the current directory for
// a bare name, no name for a path ending in "/", and nothing for a directory that is missing.
TEST(DirectoriesLinux, TheEntryPlaceOfAPath) {
    TTempDir dir;
    dir.Write("sub/a.html", "x");
    struct TCase {
        std::string Path;
        bool Opens;
        bool Current;
        std::string Name;
        std::string Directory; // that the opened directory is
    };
    const TCase cases[] = {
        {dir / "sub/a.html", true, false, "a.html", dir / "sub"},
        {"a.html", true, true, "a.html", ""},
        {"/etc", true, false, "etc", "/"},
        {dir / "sub/", true, false, "", dir / "sub"},
        {dir / "missing/a.html", false, false, "a.html", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        TEntryPlace place;
        EXPECT_EQ(OpenEntryPlace(c.Path, place), c.Opens);
        EXPECT_EQ(place.Name, c.Name);
        if (c.Opens) {
            struct stat opened;
            ASSERT_EQ(::fstat(static_cast<int>(place.Directory.Get()), &opened), 0);
            EXPECT_EQ(opened.st_ino, StatOf(c.Current ? "." : c.Directory).st_ino);
        }
    }
}
