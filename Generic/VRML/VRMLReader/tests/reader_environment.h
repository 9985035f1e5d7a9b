// The reader tests' environment: the scene store, the event model's library, the host's file fetching and the
// "VRMLProtos" macro, which a test points at the prototype world file.
#pragma once

#include "HostKit/filefetch.h"
#include "support/scenes.h"

#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"

#include <gtest/gtest.h>

#include <string>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere::Test
{

// The scene store and the event model, and the host's file fetching, which the prototype world's URL needs.
class CvxReaderEnvironment : public CvxSceneStoreEnvironment
{
public:
    CvxReaderEnvironment()
        : CvxSceneStoreEnvironment(NIVREL_MODULE_DIR, u"VRMLNodes", u"%LibPath%\\vrmlnodes.dll")
    {
    }
    void SetUp() override
    {
        CvxSceneStoreEnvironment::SetUp();
        m_pGetFile = new BootStrap::CvxGetFilePoint(CvxString(BootStrap::kGetFile));
        m_pAnswer = new CvxFunctor<CvxURL*, int32_t>(m_pGetFile, &AnswerGetFile);
        m_pProtos = new CvxRegistryString(CvxString(u"Macros/VRMLProtos"), CvxString());
    }
    void TearDown() override
    {
        delete m_pProtos;
        delete m_pAnswer;
        delete m_pGetFile;
        CvxSceneStoreEnvironment::TearDown();
    }

    static void SetProtos(const std::string& strFile)
    {
        s_pThis->m_pProtos->SetstrString(CvxString::FromUTF8(strFile));
    }
    static CvxReaderEnvironment* s_pThis;

private:
    BootStrap::CvxGetFilePoint* m_pGetFile = nullptr;
    CvxFunctor<CvxURL*, int32_t>* m_pAnswer = nullptr;
    CvxRegistryString* m_pProtos = nullptr;
};
inline CvxReaderEnvironment* CvxReaderEnvironment::s_pThis = nullptr;

// Each test program that includes this registers the environment once.
inline ::testing::Environment* const g_pReaderEnvironment =
    ::testing::AddGlobalTestEnvironment(CvxReaderEnvironment::s_pThis = new CvxReaderEnvironment);

} // namespace Quillomere::Test
