#include "prefs/shelllink.h"

#include "shared/error.h"

#include <cstdint>

namespace prefs {

namespace {

// The structures and flags of the format that a program shortcut uses.
constexpr uint32_t HeaderSize = 0x4C;
constexpr uint8_t LinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t HasLinkInfo = 0x00000002;
constexpr uint32_t HasWorkingDir = 0x00000010;
constexpr uint32_t ShowNormal = 1;

constexpr uint32_t LinkInfoHeaderSize = 0x1C;
constexpr uint32_t VolumeIdAndLocalBasePath = 0x00000001;
constexpr uint32_t VolumeIdHeaderSize = 0x10;
constexpr uint32_t DriveFixed = 3;

void PutU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A zero-terminated string of the system code page.
std::string Terminated(const std::string& text) {
    return text + '\0';
}

void RefuseZeroBytes(const std::string& text, const char* what) {
    if (text.find('\0') != std::string::npos)
        throw shared::Error(shared::ErrorKind::InvalidInput,
                            std::string("shell link: a zero byte in the ") + what);
}

std::string Header(uint32_t flags) {
    std::string out;
    PutU32(out, HeaderSize);
    out.append(reinterpret_cast<const char*>(LinkClassId), sizeof LinkClassId);
    PutU32(out, flags);
    PutU32(out, 0);              // file attributes: not taken from the target
    out.append(3 * 8, '\0');     // creation, access and write time: none
    PutU32(out, 0);              // file size
    PutU32(out, 0);              // icon index
    PutU32(out, ShowNormal);     // show command
    PutU16(out, 0);              // hot key: none
    out.append(2 + 4 + 4, '\0'); // reserved
    return out;
}

std::string VolumeId() {
    std::string out;
    std::string label = Terminated("");
    PutU32(out, VolumeIdHeaderSize + static_cast<uint32_t>(label.size()));
    PutU32(out, DriveFixed);
    PutU32(out, 0);                  // drive serial number
    PutU32(out, VolumeIdHeaderSize); // the label follows at once
    return out + label;
}

std::string LinkInfo(const std::string& target) {
    std::string volume = VolumeId();
    std::string base = Terminated(target);
    std::string suffix = Terminated("");
    const uint32_t volumeAt = LinkInfoHeaderSize;
    const uint32_t baseAt = volumeAt + static_cast<uint32_t>(volume.size());
    const uint32_t suffixAt = baseAt + static_cast<uint32_t>(base.size());
    const uint32_t size = suffixAt + static_cast<uint32_t>(suffix.size());
    std::string out;
    PutU32(out, size);
    PutU32(out, LinkInfoHeaderSize);
    PutU32(out, VolumeIdAndLocalBasePath);
    PutU32(out, volumeAt);
    PutU32(out, baseAt);
    PutU32(out, 0); // no network location
    PutU32(out, suffixAt);
    return out + volume + base + suffix;
}

// A counted string of the system code page, without a terminating zero.
std::string StringData(const std::string& text) {
    std::string out;
    PutU16(out, static_cast<uint32_t>(text.size()));
    return out + text;
}

} // namespace

std::string EncodeShellLink(const std::string& target, const std::string& workingDir) {
    RefuseZeroBytes(target, "target");
    RefuseZeroBytes(workingDir, "working directory");
    if (workingDir.size() > 0xFFFF)
        throw shared::Error(shared::ErrorKind::InvalidInput,
                            "shell link: the working directory is too long");
    // The link info's offsets are 32-bit; a path of the system is far shorter.
    if (target.size() > 0xFFFF)
        throw shared::Error(shared::ErrorKind::InvalidInput, "shell link: the target is too long");
    std::string out = Header(HasLinkInfo | HasWorkingDir);
    out += LinkInfo(target);
    out += StringData(workingDir);
    PutU32(out, 0); // the closing block of the extra data
    return out;
}

} // namespace prefs
