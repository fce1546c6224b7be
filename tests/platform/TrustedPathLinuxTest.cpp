// The program's own state is trusted only as ssh trusts ~/.ssh: every step to it belongs to
// the user (or root) and no one else may write it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/TrustedPath.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kStranger = 65534;
constexpr gid_t kStrangersGroup = 65534;

bool Give(const std::string& path, uid_t uid, gid_t gid) {
    return ::lchown(path.c_str(), uid, gid) == 0;
}

} // namespace

// Each step the way a stranger could have prepared it, and whether the directory below it is
// then trusted; a refusal names the step that is not.
TEST(TrustedPathLinux, EveryStepBelongsToTheUserAndNoOneElseMayWriteIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give directories and links to another user";
    }
    struct Case {
        const char* what;
        std::function<void(const TTempDir&)> prepare;
        const char* refused; // the step named, below the test's directory; nullptr: trusted
        const char* why;
    } cases[] = {
        {"the user's own directories", [](const TTempDir&) {}, nullptr, ""},
        {"a directory of another user",
         [](const TTempDir& d) { Give(d / "state", kStranger, kStrangersGroup); }, "state",
         "belongs to another user (uid 65534)"},
        {"a directory anybody may write",
         [](const TTempDir& d) { ::chmod((d / "state").c_str(), 0777); }, "state",
         "is writable by others (mode 0777)"},
        {"a sticky directory anybody may write, as /tmp",
         [](const TTempDir& d) { ::chmod((d / "state").c_str(), 01777); }, nullptr, ""},
        {"a directory its group may write, the group another's",
         [](const TTempDir& d) {
             Give(d / "state", 0, kStrangersGroup);
             ::chmod((d / "state").c_str(), 0775);
         },
         "state", "is writable by its group (gid 65534, mode 0775)"},
        {"a directory its group may write, the group the user's own",
         [](const TTempDir& d) { ::chmod((d / "state").c_str(), 0770); }, nullptr, ""},
        {"a link of the user's to a directory of the user's",
         [](const TTempDir& d) {
             fs::rename(d / "state", d / "real");
             fs::create_directory_symlink(d / "real", d / "state");
         },
         nullptr, ""},
        {"a link of another user in its place",
         [](const TTempDir& d) {
             fs::rename(d / "state", d / "real");
             fs::create_directory_symlink(d / "real", d / "state");
             Give(d / "state", kStranger, kStrangersGroup);
         },
         "state", "is a link of another user (uid 65534)"},
        {"a link of the user's to a directory of another user",
         [](const TTempDir& d) {
             fs::rename(d / "state", d / "theirs");
             Give(d / "theirs", kStranger, kStrangersGroup);
             fs::create_directory_symlink(d / "theirs", d / "state");
         },
         "theirs", "belongs to another user (uid 65534)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        fs::create_directories(dir / "state/zeroraz");
        // Root's own personal group: root's files are group-writable in it.
        ASSERT_TRUE(Give(dir / "state", 0, 0));
        c.prepare(dir);
        TFileHandle opened;
        TTrustRefusal refusal;
        const bool trusted = OpenTrustedDirectory(dir / "state/zeroraz", false, opened, refusal);
        if (c.refused == nullptr) {
            EXPECT_TRUE(trusted) << refusal.Text();
            EXPECT_TRUE(opened.Valid());
        } else {
            EXPECT_FALSE(trusted);
            EXPECT_EQ(refusal.Path, dir / c.refused);
            EXPECT_EQ(refusal.Why, c.why);
            EXPECT_FALSE(refusal.Missing);
        }
    }
}

TEST(TrustedPathLinux, MissingDirectoriesAreMadeForTheUserAlone) {
    TTempDir dir;
    TFileHandle opened;
    TTrustRefusal refusal;
    EXPECT_FALSE(OpenTrustedDirectory(dir / "a/b", false, opened, refusal));
    EXPECT_TRUE(refusal.Missing);
    ASSERT_TRUE(OpenTrustedDirectory(dir / "a/b", true, opened, refusal)) << refusal.Text();
    struct stat st;
    ASSERT_EQ(::stat((dir / "a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// The settings file itself: a file of another user, or one anybody may write, is not the
// user's; a link of the user's keeping the file elsewhere leads to that file's directory.
TEST(TrustedPathLinux, TheEntryAtTheEndIsTrustedToo) {
    TTempDir dir;
    dir.Write("config/mine.ini", "x");
    dir.Write("dotfiles/kept.ini", "x");
    fs::create_symlink(dir / "dotfiles/kept.ini", dir / "config/linked.ini");
    TTrustedEntry entry;
    TTrustRefusal refusal;
    ASSERT_TRUE(FindTrustedEntry(dir / "config/mine.ini", entry, refusal)) << refusal.Text();
    EXPECT_TRUE(entry.Exists);
    EXPECT_EQ(entry.Name, "mine.ini");
    ASSERT_TRUE(FindTrustedEntry(dir / "config/linked.ini", entry, refusal)) << refusal.Text();
    EXPECT_TRUE(entry.Exists);
    EXPECT_EQ(entry.DirectoryPath, dir / "dotfiles");
    EXPECT_EQ(entry.Name, "kept.ini");
    ASSERT_TRUE(FindTrustedEntry(dir / "config/none.ini", entry, refusal));
    EXPECT_FALSE(entry.Exists);

    ::chmod((dir / "config/mine.ini").c_str(), 0646);
    EXPECT_FALSE(FindTrustedEntry(dir / "config/mine.ini", entry, refusal));
    EXPECT_EQ(refusal.Text(), dir / "config/mine.ini" + " is writable by others (mode 0646)");
    if (::geteuid() == 0) {
        ::chmod((dir / "config/mine.ini").c_str(), 0644);
        ASSERT_TRUE(Give(dir / "config/mine.ini", kStranger, kStrangersGroup));
        EXPECT_FALSE(FindTrustedEntry(dir / "config/mine.ini", entry, refusal));
        EXPECT_EQ(refusal.Why, "belongs to another user (uid 65534)");
    }
}
