// CvxExecutableSink: an executable interface that runs nothing, the base of the writers that only take in
// what a compile writes (to check it, count it or look at it).
#pragma once

#include "Core/interfaces/procinterfaces.h"

#include <cstdint>

namespace Quillomere
{

class CvxExecutableSink : public CvxExecutableInterface
{
public:
    void Execute(int32_t, void*, int32_t, double, CvxContextInterface*) override {}
    int32_t Exists(int32_t, CvxContextInterface*) override { return 0; }
    void Reset(CvxContextInterface*) override {}
    void Rewind(CvxContextInterface*) override {}
    void SetSection(int32_t, CvxContextInterface*) override {}
};

} // namespace Quillomere
