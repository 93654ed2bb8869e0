/*
 * Creates TMainForm over its own box texts and never-shown view, and guards start and close with a
 * three-state flag so that each runs at most once.
 */
#include "shell/headless/HeadlessProgram.h"

#include <exception>

namespace talvix {

HeadlessProgram::HeadlessProgram(const HeadlessServices& services, std::string progPath, std::string settingsArgument)
    : messages_(services.dialogs.messages)
{
    HeadlessDialogs& d = services.dialogs;
    form_
        = std::make_unique<TMainForm>(MainFormServices { services.loop, d.messages, boxTexts_, d.password, d.options,
                                          d.files, services.processes, view_, services.stations, services.usbWatchers },
            std::move(progPath), std::move(settingsArgument));
}

HeadlessProgram::~HeadlessProgram()
{
    close();
}

bool HeadlessProgram::start()
{
    if (state_ != State::NotStarted)
        return false;
    // Set before FormCreate, so after a failed start both close() and a second start() do nothing.
    state_ = State::Ended;
    if (!form_->FormCreate())
        return false;
    try {
        form_->FormShow();
    } catch (const std::exception& e) {
        messages_.ShowMessage(e.what());
        return false;
    }
    state_ = State::Running;
    return true;
}

void HeadlessProgram::close()
{
    if (state_ != State::Running)
        return;
    // Changed before FormClose, so a nested call or the destructor's call cannot run it twice.
    state_ = State::Ended;
    form_->FormClose();
}

} // namespace talvix
