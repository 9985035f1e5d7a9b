// Where the reader hands a file's tokens to the parser: one call per file, from the archive's Load.
#pragma once

namespace Quillomere
{

class CvxErrorInterface;
class CvxVRMLScanner;
class CvxWorld;

// Reads the scanner's file to its end into the world, building its nodes from the prototype world (null when
// none is loaded); messages go to the error list (null: nowhere). Whatever the file holds, the scanner is at
// its end afterwards.
void ParseVRMLFile(CvxVRMLScanner& scanner, CvxErrorInterface* pErrors, CvxWorld& world,
                   CvxWorld* pPrototypes);

} // namespace Quillomere
