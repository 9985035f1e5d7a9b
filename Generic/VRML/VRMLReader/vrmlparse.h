// Where the reader hands a file's tokens to the parser: one call per file, from the archive's Load.
#pragma once

namespace Quillomere
{

class CvxErrorInterface;
class CvxVRMLScanner;
class CvxWorld;

// Reads the scanner's file into the world, building its nodes from the prototype world (null when
// none is loaded); messages go to the error list (null: nowhere). The scanner is read up to
// the end of the parse (a header other than VRML97 or an unrecoverable error may stop it early). The nodes'
// compliance checks run unless fCheckCompliance is false.
void ParseVRMLFile(CvxVRMLScanner& scanner, CvxErrorInterface* pErrors, CvxWorld& world,
                   CvxWorld* pPrototypes, bool fCheckCompliance = true);

} // namespace Quillomere
