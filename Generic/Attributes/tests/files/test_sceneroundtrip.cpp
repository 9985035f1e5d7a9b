// The geometry module as a scene file uses it: nivrel reads examples/triangles.qws, which names the module
// in its "Modules" section and holds vertices, facets and normals, and writes it back byte for byte, in the
// text form directly and through the binary form.
#include "support/files.h"
#include "support/nivrel.h"
#include "support/scenes.h"

#include <gtest/gtest.h>

#include <string>

#ifndef NIVREL_EXAMPLES_DIR
#error "NIVREL_EXAMPLES_DIR names the folder of the bundled examples"
#endif

namespace
{

using namespace Quillomere::Test;

class GeometrySceneFile : public ::testing::Test
{
protected:
    std::string Path(const std::string& strName) const { return m_folder.File(strName); }

    // nivrel convert IN OUT; its exit status, standard error kept in m_strErr.
    int Convert(const std::string& strIn, const std::string& strOut)
    {
        const SvxRun run = Nivrel("convert " + Quote(strIn) + " " + Quote(strOut));
        m_strErr = run.strErr;
        return run.iStatus;
    }

    // Whether the host program offers the command at all (it is skipped, not failed, where it does not).
    bool HasConvert()
    {
        Convert("/nonexistent.qws", Path("none.qws"));
        return m_strErr.find("unknown command") == std::string::npos;
    }

    CvxTempFolder m_folder{"nivrel-geometry"};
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
