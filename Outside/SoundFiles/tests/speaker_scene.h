// The example scene of the sound tests: a clip naming a sound file and a Sound naming the clip.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace Quillomere::Test
{

// The scene file's text with the clip's URL ("beep.wav" in the file) replaced.
inline std::string SpeakerScene(const std::string& strURL)
{
    std::ifstream file(std::string(NIVREL_WORLDS_DIR) + "/speaker.qws");
    std::stringstream text;
    text << file.rdbuf();
    std::string s = text.str();
    s.replace(s.find("beep.wav"), 8, strURL);
    return s;
}

} // namespace Quillomere::Test
