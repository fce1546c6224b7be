#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ProfileService.h"
#include "platform/WholeFile.h"
#include "tests/common/ConfigHome.h"
#include "tests/common/FileStat.h"
#include "tests/common/SmallFilesystem.h"

namespace fs = std::filesystem;

namespace {

const char* const kFile = "zeroraz.ini";

std::string Read(const char* section, const char* key, const char* defaultValue,
                 std::size_t bufferSize = 2048) {
    std::vector<char> buffer(bufferSize + 1, 'X');
    const std::size_t copied =
        GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), bufferSize, kFile);
    EXPECT_EQ(buffer[copied], '\0');
    return std::string(buffer.data(), copied);
}

bool Write(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, kFile);
}

std::vector<std::string> EntriesOf(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ProfileServiceLinux, TheFirstWriteMakesTheConfigurationDirectory) {
    TConfigHome home;
    ::setenv("XDG_CONFIG_HOME", (home.Dir() / "deeper/config/").c_str(), 1);
    EXPECT_EQ(ProfilePathOf(kFile), home.Dir() / "deeper/config/zeroraz.ini");
    ASSERT_TRUE(Write("config", "name1", "v"));
    EXPECT_EQ(ReadBytes(home.Dir() / "deeper/config/zeroraz.ini"), "[config]\r\nname1=v\r\n");
    EXPECT_EQ(StatOf(home.Dir() / "deeper/config").st_mode & 0777, 0700u);
}

TEST(ProfileServiceLinux, ARefusedWriteLeavesEverythingAsItWas) {
    const std::string content = "[config]\r\nname1=old\r\n";
    {
        TConfigHome home;
        const std::string path = home.Write(kFile, content);
        ::chmod(path.c_str(), 0444);
        EXPECT_FALSE(Write("config", "name1", "new"));
        EXPECT_EQ(ReadBytes(path), content);
        EXPECT_EQ(EntriesOf(home.Config()), std::vector<std::string>{kFile});
    }
    {
        TConfigHome home;
        fs::create_directories(home.File(kFile));
        EXPECT_FALSE(Write("config", "name1", "new"));
        EXPECT_TRUE(fs::is_empty(home.File(kFile)));
    }
    {
        // The configuration directory cannot be made below a regular file.
        TConfigHome home;
        home.Dir().Write("plain", "x");
        ::setenv("XDG_CONFIG_HOME", (home.Dir() / "plain/config").c_str(), 1);
        EXPECT_FALSE(Write("config", "name1", "new"));
        EXPECT_EQ(ReadBytes(home.Dir() / "plain"), "x");
    }
    {
        // A line break would make a value into lines of its own.
        TConfigHome home;
        const std::string path = home.Write(kFile, content);
        EXPECT_FALSE(Write("config", "name1", "two\r\nlines"));
        EXPECT_FALSE(Write("config", "name1", "[other]\nname1=x"));
        EXPECT_FALSE(Write("config", "bad=key", "v"));
        EXPECT_FALSE(Write("bad]section", "key", "v"));
        EXPECT_FALSE(Write("config", nullptr, "v"));
        EXPECT_EQ(ReadBytes(path), content);
        EXPECT_EQ(EntriesOf(home.Config()), std::vector<std::string>{kFile});
    }
}

TEST(ProfileServiceLinux, AWriteKeepsTheFileWhatItIs) {
    TConfigHome home;
    const std::string real = home.Dir().Write("elsewhere/real.ini", "[config]\nname1=old\n");
    ::chmod(real.c_str(), 0640);
    fs::create_directories(home.Config());
    fs::create_symlink(real, home.File(kFile));

    ASSERT_TRUE(Write("config", "name1", "new"));
    EXPECT_TRUE(fs::is_symlink(home.File(kFile)));
    EXPECT_EQ(ReadBytes(real), "[config]\nname1=new\n");
    EXPECT_EQ(StatOf(real).st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesOf(home.Dir() / "elsewhere"), std::vector<std::string>{"real.ini"});
}

// A settings name that another user made into a link to a file of someone else's: the write
// is refused rather than the file rewritten, as a batch passes such a link over.
TEST(ProfileServiceLinux, AWriteNeverGoesThroughALinkOfAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a link away";
    }
    TConfigHome home;
    const std::string real = home.Dir().Write("elsewhere/real.ini", "[config]\nname1=old\n");
    fs::create_directories(home.Config());
    fs::create_symlink(real, home.File(kFile));
    ASSERT_EQ(::lchown(home.File(kFile).c_str(), 65534, 65534), 0);

    EXPECT_FALSE(Write("config", "name1", "new"));
    EXPECT_EQ(ReadBytes(real), "[config]\nname1=old\n");
    EXPECT_TRUE(fs::is_symlink(home.File(kFile)));
}

// A configuration directory another user may change (theirs, kept in the environment by su
// without "-"), while that user flips the settings name between a file of theirs and a link to
// a file only root may read: root's writes are refused, every one, and root's file is neither
// read into the settings nor replaced; a read gives the defaults.
TEST(ProfileServiceLinux, AStrangersConfigurationDirectoryIsNeitherReadNorWritten) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to act as another user";
    }
    TConfigHome home;
    const std::string secret = home.Dir().Write("root-only/secret", "[config]\nname1=secret\n");
    ::chmod(secret.c_str(), 0600);
    fs::create_directories(home.Config());
    ASSERT_EQ(::chown(home.Config().c_str(), 65534, 65534), 0);
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(1);
        }
        const std::string name = home.File(kFile);
        const std::string flip = home.File("flip");
        for (int round = 0; round < 100000; ++round) {
            ::unlink(flip.c_str());
            if (round % 2 == 0) {
                if (::symlink(secret.c_str(), flip.c_str()) != 0) {
                    continue;
                }
            } else {
                const int fd = ::open(flip.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                static_cast<void>(::write(fd, "[config]\nname1=theirs\n", 22));
                ::fchmod(fd, 0666);
                ::close(fd);
            }
            ::rename(flip.c_str(), name.c_str());
        }
        ::_exit(0);
    }
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        refused += !Write("config", "name1", ("mine " + std::to_string(i)).c_str());
        EXPECT_EQ(Read("config", "name1", "default"), "default");
    }
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
    EXPECT_EQ(refused, 200);
    EXPECT_EQ(ReadBytes(secret), "[config]\nname1=secret\n");
    EXPECT_EQ(StatOf(secret).st_uid, 0u);
    EXPECT_EQ(StatOf(secret).st_mode & 07777, 0600u);
}

TEST(ProfileServiceLinux, AFullFilesystemRefusesTheWriteAndLeavesNoTemporary) {
    TConfigHome home;
    const std::string before = "[config]\r\nname1=" + std::string(16 * 1024, 'o') + "\r\n";
    fs::create_directories(home.Config());
    const auto status = RunOnSmallFilesystem(home.Config(), [&] {
        const std::string path = home.Write(kFile, before);
        home.Write("filler", std::string(40 * 1024, 'f'));
        if (Write("config", "name1", std::string(32 * 1024, 'n').c_str())) {
            return 1;
        }
        const bool kept = ReadBytes(path) == before &&
                          EntriesOf(home.Config()) == std::vector<std::string>{"filler", kFile};
        return kept ? 0 : 2;
    });
    if (!status) {
        GTEST_SKIP() << kNoMountNamespace;
    }
    EXPECT_EQ(*status, 0) << "1: the write succeeded; 2: the file was damaged";
}

// A settings file is a few lines: a huge one is not read (its keys give their defaults) and
// not replaced by a write, which would lose the rest of it.
