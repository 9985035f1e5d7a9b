// Fuzz target: the whole VRML97 reader on arbitrary bytes, from the file's bytes to a world of nodes built
// from the prototypes, with every message written into an error list; the world is deleted afterwards.
#include "../tests/reader_process.h"

#include "Core/model/errorlist.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Quillomere::Test::ReaderPrototypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    CvxErrorList errors;
    CvxWorld* pWorld = new CvxWorld(CvxString());
    Test::ReadVRMLBytes(pData, cBytes, *pWorld, &errors);
    CvxWorld::Delete(pWorld);
    return 0;
}
