// Fuzz target: the whole VRML97 reader on arbitrary bytes, from the file's bytes to a world of nodes built
// from the prototypes, with every message written into an error list. Each input is read into a world of its
// own, and nothing it made outlives it: the EXTERNPROTO handlers its declarations started (which cannot fetch
// here and end at once) go with the world, and so do the entries they wrote into the core's error list. An
// input that left them behind would look like a leak to the fuzzer, which then reads it again and scans the
// whole heap, stopping every thread with one of its own, after every such input.
#include "VRMLReader/tests/reader_process.h"

#include "VRMLReader/externproto.h"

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
    CvxExternProtoList::Instance().Collect();
    CvxCore::arcError().Reset();
    CvxWorld::Delete(pWorld);
    return 0;
}
