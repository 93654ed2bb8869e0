#include "station/ui/DirPage.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace talvix {

DirPage::DirPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("DirPage");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);
    DirTree = new QTreeWidget(this);
    DirTree->setObjectName("DirTree");
    DirTree->setHeaderHidden(true);
    column->addWidget(DirTree, 1);
    DirOkBtn = new QPushButton("OK", this);
    DirOkBtn->setObjectName("DirOkBtn");
    column->addWidget(DirOkBtn, 0, Qt::AlignRight);
}

} // namespace talvix
