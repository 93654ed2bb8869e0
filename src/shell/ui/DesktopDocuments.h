#pragma once
// Documents opened with the desktop's viewer for their type (xdg-open on Linux).

#include "platform/DocumentOpener.h"

namespace talvix {

class DesktopDocuments final : public DocumentOpener {
public:
    bool OpenDocument(const std::string& path) override;
};

} // namespace talvix
