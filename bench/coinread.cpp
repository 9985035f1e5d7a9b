// Reads each VRML97 file named on the command line into a scene graph with Coin's SoDB::readAll, for the
// read benchmark's ratio; built by the benchmark script only, never by the project's build.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>

int main(int argc, char** argv)
{
    SoDB::init();
    int rc = 0;
    for (int i = 1; i < argc; ++i)
    {
        SoInput input;
        if (!input.openFile(argv[i]))
        {
            std::fprintf(stderr, "coinread: cannot open %s\n", argv[i]);
            rc = 2;
            continue;
        }
        SoSeparator* pRoot = SoDB::readAll(&input);
        if (pRoot == nullptr)
        {
            std::fprintf(stderr, "coinread: cannot read %s\n", argv[i]);
            rc = 1;
            continue;
        }
        pRoot->ref();
        pRoot->unref();
    }
    return rc;
}
