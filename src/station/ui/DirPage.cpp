/*
 * Shows the terminal's directory as a tree and reads back which file the user picked. The
 * constructor builds the tree, the OK button and a one-action popup menu that opens where the tree
 * is right-clicked. showTree rebuilds the nodes from a DirectoryTree, and selectedFile returns the
 * raw name stored on the chosen file node.
 */
#include "station/ui/DirPage.h"

#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/ui/QtText.h"
#include "station/StationPresentation.h"

namespace talvix {
namespace {

// Where a file node keeps its name as the terminal sent it.
constexpr int FileNameRole = Qt::UserRole;

} // namespace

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

    DirPopupMenu = new QMenu(this);
    DirPopupMenu->setObjectName("DirPopupMenu");
    miCopy = DirPopupMenu->addAction("Copy");
    miCopy->setObjectName("miCopy");
    // With a custom policy the tree only emits the clicked position, in viewport coordinates,
    // hence the mapping through the viewport rather than the tree itself.
    DirTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DirTree, &QTreeWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { DirPopupMenu->popup(DirTree->viewport()->mapToGlobal(at)); });
}

void DirPage::showTree(const DirectoryTree& tree)
{
    // Cleared before the emptiness check, so an empty tree also wipes the nodes of an earlier
    // read.
    DirTree->clear();
    // Nothing read yet.
    if (tree == DirectoryTree {})
        return;
    auto* root = new QTreeWidgetItem(DirTree, QStringList { toQString(tree.root) });
    for (const std::string& file : tree.files) {
        auto* node = new QTreeWidgetItem(root, QStringList { toQString(file) });
        // The bytes are stored beside the shown text so that selectedFile returns them unchanged,
        // whatever toQString made of them.
        node->setData(0, FileNameRole, QByteArray::fromStdString(file));
    }
    DirTree->expandAll();
}

std::string DirPage::selectedFile() const
{
    const QTreeWidgetItem* selected = DirTree->currentItem();
    // The root is the only node without a parent; currentItem can also be set while nothing is
    // selected.
    if (!selected || !selected->isSelected() || !selected->parent())
        return {};
    return selected->data(0, FileNameRole).toByteArray().toStdString();
}

} // namespace talvix
