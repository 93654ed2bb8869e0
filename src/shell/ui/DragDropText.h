#pragma once
// The two small widgets of the text editor's drag and drop: a label that can be dragged as its
// text, and a line edit on which any drop puts back a given text.

#include <QLabel>
#include <QLineEdit>
#include <QPoint>

namespace talvix {

class DraggableLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint pressedAt_;
};

class RestoringLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // What a drop puts into the field.
    void setRestoreText(const QString& text) { restoreText_ = text; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString restoreText_;
};

} // namespace talvix
