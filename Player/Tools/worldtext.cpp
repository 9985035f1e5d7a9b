// The world description's reader.
#include "Tools/worldtext.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/enginestate.h"
#include "Rxl/compiler.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace Quillomere
{

namespace
{
// The words of a line; a word in double quotes may hold spaces.
bool SplitWords(const std::string& strLine, std::vector<std::string>& words, std::string& strError)
{
    // The caller reuses one vector for the whole description, so the words of the previous line
    // must go first.
    words.clear();
    size_t i = 0;
    while (i < strLine.size())
    {
        // A carriage return counts as a blank, so text with CR LF line ends that was read in
        // binary mode parses like text with plain line ends.
        if (strLine[i] == ' ' || strLine[i] == '\t' || strLine[i] == '\r')
        {
            ++i;
            continue;
        }
        // A # starts a comment where a word would begin; inside a bare word, as in a#b, or inside
        // quotes it is an ordinary character.
        if (strLine[i] == '#')
            break;
        if (strLine[i] == '"')
        {
            // The next double quote ends the text. There is no escape, so a text cannot hold a
            // double quote itself.
            size_t j = strLine.find('"', i + 1);
            if (j == std::string::npos)
            {
                strError = "a text in quotes does not end";
                return false;
            }
            // The quotes stay on the word, which lets Quoted tell a text from a bare word later.
            words.push_back(strLine.substr(i, j - i + 1));
            i = j + 1;
            continue;
        }
        // A bare word runs to the next blank, so a quote in its middle does not open a text.
        size_t j = strLine.find_first_of(" \t\r", i);
        if (j == std::string::npos)
            j = strLine.size();
        words.push_back(strLine.substr(i, j - i));
        i = j;
    }
    return true;
}

// Reads the whole string as one integer within iMin..iMax, both ends included. v is written on
// success alone, so the caller's value survives a failed try.
bool Number(const std::string& str, int64_t iMin, int64_t iMax, int64_t& v)
{
    // strtoll leaves pEnd at the terminator of an empty string, which the check below would accept
    // as the number 0.
    if (str.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a fault here.
    errno = 0;
    char* pEnd = nullptr;
    // Base 0 takes the base from the prefix: 0x10 is 16, 10 is ten, and 010 is octal and so 8.
    long long n = std::strtoll(str.c_str(), &pEnd, 0);
    // pEnd must stand at the terminator, or 12x would pass as 12.
    if (errno != 0 || *pEnd != 0 || n < iMin || n > iMax)
        return false;
    v = n;
    return true;
}

bool Quoted(const std::string& str, std::string& strOut)
{
    // The length test stops a lone quote, which is front and back at once; two quotes with nothing
    // between give an empty text.
    if (str.size() < 2 || str.front() != '"' || str.back() != '"')
        return false;
    strOut = str.substr(1, str.size() - 2);
    return true;
}
} // namespace

// Appends to code without clearing it, so that a caller can put a mask in front. On failure the
// words encoded before the faulty one stay in code.
bool EncodeProgramWords(const std::string& strWords, ByteVector& code, std::string& strError)
{
    std::istringstream in(strWords);
    std::string w;
    while (in >> w)
    {
        int64_t v = 0;
        // A bare "b:" is too short for this branch and fails below as a keyword id.
        if (w.size() > 2 && w[1] == ':')
        {
            std::string n = w.substr(2);
            // The range spans the signed and the unsigned reading, since the cast keeps the low
            // eight bits: b:-1 and b:255 both give the byte 255. The w: and l: operands follow the
            // same rule.
            if (w[0] == 'b' && Number(n, -128, 255, v))
                code.push_back(static_cast<uint8_t>(v));
            else if (w[0] == 'w' && Number(n, -32768, 65535, v))
                PutU16(code, static_cast<uint16_t>(v));
            else if (w[0] == 'l' && Number(n, INT32_MIN, UINT32_MAX, v))
                PutU32(code, static_cast<uint32_t>(v));
            else
            {
                strError = "\"" + w + "\" is not an operand (b:, w: or l: and a number that fits)";
                return false;
            }
            continue;
        }
        // Ids 252 to 255 are refused because the two-byte form below uses these byte values as its
        // prefixes; a one-byte id of that value would be read as a prefix.
        if (!Number(w, 0, 1279, v) || (v >= 832 && v < 1024) || (v >= 252 && v < 256))
        {
            strError = "\"" + w + "\" is not a keyword id (0..251, 256..831, 1024..1279)";
            return false;
        }
        if (v < 252)
            code.push_back(static_cast<uint8_t>(v));
        else
        {
            // The prefix carries the id's high byte and the second byte its low one: 300 is 1 *
            // 256 + 44 and becomes 252, 44; 1279 is 4 * 256 + 255 and becomes 255, 255.
            code.push_back(static_cast<uint8_t>((v >> 8) + 251));
            code.push_back(static_cast<uint8_t>(v & 255));
        }
    }
    return true;
}

// Works as a small state machine: a line is judged by the block it stands in, and "object" and
// "shape" open blocks that "end" closes. Reading stops at the first fault, and the builder then
// keeps what the earlier lines added.
bool ParseWorldText(const std::string& strText, WorldBuilder& builder, std::string& strError)
{
    std::istringstream in(strText);
    std::string strLine;
    std::vector<std::string> w;
    int iLine = 0;
    // Returns false so that a fault can be reported and the parse left in one statement. It holds
    // iLine by reference and so names the line current at the call.
    auto fail = [&](const std::string& str)
    {
        strError = std::to_string(iLine) + ": " + str;
        return false;
    };
    // Shape names with their numbers, which count from 0 in the order the shapes end. Objects
    // refer to shapes through this map, so a shape must stand above its first use by name.
    std::map<std::string, uint16_t> shapesByName;
    // Object numbers taken so far. 0 is there from the start as the root, so it can be named as a
    // parent without an object line.
    std::map<uint16_t, bool> numbers{{0, true}};
    // The block being read: none, an object or a shape.
    enum class In
    {
        Top,
        Object,
        Shape
    } in_ = In::Top;
    uint16_t uObject = 0;
    // Collects points and polygons over several lines and goes to the builder as a whole at "end".
    ShapeSpec shape;
    while (std::getline(in, strLine))
    {
        // Counted before blank and comment lines are skipped, so that faults carry the number an
        // editor shows, starting at 1.
        ++iLine;
        std::string strWordError;
        if (!SplitWords(strLine, w, strWordError))
            return fail(strWordError);
        if (w.empty())
            continue;
        const std::string& k = w[0];
        int64_t a = 0, b = 0, c = 0, d = 0;
        // Counts the arguments after the keyword, so needs(3) means four words. It stands before
        // the w[n] reads in the conditions below and keeps them inside the vector.
        auto needs = [&](size_t n) { return w.size() == n + 1; };
        if (in_ == In::Shape)
        {
            if (k == "end" && needs(0))
            {
                // C++17 evaluates the right side of an assignment first, so size() does not yet
                // count the new name: the first shape gets 0, the second 1. Names are unique,
                // checked at the "shape" line, so the numbers keep step with the calls to
                // builder.Shape.
                shapesByName[shape.strName] = static_cast<uint16_t>(shapesByName.size());
                builder.Shape(shape);
                in_ = In::Top;
            }
            else if (k == "point" && needs(3) && Number(w[1], -32768, 32767, a) &&
                     Number(w[2], -32768, 32767, b) && Number(w[3], -32768, 32767, c))
                shape.points.push_back(
                    {static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c)});
            else if (k == "polygon" && w.size() >= 5 && Number(w[1], 0, 255, a))
            {
                std::vector<uint16_t> corners;
                for (size_t i = 2; i < w.size(); ++i)
                {
                    // Corners count from 0 and must name points already read, so points come
                    // before the polygons that use them. With no points the upper limit is -1 and
                    // each corner is refused.
                    if (!Number(w[i], 0, static_cast<int64_t>(shape.points.size()) - 1, b))
                        return fail("polygon corner \"" + w[i] + "\" is not one of the shape's points");
                    corners.push_back(static_cast<uint16_t>(b));
                }
                shape.polygons.push_back({corners, static_cast<uint8_t>(a)});
            }
            else
                return fail("expected point X Y Z, polygon COLOUR CORNER CORNER CORNER..., or end");
            continue;
        }
        if (in_ == In::Object)
        {
            // The object was added when its "object" line was read. It is looked up anew for each
            // line, so no reference is held while the builder grows.
            ObjectSpec& o = *builder.Find(uObject);
            // Reads three full-range 32-bit numbers and stores them after all three have passed,
            // so a bad line leaves the object's values unchanged.
            auto three = [&](int32_t* p)
            {
                if (!needs(3) || !Number(w[1], INT32_MIN, INT32_MAX, a) ||
                    !Number(w[2], INT32_MIN, INT32_MAX, b) || !Number(w[3], INT32_MIN, INT32_MAX, c))
                    return false;
                p[0] = static_cast<int32_t>(a);
                p[1] = static_cast<int32_t>(b);
                p[2] = static_cast<int32_t>(c);
                return true;
            };
            if (k == "end" && needs(0))
                in_ = In::Top;
            else if (k == "size")
            {
                if (!three(o.aiSize))
                    return fail("expected size X Y Z");
            }
            else if (k == "position")
            {
                if (!three(o.aiPosition))
                    return fail("expected position X Y Z");
            }
            else if (k == "shape" && needs(1))
            {
                // Names go first: a shape called 12 wins over the shape number 12. A word that is
                // no known name may still be a plain number up to 5000.
                auto it = shapesByName.find(w[1]);
                if (it != shapesByName.end())
                    o.uObjectType = it->second;
                else if (Number(w[1], 0, 5000, a))
                    o.uObjectType = static_cast<uint16_t>(a);
                else
                    return fail("shape \"" + w[1] + "\" is not defined above");
            }
            else if ((k == "layer" || k == "trigger") && needs(1) && Number(w[1], 0, 65535, a))
                (k == "layer" ? o.uLayer : o.uTrigger) = static_cast<uint16_t>(a);
            else if ((k == "flags" || k == "state") && needs(1) && Number(w[1], INT32_MIN, UINT32_MAX, a))
                (k == "flags" ? o.iFlags : o.iState) = static_cast<int32_t>(static_cast<uint32_t>(a));
            else if (k == "angles" && needs(3) && Number(w[1], 0, 65535, a) && Number(w[2], 0, 65535, b) &&
                     Number(w[3], 0, 65535, c))
            {
                // The data leaves out the first four bytes of the placement's length; bytes that
                // the loop does not set stay zero.
                ByteVector placement(kPlacementLength - 4, 0);
                for (int i = 0; i < 3; ++i)
                {
                    // Each angle is stored twice, in two runs of three words: the second angle (i
                    // = 1) goes to bytes 2 and 8.
                    uint16_t u = static_cast<uint16_t>(i == 0 ? a : i == 1 ? b : c);
                    StoreU16(placement.data() + 2 * i, u);
                    StoreU16(placement.data() + 6 + 2 * i, u);
                }
                builder.Sub(uObject, kSubPlacement, placement);
            }
            else if (k == "colours" && w.size() >= 2)
            {
                // The object's colour table: colour number c of its facets draws in entry c.
                ByteVector data;
                for (size_t i = 1; i < w.size(); ++i)
                {
                    if (!Number(w[i], 0, 255, a))
                        return fail("colour table entry \"" + w[i] + "\" is not a palette index");
                    data.push_back(static_cast<uint8_t>(a));
                }
                builder.Sub(uObject, kSubColours, data);
            }
            else if (k == "text" && needs(1))
            {
                std::string str;
                if (!Quoted(w[1], str))
                    return fail("expected text \"...\"");
                ByteVector data;
                PutText(data, str);
                builder.Sub(uObject, kSubText, data);
            }
            else if (k == "program" || k == "trigger-program" || k == "event-program")
            {
                // For the two masked kinds the 16-bit mask comes first and the program follows
                // directly, so it must be written before either form of program is appended.
                ByteVector code;
                int16_t type = kSubMainProgram;
                size_t iFirst = 1;
                if (k != "program")
                {
                    // The length test must come first, since a line with the keyword alone has no
                    // w[1].
                    if (w.size() < 2 || !Number(w[1], 0, 65535, a))
                        return fail("expected " + k + " MASK WORD...");
                    PutU16(code, static_cast<uint16_t>(a));
                    type = k == "trigger-program" ? kSubTriggerProgram : kSubEventProgram;
                    iFirst = 2;
                }
                std::string strSource;
                // A single quoted word is program text; everything else is taken as byte code
                // words. A keyword with no words after it gives an empty program.
                if (w.size() == iFirst + 1 && Quoted(w[iFirst], strSource))
                {
                    // Program text: compiled here, its errors named by the description's line.
                    static const RxlKeywordTable s_keywords;
                    const RxlCompileResult compiled = CompileBehaviour(s_keywords, strSource);
                    if (!compiled.Ok())
                        return fail("program text, column " + std::to_string(compiled.column) + ": " +
                                    std::string(RxlCompileErrorText(compiled.status)) + " (code " +
                                    std::to_string(compiled.status) + ")");
                    // Appended rather than assigned, to keep the mask that may already stand in
                    // code.
                    code.insert(code.end(), compiled.code.begin(), compiled.code.end());
                    builder.Sub(uObject, type, code);
                    // Goes to the description's next line, past the byte code path below.
                    continue;
                }
                std::string strWords;
                // EncodeProgramWords splits its input at blanks itself, so the words are joined
                // again with a space between them.
                for (size_t i = iFirst; i < w.size(); ++i)
                    strWords += w[i] + " ";
                std::string strCodeError;
                if (!EncodeProgramWords(strWords, code, strCodeError))
                    return fail(strCodeError);
                builder.Sub(uObject, type, code);
            }
            else
                return fail(
                    "expected size, position, shape, layer, flags, state, trigger, angles, text, program, "
                    "trigger-program, event-program or end");
            continue;
        }
        // Four words are left out on purpose of the count: "parent" without its number is not an
        // object line and ends in the general fault below.
        if (k == "object" && (w.size() == 2 || w.size() == 3 || w.size() == 5))
        {
            // The range starts at 1 because 0 is the root.
            if (!Number(w[1], 1, kObjectLimit - 1, a))
                return fail("an object's number is 1..32699");
            if (numbers.count(static_cast<uint16_t>(a)))
                return fail("object " + w[1] + " is defined twice");
            std::string strName;
            if (w.size() >= 3 && !Quoted(w[2], strName))
                return fail("expected object NUMBER \"NAME\" [parent NUMBER|top]");
            // Without a parent clause the object hangs under the root, number 0.
            uint16_t uParent = 0;
            if (w.size() == 5)
            {
                if (w[3] != "parent")
                    return fail("expected parent NUMBER or parent top");
                if (w[4] == "top")
                    uParent = kTopLevel;
                else if (!Number(w[4], 0, kObjectLimit - 1, b) || !numbers.count(static_cast<uint16_t>(b)))
                    return fail("parent " + w[4] + " is not an object defined above");
                else
                    uParent = static_cast<uint16_t>(b);
            }
            uObject = static_cast<uint16_t>(a);
            // Entered after the checks above, so that the parent test has seen earlier objects
            // alone.
            numbers[uObject] = true;
            builder.Add(uObject, uParent, strName);
            in_ = In::Object;
        }
        else if (k == "shape" && needs(1))
        {
            if (shapesByName.count(w[1]))
                return fail("shape \"" + w[1] + "\" is defined twice");
            // A fresh value drops the points and polygons of the shape before, which would
            // otherwise run on into this one.
            shape = ShapeSpec{};
            shape.strName = w[1];
            in_ = In::Shape;
        }
        else if (k == "root" && needs(1))
        {
            // Quoted writes its result on success alone, so a faulty line leaves the root's old
            // name in place.
            if (!Quoted(w[1], builder.Root().strName))
                return fail("expected root \"NAME\"");
        }
        else if (k == "colour" && needs(4) && Number(w[1], 0, 255, a) && Number(w[2], 0, 255, b) &&
                 Number(w[3], 0, 255, c) && Number(w[4], 0, 255, d))
            builder.Colour(static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                           static_cast<uint8_t>(d));
        else if (k == "background" && needs(1) && Number(w[1], 0, 255, a))
            builder.Background(static_cast<uint8_t>(a));
        else if (k == "window" && (needs(4) || needs(5)) && Number(w[1], 0, 1279, a) &&
                 Number(w[2], 0, 1023, b) && Number(w[3], 1, 1280, c) && Number(w[4], 1, 1024, d))
        {
            WindowSpec spec;
            spec.x = static_cast<int16_t>(a);
            spec.y = static_cast<int16_t>(b);
            spec.cx = static_cast<int16_t>(c);
            spec.cy = static_cast<int16_t>(d);
            // The fifth argument is optional, but when present it must be the word "hidden".
            if (needs(5))
            {
                if (w[5] != "hidden")
                    return fail("expected window X Y WIDTH HEIGHT [hidden]");
                spec.uFlags = kWindowHidden;
            }
            builder.Window(spec);
        }
        else if (k == "key" && needs(2) && Number(w[1], 0, 1023, a) && Number(w[2], 0, UINT32_MAX, b))
            builder.Key(static_cast<uint16_t>(a), static_cast<uint32_t>(b));
        else if (k == "input-axis" && needs(4) && Number(w[1], 0, 5, a) && Number(w[2], 0, 255, b) &&
                 Number(w[3], 0, UINT32_MAX, c) && Number(w[4], 0, UINT32_MAX, d))
            builder.InputAxis(static_cast<uint32_t>(a), static_cast<uint8_t>(b), static_cast<uint32_t>(c),
                              static_cast<uint32_t>(d));
        else if (k == "message" && needs(2) && Number(w[1], 0, 3099, a))
        {
            std::string str;
            if (!Quoted(w[2], str))
                return fail("expected message ID \"TEXT\"");
            builder.Message(static_cast<uint16_t>(a), str);
        }
        else if (k == "instrument" && needs(6) && Number(w[1], 0, 65535, a) && Number(w[2], 0, 99, b))
        {
            // The item's order differs from the line's: X, Y, WIDTH and HEIGHT fill entries 0 to
            // 3, while KIND and NUMBER, first on the line, go to entries 4 and 5.
            std::array<int16_t, 6> item{0, 0, 0, 0, static_cast<int16_t>(a), static_cast<int16_t>(b)};
            for (size_t i = 0; i < 4; ++i)
            {
                // w[0] to w[2] are the keyword, KIND and NUMBER, so the four measures start at
                // w[3].
                if (!Number(w[3 + i], -32768, 32767, c))
                    return fail("expected instrument KIND NUMBER X Y WIDTH HEIGHT");
                item[i] = static_cast<int16_t>(c);
            }
            // The builder can refuse the item, so the window line must come before its
            // instruments.
            if (!builder.Instrument(item))
                return fail("an instrument needs a window above it (at most 64 each)");
        }
        else if (k == "instrument-value" && needs(3) && Number(w[1], 0, 99, a) &&
                 Number(w[2], INT32_MIN, INT32_MAX, b) && Number(w[3], 0, UINT32_MAX, c))
            builder.InstrumentValue(static_cast<int16_t>(a), static_cast<int32_t>(b),
                                    static_cast<uint32_t>(c));
        else
            return fail("expected root, colour, background, shape, object, window, instrument, "
                        "instrument-value, key, input-axis or message");
    }
    // A block still open at the end of the text is a fault; iLine then names the last line read.
    if (in_ != In::Top)
        return fail(in_ == In::Object ? "an object has no end" : "a shape has no end");
    return true;
}

} // namespace Quillomere
