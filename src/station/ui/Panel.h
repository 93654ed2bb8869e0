#pragma once
// An information panel of a station window (B_AP, B_SNr, ChildStatus ...): a sunken label that
// reports double clicks and mouse presses, which some panels turn into commands.

#include <QLabel>

namespace talvix {

class Panel final : public QLabel {
    Q_OBJECT
public:
    Panel(const char* name, QWidget* parent);

signals:
    void doubleClicked();
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace talvix
