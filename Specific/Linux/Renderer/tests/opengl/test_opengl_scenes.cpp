// The small scenes drawn through llvmpipe by the OpenGL device against the software device's pictures of the
// same scenes (drawn by a program of the other library), and the GL 1.0 texture path against texture objects.
#include "Renderer/tests/fixtures/small_scenes.h"

#include "Platform/tlmesa.h"
#include "Renderer/glfunctions.h"
#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#ifndef NIVREL_SMALL_SCENE_PICTURES
#error "NIVREL_SMALL_SCENE_PICTURES names the program that draws the software pictures"
#endif

namespace Quillomere::Test
{
namespace
{

// Whether the pixel and its eight neighbours are drawn in the picture.
bool InsideCoverage(const SvxScenePicture& p, int32_t x, int32_t y)
{
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (!Drawn(p, x + dx, y + dy))
                return false;
    return true;
}

struct SvxAgreement
{
    int64_t cSoftwareInside = 0;
    int64_t cCompared = 0;
    int64_t cBeyond = 0;
    int32_t iLargest = 0;
};

// Over the pixels both pictures cover, eroded by one pixel: how many differ by more than the bound in a
// channel, and the largest difference.
SvxAgreement Compare(const SvxScenePicture& software, const SvxScenePicture& opengl, int32_t iBound)
{
    SvxAgreement agreement;
    for (int32_t y = 1; y + 1 < software.cHeight; ++y)
        for (int32_t x = 1; x + 1 < software.cWidth; ++x)
        {
            if (!InsideCoverage(software, x, y))
                continue;
            ++agreement.cSoftwareInside;
            if (!InsideCoverage(opengl, x, y))
                continue;
            ++agreement.cCompared;
            int32_t iLargest = 0;
            const size_t i = (size_t(y) * size_t(software.cWidth) + size_t(x)) * 3;
            for (size_t c = 0; c < 3; ++c)
                iLargest =
                    std::max(iLargest, std::abs(int32_t(software.abPixels[i + c]) - opengl.abPixels[i + c]));
            agreement.iLargest = std::max(agreement.iLargest, iLargest);
            if (iLargest > iBound)
                ++agreement.cBeyond;
        }
    return agreement;
}

class OpenGLScenes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Compiled shaders are not kept between runs.
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        if (!MesaTLAvailable())
            GTEST_SKIP() << "no EGL display with OpenGL here";
    }
};

TEST_F(OpenGLScenes, EachSceneAgreesWithTheSoftwarePictureInsideTheCoveredPixels)
{
    const CvxTempFolder folder;
    const SvxRun run = RunCommand(Quote(NIVREL_SMALL_SCENE_PICTURES) + " " + Quote(folder.Path()));
    ASSERT_EQ(run.iStatus, 0) << run.strErr;
    for (const SvxSmallScene& scene : kSmallScenes)
    {
        SCOPED_TRACE(scene.pszName);
        const SvxScenePicture software = ReadScenePicture(folder.File(std::string(scene.pszName) + ".ppm"));
        ASSERT_EQ(software.cWidth, kSmallSceneWidth);
        ASSERT_EQ(software.cHeight, kSmallSceneHeight);
        const SvxScenePicture opengl = DrawSmallScene(scene);
        ASSERT_EQ(opengl.cWidth, kSmallSceneWidth);
        ASSERT_EQ(opengl.cHeight, kSmallSceneHeight);
        const SvxAgreement agreement = Compare(software, opengl, scene.iBound);
        // The scene fills a good part of the picture, and OpenGL covers nearly all of what the software
        // covers.
        EXPECT_GT(agreement.cSoftwareInside, int64_t(kSmallSceneWidth) * kSmallSceneHeight / 5);
        EXPECT_GE(agreement.cCompared * 100, agreement.cSoftwareInside * 95);
        EXPECT_LE(agreement.cBeyond * 1000, agreement.cCompared)
            << agreement.cBeyond << " of " << agreement.cCompared << " pixels differ by more than "
            << scene.iBound << " levels (largest " << agreement.iLargest << ")";
    }
}

// The library's table with a GL 1.0 version string, and the texture bindings and list calls counted.
std::atomic<int32_t> s_cBindTexture{0};
std::atomic<int32_t> s_cCallList{0};

SvxGLFunctions VersionOneZero()
{
    SvxGLFunctions functions = GLFunctions();
    functions.GetString = [](GLenum name) -> const GLubyte*
    {
        static const GLubyte kVersion[] = "1.0 Mesa";
        return name == GL_VERSION ? kVersion : glGetString(name);
    };
    functions.BindTexture = [](GLenum target, GLuint texture)
    {
        ++s_cBindTexture;
        glBindTexture(target, texture);
    };
    functions.CallList = [](GLuint list)
    {
        ++s_cCallList;
        glCallList(list);
    };
    return functions;
}

TEST_F(OpenGLScenes, WithoutTextureObjectsDisplayListsBindTheTexturesToTheSamePicture)
{
    const SvxSmallScene& textured = kSmallScenes[3];
    ASSERT_STREQ(textured.pszName, "textured");
    const SvxScenePicture withObjects = DrawSmallScene(textured);
    ASSERT_FALSE(withObjects.abPixels.empty());

    const SvxGLFunctions versionOneZero = VersionOneZero();
    SetGLFunctions(&versionOneZero);
    s_cBindTexture = 0;
    s_cCallList = 0;
    const SvxScenePicture withLists = DrawSmallScene(textured);
    SetGLFunctions(nullptr);
    EXPECT_EQ(s_cBindTexture, 0);
    // Two maps, each called when its polygons follow the other's.
    EXPECT_GE(s_cCallList, 2);
    ASSERT_EQ(withLists.abPixels.size(), withObjects.abPixels.size());
    size_t cDifferent = 0;
    for (size_t i = 0; i < withLists.abPixels.size(); ++i)
        cDifferent += withLists.abPixels[i] != withObjects.abPixels[i] ? 1 : 0;
    EXPECT_EQ(cDifferent, 0u);
}

} // namespace
} // namespace Quillomere::Test
