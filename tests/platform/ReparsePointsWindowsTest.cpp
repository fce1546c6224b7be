// Reparse points are judged as links are on Linux: a symbolic link or a junction is followed
// only where it is the user's own or belongs to the owner of what it leads to, every link of a
// chain in its turn, at most 40. Wine 8 has no reparse points, so most of these tests give the
// platform the facts through its seam (ReparseSeam.h): real files and folders that it is to take
// for links, with what their reparse data would say. The judgement and the walk are the
// platform's own. What needs a real link says it is skipped under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <winioctl.h>

#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "platform/FollowLink.h"
#include "platform/DirectoryReader.h"
#include "platform/SafeWrite.h"
#include "platform/WholeFile.h"
#include "platform/win32/Links.h"
#include "platform/win32/ReparseSeam.h"
#include "platform/win32/Security.h"
#include "tests/common/TempDir.h"

namespace {

const char* const kStranger = "S-1-5-21-1111-2222-3333-1001";

bool RunsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TPretendedLink Link(const std::string& path, const std::string& owner, const std::wstring& to,
                    bool relative = true, DWORD tag = IO_REPARSE_TAG_SYMLINK) {
    return {path, tag, owner, to, relative};
}

// The reparse data of a symbolic link or a junction, as FSCTL_GET_REPARSE_POINT gives it.
std::string ReparseData(DWORD tag, const std::wstring& substitute, bool relative) {
    const std::wstring print = substitute;
    const std::size_t header = tag == IO_REPARSE_TAG_SYMLINK ? 20 : 16;
    std::string data(header + (substitute.size() + print.size()) * 2, '\0');
    auto put16 = [&](std::size_t at, std::uint16_t value) { std::memcpy(&data[at], &value, 2); };
    std::memcpy(&data[0], &tag, 4);
    put16(4, static_cast<std::uint16_t>(data.size() - 8));
    put16(8, 0);
    put16(10, static_cast<std::uint16_t>(substitute.size() * 2));
    put16(12, static_cast<std::uint16_t>(substitute.size() * 2));
    put16(14, static_cast<std::uint16_t>(print.size() * 2));
    if (tag == IO_REPARSE_TAG_SYMLINK) {
        const std::uint32_t flags = relative ? 1 : 0;
        std::memcpy(&data[16], &flags, 4);
    }
    std::memcpy(&data[header], substitute.data(), substitute.size() * 2);
    std::memcpy(&data[header + substitute.size() * 2], print.data(), print.size() * 2);
    return data;
}

} // namespace

TEST(ReparsePointsWindows, NameSurrogatesAreLinksOtherReparsePointsAreTheFileItself) {
    const struct {
        DWORD Attributes;
        DWORD Tag;
        bool Link;
    } cases[] = {
        {FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, true},
        {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_SYMLINK, true},
        {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, true},
        {FILE_ATTRIBUTE_REPARSE_POINT, 0xA000001D, true},  // a WSL symbolic link
        {FILE_ATTRIBUTE_REPARSE_POINT, 0x80000013, false}, // deduplicated
        {FILE_ATTRIBUTE_REPARSE_POINT, 0x9000001A, false}, // a cloud file
        {FILE_ATTRIBUTE_REPARSE_POINT, 0x80000017, false}, // compressed by the system (WOF)
        // Wine's mark on a Linux link to a folder: no tag, and the system follows it itself.
        {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, 0, false},
        {FILE_ATTRIBUTE_ARCHIVE, IO_REPARSE_TAG_SYMLINK, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLinkReparse(c.Attributes, c.Tag), c.Link)
            << std::hex << c.Attributes << " " << c.Tag;
    }
}

TEST(ReparsePointsWindows, WhereALinkLeads) {
    std::wstring substitute;
    bool relative = false;
    ASSERT_TRUE(ReparseSubstitute(ReparseData(IO_REPARSE_TAG_SYMLINK, L"..\\b\\c.html", true),
                                  substitute, relative));
    EXPECT_EQ(substitute, L"..\\b\\c.html");
    EXPECT_TRUE(relative);
    ASSERT_TRUE(ReparseSubstitute(ReparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\D:\\x", false),
                                  substitute, relative));
    EXPECT_EQ(substitute, L"\\??\\D:\\x");
    EXPECT_FALSE(relative);
    EXPECT_FALSE(ReparseSubstitute(ReparseData(0x80000013, L"x", false), substitute, relative));
    EXPECT_FALSE(ReparseSubstitute("short", substitute, relative));

    const struct {
        std::wstring Substitute;
        bool Relative;
        std::wstring Destination;
    } cases[] = {
        {L"..\\b\\c.html", true, L"\\\\?\\C:\\w\\b\\c.html"},
        {L"c.html", true, L"\\\\?\\C:\\w\\a\\c.html"},
        {L"..\\..\\..\\..\\x", true, L"\\\\?\\C:\\x"}, // no further up than the root
        {L"\\??\\D:\\x\\..\\y", false, L"\\\\?\\D:\\y"},
        {L"\\??\\UNC\\server\\share\\x", false, L"\\\\?\\UNC\\server\\share\\x"},
        {L"\\??\\Volume{1234}\\x", false, L"\\\\?\\Volume{1234}\\x"},
        {L"D:\\not\\an\\nt\\name", false, L""},
        {L"", true, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkDestination(c.Substitute, c.Relative, L"\\\\?\\C:\\w\\a"), c.Destination)
            << std::string(c.Substitute.begin(), c.Substitute.end());
    }
}

TEST(ReparsePointsWindows, ALinkIsFollowedWhenItIsTheUsersOrItsTargetOwnersOwn) {
    const std::string user = UserSidText();
    ASSERT_FALSE(user.empty());
    const struct {
        std::string LinkOwner;
        std::string TargetOwner;
        bool Followed;
    } cases[] = {
        {user, kStranger, true},        {user, user, true},
        {kStranger, kStranger, true},   {kStranger, user, false},
        {kStranger, "S-1-5-18", false}, {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MayFollowLink(c.LinkOwner, c.TargetOwner, user), c.Followed)
            << c.LinkOwner << " -> " << c.TargetOwner;
    }
}

TEST(ReparsePointsWindows, APageReachedThroughALinkIsReadAndWrittenOnlyWhereTheLinkIsFollowed) {
    TTempDir dir;
    const std::string target = dir.Write("target.html", "target");
    const std::string own = dir.Write("own.html", "the link itself");
    const std::string strangers = dir.Write("strangers.html", "the link itself");
    const std::string chain = dir.Write("chain.html", "the link itself");
    const std::string dangling = dir.Write("dangling.html", "the link itself");
    const std::string loop = dir.Write("loop.html", "the link itself");
    const TScopedPretendedLinks links({
        Link(own, UserSidText(), L"target.html"),
        Link(strangers, kStranger, L"target.html"),
        Link(chain, UserSidText(), L"strangers.html"),
        Link(dangling, UserSidText(), L"missing.html"),
        Link(loop, UserSidText(), L"loop.html"),
    });
    {
        const TFileContent read = ReadWholeFile(own);
        EXPECT_TRUE(read.ViaLink);
        EXPECT_EQ(read.Bytes, "target");
        WriteFileSafely(own, "written through", &read);
    }
    EXPECT_EQ(ReadBytes(target), "written through");
    EXPECT_EQ(ReadBytes(own), "the link itself");

    for (const std::string& refused : {strangers, chain}) {
        SCOPED_TRACE(refused);
        const TFileContent read = ReadWholeFile(refused);
        EXPECT_EQ(read.Problem, TReadProblem::LinkNotFollowed);
        EXPECT_TRUE(read.Bytes.empty());
        EXPECT_THROW(WriteFileSafely(refused, "x", &read), EFCreateError);
    }
    try {
        ReadWholeFile(dangling);
        ADD_FAILURE() << "a dangling link was read";
    } catch (const EFOpenError& failure) {
        EXPECT_EQ(failure.Error(), TErrorCode::NotFound);
    }
    try {
        ReadWholeFile(loop);
        ADD_FAILURE() << "a loop of links was read";
    } catch (const EFOpenError& failure) {
        EXPECT_EQ(failure.Error(), TErrorCode::TooManyLinks);
    }
    EXPECT_EQ(ReadBytes(target), "written through");
}

TEST(ReparsePointsWindows, AJunctionToAFolderIsListedAsALinkAndEnteredAsItIsJudged) {
    TTempDir dir;
    dir.Write("real/page.html", "x");
    dir.Write("junction/page.html", "the junction itself");
    dir.Write("strangers/page.html", "the junction itself");
    const std::wstring real = FsPath(dir / "real").wstring();
    const TScopedPretendedLinks links({
        Link(dir / "junction", UserSidText(), L"\\??\\" + real, false, IO_REPARSE_TAG_MOUNT_POINT),
        Link(dir / "strangers", kStranger, L"\\??\\" + real, false, IO_REPARSE_TAG_MOUNT_POINT),
    });
    TDirectoryReader listing(OpenDirectory(dir.Path()));
    TDirectoryEntry entry;
    std::vector<std::string> linked;
    while (listing.Next(entry)) {
        if (entry.Kind == TEntryKind::Link) {
            linked.push_back(entry.Name);
            EXPECT_FALSE(entry.IsDirectory);
        }
    }
    std::sort(linked.begin(), linked.end());
    EXPECT_EQ(linked, (std::vector<std::string>{"junction", "strangers"}));

    const TFileHandle folder = OpenDirectory(dir.Path());
    const TFollowedLink followed = FollowLink(folder, "junction");
    EXPECT_EQ(followed.Verdict, TLinkVerdict::Followed);
    EXPECT_TRUE(followed.WasLink);
    EXPECT_EQ(followed.Info.Kind, TFileKind::Directory);
    TFileInfo realInfo;
    ASSERT_TRUE(InfoOfPath(dir / "real", realInfo));
    EXPECT_TRUE(followed.Info.Stamp.SameFile(realInfo.Stamp));

    const TFollowedLink refused = FollowLink(folder, "strangers");
    EXPECT_EQ(refused.Verdict, TLinkVerdict::NotFollowed);
    EXPECT_EQ(refused.Info.Kind, TFileKind::Directory); // what it would lead to, for the report

    // Never opened as a folder through a link, and never walked through one not followed.
    EXPECT_FALSE(OpenDirectoryAt(folder, "junction").Valid());
    EXPECT_TRUE(OpenDirectoryBelow(folder, "junction").Valid());
    EXPECT_FALSE(OpenDirectoryBelow(folder, "strangers").Valid());
    EXPECT_EQ(LastError(), TErrorCode::TooManyLinks);
}

// With real links, where the system has them: a symbolic link of the user's to a page is
// followed, the link itself never rewritten.
TEST(ReparsePointsWindows, ARealSymbolicLinkIsJudgedAndFollowed) {
    if (RunsUnderWine()) {
        GTEST_SKIP() << "Wine 8 has no reparse points: CreateSymbolicLinkW makes nothing";
    }
    TTempDir dir;
    const std::string target = dir.Write("target.html", "target");
    const std::wstring link = FsPath(dir / "link.html").wstring();
    if (!::CreateSymbolicLinkW(link.c_str(), L"target.html",
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "this user may not make symbolic links (error " << ::GetLastError() << ")";
    }
    TFileInfo info;
    ASSERT_TRUE(InfoAt(OpenDirectory(dir.Path()), "link.html", info));
    EXPECT_EQ(info.Kind, TFileKind::Link);
    {
        const TFileContent read = ReadWholeFile(dir / "link.html");
        EXPECT_TRUE(read.ViaLink);
        EXPECT_EQ(read.Bytes, "target");
        WriteFileSafely(dir / "link.html", "new", &read);
    }
    EXPECT_EQ(ReadBytes(target), "new");
    ASSERT_TRUE(InfoAt(OpenDirectory(dir.Path()), "link.html", info));
    EXPECT_EQ(info.Kind, TFileKind::Link);
}
