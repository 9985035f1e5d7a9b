// nivrel convert: read a scene file into a new world and write it in the form its output name asks for.
#pragma once

#include "hostoptions.h"

#include <string>
#include <vector>

namespace Quillomere
{

// "nivrel convert IN OUT": the reader and the writer are chosen by the names' endings; OUT "-" writes the
// text form to standard output. The error list's messages go to standard error. The exit status is 0; 1 when
// anything at error level was reported (a damaged IN, a failed write); 2 when IN could not be read at all
// or the command line is wrong.
int RunConvert(const SvxHostOptions& options);

// "nivrel check FILE": reads FILE as convert reads IN and prints the error list (line, code, text) to
// standard output; the exit status as convert gives it.
int RunCheck(const SvxHostOptions& options);

// The commands' help texts.
extern const char* const kConvertHelp;
extern const char* const kCheckHelp;

class CvxArchiveDescriptionInput;
class CvxBootstrapHost;
class CvxURL;
class CvxWorld;

// The steps of reading a scene file that other commands share; failures go to the core's error list for
// the file. Whether the file at IN's URL can be read (a local file is then read where it is).
bool PrepareSceneInput(CvxURL& urlIn, const std::string& strIn);
// A new world holding IN as the reader reads it, with its loads ended, or null when no reader could be made;
// *pfLoaded says whether the whole file was read.
CvxWorld* LoadSceneWorld(const CvxArchiveDescriptionInput& reader, CvxURL& urlIn, const std::string& strIn,
                         bool* pfLoaded);
// Deletes the world; a failure is reported for IN.
void DeleteSceneWorld(CvxWorld* pWorld, const std::string& strIn);
// A world that names no modules gets these (loaded already, into the system world), so that a scene file
// written from it names what its attributes need and reads back on its own.
void GiveModules(CvxWorld& world, const std::vector<std::string>& astrModules);
// Writes the world to OUT with the writer its name chooses ("-": the text form to standard output); 0, 1 when
// writing failed (reported in the core's error list), 2 when no writer takes OUT's name (said on standard
// error).
int SaveSceneWorld(CvxWorld& world, const std::string& strOut);
// IN read into a new world for a command that uses the world whole: its reader found (the reader modules it
// needs loaded, their names added to astrModules), the file checked, read with its loads ended and the
// modules given to it; null, with the reason said, when any step failed.
CvxWorld* ReadSceneWorld(CvxBootstrapHost& host, const std::string& strIn,
                         std::vector<std::string>& astrModules);

} // namespace Quillomere
