#pragma once
// The button row both configuration editors share: bn_CfgOK, bn_CfgCancel, bn_CfgLoad,
// bn_CfgSave and bn_CfgHelp, each calling its action.

#include <functional>

class QWidget;

namespace talvix {

QWidget* editorButtons(QWidget* parent, std::function<void()> ok, std::function<void()> cancel,
    std::function<void()> load, std::function<void()> save, std::function<void()> help);

} // namespace talvix
