// The VRML97 input archive: opening the file, reading it through the scanner and the parser, the factories.
#include "VRMLReader/arcvrmlin.h"

#include "VRMLReader/compliance.h"
#include "VRMLReader/scanner.h"
#include "VRMLReader/vrmlparse.h"
#include "VRMLReader/vrmlreader.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlmodule.h"

#include "Core/io/stream.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/world.h"

#include <memory>

namespace Quillomere
{

namespace
{

void WriteAdvisory(CvxURL& url, int32_t iEntry)
{
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->WriteError(0, ComplianceCode(iEntry), url.strAbsoluteURL() + ComplianceMessage(iEntry));
}

} // namespace

CvxArchiveVRMLIn::CvxArchiveVRMLIn(CvxURL& url) : m_pStream(nullptr), m_url(url)
{
    std::unique_ptr<CvxInputStream> pStream(url.GetIStream());
    if (pStream == nullptr || pStream->Fail())
        throw XvxArchive(evxArcNoStream,
                         CvxString(u"VRML File operation failed for file \"") + url.strAbsoluteURL() +
                             CvxString(u"\""),
                         0, "");
    m_pStream = pStream.release();
}

CvxArchiveVRMLIn::~CvxArchiveVRMLIn()
{
    delete m_pStream;
}

void CvxArchiveVRMLIn::Load(CvxWorld& world)
{
    CvxLoadScope scope(*this, world.ID());
    {
        // An EXTERNPROTO's library may arrive on a loader thread while this file is still being read, and
        // binds into the world under its write lock: the read holds it too, whether or not the caller took it
        // (the write side is re-entrant).
        CvxWriteLock lock(&world.Lock());
        world.SetFileInfo(new CvxURLFileInfo(m_url.strAbsoluteURL()));
        {
            CvxVRMLScanner scanner(m_pStream);
            ParseVRMLFile(scanner, pErrorList(), world, VRMLPrototypeWorld());
        }
        // The scanner takes a failed read for the end of the text, so a damaged compressed file would read as
        // a short (or empty) one: its failure is the file's error. A file cut short is left to the parse,
        // which reports where its text stops.
        if (const EvxStreamFailure eFailure = m_pStream->Failure();
            eFailure != evxStreamOK && eFailure != evxStreamCutShort)
            throw TvxStreamFailure(*m_pStream);
        InitializeWorld(world);
    }
    // A world the browser is showing starts with its first bindable nodes bound.
    if (auto* pNodes = dynamic_cast<CvxModuleVRMLNodes*>(pVRMLNodesModule()))
        if (CvxVRMLBrowser* pBrowser = pNodes->pBrowser())
            pBrowser->BindFirstNodes(world);
}

CvxArchiveInput* CreateVRMLArchive(CvxURL& url)
{
    return new CvxArchiveVRMLIn(url);
}

CvxArchiveInput* CreateVRMLArchiveOldExtension(CvxURL& url)
{
    WriteAdvisory(url, kComplianceOldExtension);
    return new CvxArchiveVRMLIn(url);
}

CvxArchiveInput* CreateVRMLArchiveOldMIMEType(CvxURL& url)
{
    WriteAdvisory(url, kComplianceOldMIMEType);
    return new CvxArchiveVRMLIn(url);
}

} // namespace Quillomere
