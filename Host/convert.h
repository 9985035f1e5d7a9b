// nivrel convert: read a scene file into a new world and write it in the form its output name asks for.
#pragma once

#include "HostKit/hostoptions.h"

#include <string>
#include <vector>

namespace Quillomere
{

// "nivrel convert IN OUT": the reader and the writer are chosen by the names' endings; IN "-" reads standard
// input, OUT "-" writes the text form to standard output. The error list's messages go to standard error.
// The exit status is 0; 1 when anything at error level was reported and OUT was still written; 2 when IN
// could not be read whole, OUT could not be written or the command line is wrong.
int RunConvert(const SvxHostOptions& options);

// "nivrel check FILE": reads FILE as convert reads IN and prints the error list (line, code, text) to
// standard output as diagnostics; 0, 1 when it holds errors or FILE is damaged, 2 when FILE cannot be read.
int RunCheck(const SvxHostOptions& options);

// The commands' help texts.
extern const char* const kConvertHelp;
extern const char* const kCheckHelp;

class CvxArchiveDescriptionInput;
class CvxBootstrapHost;
class CvxURL;
class CvxWorld;

// A world read without a scene (an empty file, a picture) is shown as an empty one, with a warning: what
// makes it wrong, if anything, was reported as it was read.
void GiveEmptyScene(CvxWorld& world, const std::string& strIn);
// IN as diagnostics name it: "<stdin>" for "-".
std::string InputLabel(const std::string& strIn);
// Deletes the world; a failure is reported for IN.
void DeleteSceneWorld(CvxWorld* pWorld, const std::string& strIn);
// A world that names no modules gets these (loaded already, into the system world), so that a scene file
// written from it names what its attributes need and reads back on its own.
void GiveModules(CvxWorld& world, const std::vector<std::string>& astrModules);
// Writes the world to OUT with the writer its name chooses ("-": the text form to standard output); 0, or 2
// when no writer takes OUT's name or writing failed (said on standard error).
int SaveSceneWorld(CvxWorld& world, const std::string& strOut);
// IN ("-": standard input) read into a new world for a command that uses the world whole: the file checked,
// its reader found (the reader modules it needs loaded, their names added to astrModules, as is the module
// that provides a registry entry it asks for), read with its loads ended and the modules given to it; null,
// with the reason said, when any step failed.
CvxWorld* ReadSceneWorld(CvxBootstrapHost& host, const std::string& strIn,
                         std::vector<std::string>& astrModules);

} // namespace Quillomere
