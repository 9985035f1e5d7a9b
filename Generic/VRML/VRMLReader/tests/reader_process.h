// A process that reads VRML97 text without module files: the core with the event model's and the geometry
// attributes' descriptions and a prototype world built from the node table in this process. The fuzzer and
// the benchmarks read through it.
#pragma once

#include "VRMLProtos/protoworld.h"
#include "VRMLReader/scanner.h"
#include "VRMLReader/vrmlparse.h"

#include "Attributes/attrmodule.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevents.h"

#include "Core/io/stream.h"
#include "Core/model/core.h"
#include "Core/model/world.h"

#include <cstddef>
#include <cstdint>

namespace Quillomere::Test
{

// The prototype world, made with the process's core on the first call.
inline CvxWorld& ReaderPrototypes()
{
    static CvxWorld* s_pProtos = []
    {
        CvxCore::RegisterResources();
        CvxAttrEventInfo::RegisterDescription();
        RegisterVRMLEventDescriptions();
        static CvxModuleAttributes s_attributes(&CvxCore::wldSystem());
        s_attributes.RegisterResources();
        return NewVRMLPrototypeWorld(evxVRMLProtoNative);
    }();
    return *s_pProtos;
}

// The bytes read as a VRML97 file into the world; messages go to the error list (none when null), the
// compliance checks' among them unless they are switched off.
inline void ReadVRMLBytes(const void* pData, size_t cBytes, CvxWorld& world, CvxErrorInterface* pErrors,
                          bool fCompliance = true)
{
    CvxMemoryInputStream stream(pData, cBytes);
    CvxVRMLScanner scanner(&stream);
    ParseVRMLFile(scanner, pErrors, world, &ReaderPrototypes(), fCompliance);
}

} // namespace Quillomere::Test
