// The VRML97 input archive CvxArchiveVRMLIn and the three factories of its descriptions.
#pragma once

#include "Core/io/archive.h"
#include "Core/io/url.h"

namespace Quillomere
{

class CvxInputStream;

// Reads one VRML97 file into one world. The file is opened when the archive is made (through the core's gzip
// stream, so compressed and plain files read alike); Load scans and parses it and initialises the world,
// whatever the file holds.
class CvxArchiveVRMLIn : public CvxArchiveInput
{
public:
    // XvxArchive (code 0) "VRML File operation failed for file "<absolute URL>"" when the URL gives no
    // readable stream.
    explicit CvxArchiveVRMLIn(CvxURL& url);
    ~CvxArchiveVRMLIn() override;

    void Load(CvxWorld& world) override;

private:
    CvxInputStream* m_pStream;
    CvxURL m_url;
};

// The factories of "Archives/Input/VRML97", "Archives/Input/VRML97FromOldExtension" and
// "Archives/Input/VRML97FromOldMIMEType"; the two old forms first write their advisory (position 0, code
// 10000) into the core's error list.
CvxArchiveInput* CreateVRMLArchive(CvxURL& url);
CvxArchiveInput* CreateVRMLArchiveOldExtension(CvxURL& url);
CvxArchiveInput* CreateVRMLArchiveOldMIMEType(CvxURL& url);

} // namespace Quillomere
