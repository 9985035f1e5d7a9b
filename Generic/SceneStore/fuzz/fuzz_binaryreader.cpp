// Fuzz target: the binary scene reader (".QWB" and ".QWR") on arbitrary bytes.
#include "SceneStore/fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Quillomere::Fuzz::StartCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    Quillomere::Fuzz::ReadOne(pData, cBytes, true);
    return 0;
}
