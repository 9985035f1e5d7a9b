// Paths between the shell and the engine: existing files keep their path, missing or oversized ones travel
// as the placeholder and come back as the remembered path, member paths keep their member, upper-cased
// engine paths find their files on a case-sensitive file system.
#include "Shell/enginelinks.h"
#include "Shell/enginepaths.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace Quillomere
{
namespace
{

namespace fs = std::filesystem;

// Checks the translation of paths in both directions against real files in a temporary folder,
// along with file kinds, path splitting and opening a document. ShortPathOf gives a path the
// engine can hold, or the placeholder while the real path is remembered; ResolveFilePath turns
// either back. The remembered path, the engine's data folder, the document opener and the current
// folder outlive a single call, so the order of calls matters and tests that change the latter
// three put them back.
class EnginePaths : public testing::Test
{
protected:
    // The buffer has exactly cb bytes, so a test can pass a smaller size to see how a path that
    // does not fit is treated.
    std::string Short(const std::string& strPath, int32_t* pnResult, int32_t cb = kEnginePathBytes)
    {
        std::vector<char> sz(static_cast<size_t>(cb));
        *pnResult = ShortPathOf(strPath.c_str(), sz.data(), cb);
        return sz.data();
    }
    std::string Resolve(const std::string& strPath, int32_t* pnResult)
    {
        char sz[4096];
        *pnResult = ResolveFilePath(strPath.c_str(), sz, sizeof sz);
        return sz;
    }

    // The test framework builds a new fixture for each test, so each starts with its own folder.
    Quillomere::Test::CvxTempFolder m_folder{"tembrax-paths"};
};

TEST_F(EnginePaths, AMissingFileTravelsAsThePlaceholderAndComesBackWhole)
{
    const std::string strLong = m_folder.File("A folder with a long name/missing world.zem");
    // Starts at -1, which is neither answer, so a call that fails to set it is noticed.
    int32_t nResult = -1;
    EXPECT_EQ(Short(strLong, &nResult), kPlaceholderName);
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(RememberedLongPath(), strLong);
    EXPECT_EQ(Resolve(std::string(kPlaceholderName), &nResult), strLong);
    EXPECT_EQ(nResult, 0);
    // The placeholder is known by its file name, even when a folder has been put in front of it.
    EXPECT_EQ(Resolve("/somewhere/" + std::string(kPlaceholderName), &nResult), strLong);
    // The placeholder itself is never remembered in place of the path it stands for.
    EXPECT_EQ(Short(std::string(kPlaceholderName), &nResult), kPlaceholderName);
    EXPECT_EQ(RememberedLongPath(), strLong);
    // A missing path that is not the placeholder comes back as given, with 0, and the remembered
    // path is not used.
    EXPECT_EQ(Resolve("/no/such/file.zem", &nResult), "/no/such/file.zem");
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(Resolve("", &nResult), "");
}

TEST_F(EnginePaths, AnExistingFileIsItsOwnShortFormWhereItFits)
{
    const std::string strFile = m_folder.Write("My Worlds/Big Room.zem", "");
    int32_t nResult = -1;
    EXPECT_EQ(Short(strFile, &nResult), strFile);
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(Short(strFile, &nResult, static_cast<int32_t>(strFile.size())), kPlaceholderName)
        << "one byte short of room for the terminator";
    EXPECT_EQ(nResult, 0);

    // Longer than the engine's buffer, though the destination has room.
    std::string strDeep = m_folder.Path();
    // Grows the folder to at least kEnginePathBytes, so the file below it is too long for the
    // engine although sz could hold it.
    while (strDeep.size() < static_cast<size_t>(kEnginePathBytes))
        strDeep += "/a-folder-name-of-some-length";
    // Write takes a path relative to the temporary folder, so that folder's path and the slash
    // after it are cut off first.
    const std::string strDeepFile = m_folder.Write(strDeep.substr(m_folder.Path().size() + 1) + "/w.zem", "");
    char sz[1024];
    EXPECT_EQ(ShortPathOf(strDeepFile.c_str(), sz, sizeof sz), 0);
    EXPECT_EQ(std::string(sz), kPlaceholderName);
    EXPECT_EQ(RememberedLongPath(), strDeepFile);
    // Source and destination are the same buffer here, so ResolveFilePath must be done with its
    // input before it writes the answer.
    EXPECT_EQ(ResolveFilePath(sz, sz, sizeof sz), 0);
    EXPECT_EQ(std::string(sz), strDeepFile);
}

TEST_F(EnginePaths, AMemberPathKeepsItsMemberAfterTheShortContainer)
{
    const std::string strContainer = m_folder.Write("Long Folder Name/pack.zem", "");
    int32_t nResult = -1;
    EXPECT_EQ(Short(strContainer + "\\ROOM.SHP", &nResult), strContainer + "\\ROOM.SHP");
    EXPECT_EQ(nResult, 1);
    // The container comes back in its spelling on disk, while the member's name is passed through
    // unchanged.
    const std::string strUpper = m_folder.Path() + "/LONG FOLDER NAME/PACK.ZEM\\ROOM.SHP";
    EXPECT_EQ(Short(strUpper, &nResult), strContainer + "\\ROOM.SHP") << "the container is found in any case";
    EXPECT_EQ(Short(m_folder.File("Long Folder Name/missing.kpc\\ROOM.SHP"), &nResult), kPlaceholderName);
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(Short(m_folder.File("Long Folder Name/pack.txt\\ROOM.SHP"), &nResult), kPlaceholderName)
        << "only the container kinds hold members";
}

TEST_F(EnginePaths, UpperCasedEnginePathsFindTheirFiles)
{
    const std::string strFile = m_folder.Write("Worlds/Sub/world.zem", "");
    // A neighbour whose name merely begins with the wanted one; it must not be taken for the
    // match.
    m_folder.Write("Worlds/Sub/WORLD.ZEM.bak", "");
    int32_t nResult = -1;
    // Backslashes count as separators too, and the answer uses the file system's own slashes and
    // letter case.
    EXPECT_EQ(Resolve(m_folder.Path() + "\\WORLDS\\SUB\\WORLD.ZEM", &nResult), strFile);
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(Resolve(m_folder.Path() + "/worlds/SUB/World.Zem", &nResult), strFile);
    char sz[64];
    EXPECT_EQ(FindFileName((m_folder.Path() + "/WORLDS/SUB/WORLD.ZEM").c_str(), sz, sizeof sz), 1);
    EXPECT_STREQ(sz, "world.zem");
    // A known text in the buffer shows that a failed search leaves the destination alone.
    std::strcpy(sz, "untouched");
    EXPECT_EQ(FindFileName((m_folder.Path() + "/WORLDS/NONE.ZEM").c_str(), sz, sizeof sz), 0);
    EXPECT_STREQ(sz, "untouched");

    // The exact name wins over others that differ only in case.
    const std::string strExact = m_folder.Write("Case/Ab", "");
    m_folder.Write("Case/AB", "");
    m_folder.Write("Case/ab", "");
    EXPECT_EQ(FindPathIgnoringCase(m_folder.Path() + "/case/Ab"), strExact);
    // No file is spelled "aB", so all three differ only in case; "AB", the first of them in byte
    // order, is expected.
    EXPECT_EQ(FindPathIgnoringCase(m_folder.Path() + "/case/aB"), m_folder.Path() + "/Case/AB");

    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process, so it is saved before and restored after. A
    // bare name must come back bare, without a folder or "./" added.
    fs::current_path(m_folder.File("Worlds/Sub"));
    EXPECT_EQ(Resolve("WORLD.ZEM", &nResult), "world.zem");
    EXPECT_EQ(nResult, 1);
    fs::current_path(previous);
}

TEST_F(EnginePaths, ShortPathCreatingLeavesAnEmptyFile)
{
    const std::string strNew = m_folder.File("Saved Worlds/new world.zem");
    // The folder has to exist beforehand, since ShortPathCreating makes the file but not its
    // folder.
    fs::create_directories(m_folder.File("Saved Worlds"));
    int32_t nResult = -1;
    std::vector<char> sz(kEnginePathBytes);
    nResult = ShortPathCreating(strNew.c_str(), sz.data(), kEnginePathBytes);
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(std::string(sz.data()), strNew);
    ASSERT_TRUE(fs::is_regular_file(strNew));
    EXPECT_EQ(fs::file_size(strNew), 0u);

    // An existing file is never truncated, and no folder is made for a file.
    const std::string strKept = m_folder.Write("kept.zem", "contents");
    EXPECT_EQ(ShortPathCreating(strKept.c_str(), sz.data(), kEnginePathBytes), 1);
    EXPECT_EQ(Quillomere::Test::ReadFile(strKept), "contents");
    EXPECT_EQ(ShortPathCreating(m_folder.File("no folder/x.zem").c_str(), sz.data(), kEnginePathBytes), 0);
    EXPECT_FALSE(fs::exists(m_folder.File("no folder")));

    const fs::path previous = fs::current_path();
    fs::current_path(m_folder.Path());
    // A name without any folder part is created in the current folder and returned as it was
    // given.
    EXPECT_EQ(ShortPathCreating("bare.zem", sz.data(), kEnginePathBytes), 1);
    EXPECT_EQ(std::string(sz.data()), "bare.zem");
    fs::current_path(previous);
    EXPECT_TRUE(fs::is_regular_file(m_folder.File("bare.zem")));
}

TEST_F(EnginePaths, SplitsIntoUpperCasedFolderAndName)
{
    // Bare names split two ways: "DEFAULT.ZEM" and "setup.cfg" belong to the current folder,
    // others such as "chair.shp" to the engine's data folder. Neither of these folders is
    // upper-cased; only a folder written in the path itself is.
    const std::string strCurrent = fs::current_path().string() + "/";
    SetEngineDataFolder("/data/engine");
    struct SvxCase
    {
        const char* pszPath;
        std::string strDirectory;
        const char* pszName;
    };
    // The cut falls after the last slash, backslash or drive colon, so "d:room.zem" gives "D:" and
    // a container counts as the folder of its member.
    const SvxCase aCases[] = {
        {"DEFAULT.ZEM", strCurrent, "DEFAULT.ZEM"},
        {"setup.cfg", strCurrent, "SETUP.CFG"},
        {"chair.shp", "/data/engine/", "CHAIR.SHP"},
        {".ZEM", "/data/engine/", ".ZEM"},
        {"/home/u/Worlds/room.zem", "/HOME/U/WORLDS/", "ROOM.ZEM"},
        {"c:\\tembrax\\room.zem", "C:\\TEMBRAX\\", "ROOM.ZEM"},
        {"d:room.zem", "D:", "ROOM.ZEM"},
        {"pack.zem\\member.shp", "PACK.ZEM\\", "MEMBER.SHP"},
    };
    for (const SvxCase& c : aCases)
    {
        std::string strDirectory, strName;
        SplitEnginePath(c.pszPath, &strDirectory, &strName);
        EXPECT_EQ(strDirectory, c.strDirectory) << c.pszPath;
        EXPECT_EQ(strName, c.pszName) << c.pszPath;
        std::string strOnlyName;
        // Either output may be null when the caller wants only the other half.
        SplitEnginePath(c.pszPath, nullptr, &strOnlyName);
        EXPECT_EQ(strOnlyName, c.pszName) << c.pszPath;
    }
    // Clears the folder set above, which would otherwise carry over into later tests, and checks
    // the empty case with it.
    SetEngineDataFolder("");
    std::string strDirectory;
    SplitEnginePath("chair.shp", &strDirectory, nullptr);
    EXPECT_EQ(strDirectory, strCurrent) << "no data folder is the current folder";
}

TEST(FileKinds, ComeFromTheExtensionOfTheName)
{
    struct SvxCase
    {
        const char* pszPath;
        int32_t nKind;
    };
    // Only the last component counts, so "dir.zem/file" is unknown despite its folder's extension.
    // Letter case is ignored, and a name of blanks around a dot has no kind.
    const SvxCase aCases[] = {
        {"room.zem", kFileKindWorld},       {"/a/B.KVW", kFileKindWorld},
        {"x.jkw", kFileKindWorld},          {"dlg.rsc", kFileKindResource},
        {"scene.WRL", kFileKindVrml},       {"notes.txt", kFileKindUnknown},
        {"noextension", kFileKindUnknown},  {"dir.zem/file", kFileKindUnknown},
        {"        .   ", kFileKindUnknown}, {"", kFileKindUnknown},
    };
    for (const SvxCase& c : aCases)
        EXPECT_EQ(FileKindOf(c.pszPath), c.nKind) << c.pszPath;
    EXPECT_EQ(FileKindOf(nullptr), kFileKindUnknown);
}

TEST_F(EnginePaths, OpenPathInShellHandsTheResolvedPathToTheDocument)
{
    const std::string strFile = m_folder.Write("Worlds/room.zem", "");
    std::vector<std::string> astrOpened;
    EXPECT_EQ(OpenPathInShell((m_folder.Path() + "/WORLDS/ROOM.ZEM").c_str()), 0)
        << "no document to open it in";
    // The opener holds a reference to astrOpened, so it must be removed before that vector goes
    // out of scope.
    SetDocumentOpener(
        [&](const std::string& strPath)
        {
            astrOpened.push_back(strPath);
            return true;
        });
    EXPECT_EQ(OpenPathInShell((m_folder.Path() + "/WORLDS/ROOM.ZEM").c_str()), 1);
    int32_t nResult = 0;
    // Run only for its side effect: it makes "gone.zem" the remembered path, which the placeholder
    // then opens even though no such file exists.
    Short(m_folder.File("gone.zem"), &nResult);
    EXPECT_EQ(OpenPathInShell(std::string(kPlaceholderName).c_str()), 1);
    SetDocumentOpener(nullptr);
    EXPECT_EQ(astrOpened, (std::vector<std::string>{strFile, m_folder.File("gone.zem")}));
}

} // namespace
} // namespace Quillomere
