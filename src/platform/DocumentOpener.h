#pragma once
// Opening a document with the desktop's default application for its type (a PDF viewer for the
// manuals). The GUI asks the desktop, tests record.

#include <string>

namespace talvix {

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // False when the desktop could not open it.
    virtual bool OpenDocument(const std::string& path) = 0;
};

} // namespace talvix
