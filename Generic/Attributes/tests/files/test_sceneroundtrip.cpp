// The geometry module as a scene file uses it: nivrel reads examples/triangles.qws, which names the module
// in its "Modules" section and holds vertices, facets and normals, and writes it back byte for byte, in the
// text form directly and through the binary form.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifndef NIVREL_PROGRAM
#error "NIVREL_PROGRAM names the program under test"
#endif
#ifndef NIVREL_EXAMPLES_DIR
#error "NIVREL_EXAMPLES_DIR names the folder of the bundled examples"
#endif

namespace
{

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string ReadFile(const std::string& strFile)
{
    std::ifstream in(strFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The type IDs a file was written with follow the registration order of the modules that were loaded; the
// content is the rest.
std::string WithoutTypeIDs(const std::string& strText)
{
    const std::string strToken = "Type: ";
    std::string strResult;
    size_t i = 0;
    for (size_t iFound; (iFound = strText.find(strToken, i)) != std::string::npos;)
    {
        strResult.append(strText, i, iFound - i).append(strToken).append("#");
        i = iFound + strToken.size();
        while (i < strText.size() &&
               (std::isdigit(static_cast<unsigned char>(strText[i])) || strText[i] == '-'))
            ++i;
    }
    return strResult.append(strText, i, std::string::npos);
}

class GeometrySceneFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char acTemplate[] = "/tmp/nivrel-geometry-XXXXXX";
        ASSERT_NE(::mkdtemp(acTemplate), nullptr);
        m_strFolder = acTemplate;
    }
    void TearDown() override { std::system(("rm -rf " + Quote(m_strFolder)).c_str()); }

    std::string Path(const std::string& strName) const { return m_strFolder + "/" + strName; }

    // nivrel convert IN OUT; its exit status, standard error kept in m_strErr.
    int Convert(const std::string& strIn, const std::string& strOut)
    {
        const std::string strErrFile = Path("stderr.txt");
        const std::string strCommand = Quote(NIVREL_PROGRAM) + " convert " + Quote(strIn) + " " +
                                       Quote(strOut) + " 2>" + Quote(strErrFile);
        const int iStatus = std::system(strCommand.c_str());
        m_strErr = ReadFile(strErrFile);
        return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }

    // Whether the host program offers the command at all (it is skipped, not failed, where it does not).
    bool HasConvert()
    {
        Convert("/nonexistent.qws", Path("none.qws"));
        return m_strErr.find("unknown command") == std::string::npos;
    }

    std::string m_strFolder;
    std::string m_strErr;
};

const std::string kExample = std::string(NIVREL_EXAMPLES_DIR) + "/triangles.qws";

TEST_F(GeometrySceneFile, TheExampleReadsAndWritesBackByteForByte)
{
    if (!HasConvert())
        GTEST_SKIP() << "this nivrel has no convert command";
    const std::string strExample = ReadFile(kExample);
    ASSERT_NE(strExample.find("Location: \"%LibPath%\\\\geomdata.dll\""), std::string::npos);

    ASSERT_EQ(Convert(kExample, Path("once.qws")), 0) << m_strErr;
    const std::string strOnce = ReadFile(Path("once.qws"));
    EXPECT_EQ(WithoutTypeIDs(strOnce), WithoutTypeIDs(strExample));
    // What the module writes, it reads back to the same bytes.
    ASSERT_EQ(Convert(Path("once.qws"), Path("twice.qws")), 0) << m_strErr;
    EXPECT_EQ(ReadFile(Path("twice.qws")), strOnce);
}

TEST_F(GeometrySceneFile, TheBinaryFormCarriesTheSameGeometry)
{
    if (!HasConvert())
        GTEST_SKIP() << "this nivrel has no convert command";
    ASSERT_EQ(Convert(kExample, Path("once.qws")), 0) << m_strErr;
    ASSERT_EQ(Convert(Path("once.qws"), Path("binary.qwb")), 0) << m_strErr;
    ASSERT_EQ(Convert(Path("binary.qwb"), Path("back.qws")), 0) << m_strErr;
    EXPECT_EQ(ReadFile(Path("back.qws")), ReadFile(Path("once.qws")));
    ASSERT_EQ(Convert(Path("back.qws"), Path("again.qwb")), 0) << m_strErr;
    EXPECT_EQ(ReadFile(Path("again.qwb")), ReadFile(Path("binary.qwb")));
}

} // namespace
