// One settings lookup the way the program makes it, for bench/profile_lookup.sh:
//   profile_lookup generate FILE LINES   writes a settings file of about LINES lines, most of them
//                                         in one large section, as a damaged or grown file may be
//   profile_lookup read FILE SECTION KEY  prints the value, or "<missing>"
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/ProfileFile.h"

namespace {

int generate(const std::string& path, long lines)
{
    std::ofstream out(path, std::ios::binary);
    out << "[MainWnd]\r\nVersion=500\r\nChildNo=2\r\n\r\n[STATION1]\r\nComPort=1\r\n\r\n[LABEL]\r\n";
    for (long i = 0; i < lines; ++i)
        out << "msg_Text" << i << "=Ein Text der Zeile " << i << " mit einigen Worten\r\n";
    out << "\r\n[STATION2]\r\nComPort=2\r\n";
    return out ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "generate" && argc == 4)
        return generate(argv[2], std::atol(argv[3]));
    if (verb == "read" && argc == 5) {
        std::cout << talvix::ProfileFile(argv[2]).readString(argv[3], argv[4], "<missing>") << '\n';
        return 0;
    }
    std::cerr << "usage: profile_lookup generate FILE LINES | read FILE SECTION KEY\n";
    return 2;
}
