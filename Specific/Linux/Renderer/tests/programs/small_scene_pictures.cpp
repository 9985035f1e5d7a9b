// Draws the small scenes with this program's renderer library and writes each picture as FOLDER/NAME.ppm,
// so that a test of the other library compares its own pictures with them.
#include "Renderer/tests/fixtures/small_scenes.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace Quillomere::Test;
    if (argc != 2)
    {
        std::fprintf(stderr, "small_scene_pictures takes one argument, FOLDER\n");
        return 2;
    }
    g_pRendererEnvironment->SetUp();
    int iStatus = 0;
    for (const SvxSmallScene& scene : kSmallScenes)
    {
        const std::string strPath = std::string(argv[1]) + "/" + scene.pszName + ".ppm";
        const SvxScenePicture picture = DrawSmallScene(scene);
        if (picture.abPixels.empty() || !WriteScenePicture(strPath, picture))
        {
            std::fprintf(stderr, "%s could not be drawn into %s\n", scene.pszName, strPath.c_str());
            iStatus = 1;
        }
    }
    g_pRendererEnvironment->TearDown();
    return iStatus;
}
