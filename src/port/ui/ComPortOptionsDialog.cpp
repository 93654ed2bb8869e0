/*
 * Builds the Com Port Options window: a port list, LAN address and port fields, a baud radio
 * group, and Search, OK and Cancel. Every user action is forwarded to the Tfm_dlgPort state. The
 * state calls back through setOnChanged into render, which copies the state's list, selections,
 * field texts, enabled flags and busy flag back onto the widgets. Execute must run Prepare before
 * the first render and exec, and it returns the state's Executed flag rather than exec's result.
 * The destructor detaches that callback and restores the cursor, so neither outlives the dialog.
 */
#include "port/ui/ComPortOptionsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "shell/TextCatalogue.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/QtText.h"
#include "shell/ui/RadioGroup.h"
#include "shell/ui/TextEditHook.h"

namespace talvix {

namespace {

const QStringList BaudItems = { "9600 Baud ( Tarn, Orb, Kx80 )", "19200 Baud ( Fennic, Marlow, Kx800 )",
    "38400 Baud ( Fennic, Marlow)", "115200 Baud (Marlow1500)" };

// Sets the Qt object name and hands back the same pointer, so that creating, naming and storing a
// widget fit into one expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

ComPortOptionsDialog::ComPortOptionsDialog(
    PortDialogServices services, std::function<std::string()> languageFile, QWidget* parent)
    : QDialog(parent)
    , state_(services)
    , languageFile_(std::move(languageFile))
{
    setObjectName("Tfm_dlgPort");
    setWindowTitle("Com Port Options");

    lb_COCom = named(new QGroupBox("&Port:", this), "lb_COCom");
    CbComPort = named(new QComboBox(lb_COCom), "CbComPort");
    CbComPort->setEditable(false);
    CbComPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CbComPort->setAccessibleName("Port");
    (new QVBoxLayout(lb_COCom))->addWidget(CbComPort);

    lb_WinsockOption = named(new QGroupBox("LAN Option", this), "lb_WinsockOption");
    lb_IPAddr = named(new QLabel("IP Addr", lb_WinsockOption), "lb_IPAddr");
    edIPAddr = named(new QLineEdit(lb_WinsockOption), "edIPAddr");
    lb_IPPort = named(new QLabel("IP Port", lb_WinsockOption), "lb_IPPort");
    edPort = named(new QLineEdit(lb_WinsockOption), "edPort");
    // Accepts up to four octets of 0 to 255 separated by single dots, and also the empty text. A
    // dot only counts when something follows it, so "192.168." fails the full match. The validator
    // still lets it stand as intermediate while typing, because more digits could complete it.
    static const QRegularExpression ipv4(R"(^((25[0-5]|2[0-4]\d|1?\d?\d)(\.(?!$)|$)){0,4}$)");
    edIPAddr->setValidator(new QRegularExpressionValidator(ipv4, edIPAddr));
    // QIntValidator would let 70000 stand as "intermediate"; a TCP port is 0 to 65535.
    static const QRegularExpression tcpPort(R"(^(6553[0-5]|655[0-2]\d|65[0-4]\d\d|6[0-4]\d{3}|[1-5]\d{4}|\d{1,4})?$)");
    // The trailing "?" lets the field be empty. For example, "65535" matches the first
    // alternative. "65536" matches none, and no longer text could match either, so it is refused
    // outright.
    edPort->setValidator(new QRegularExpressionValidator(tcpPort, edPort));
    lb_IPAddr->setBuddy(edIPAddr);
    lb_IPPort->setBuddy(edPort);
    auto* network = new QGridLayout(lb_WinsockOption);
    network->addWidget(lb_IPAddr, 0, 0);
    network->addWidget(edIPAddr, 0, 1);
    network->addWidget(lb_IPPort, 1, 0);
    network->addWidget(edPort, 1, 1);

    // The clicked index goes straight to the state, and render sets it back from lb_CODeviceIndex.
    lb_CODevice = new RadioGroup("lb_CODevice", "&Device Type:", BaudItems, this);

    lb_COSearch = named(new QPushButton("&Search", this), "lb_COSearch");
    lb_COOK = named(new QPushButton("OK", this), "lb_COOK");
    lb_COCancel = named(new QPushButton("Cancel", this), "lb_COCancel");
    // Default button, so Enter in the dialog triggers OK.
    lb_COOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lb_COSearch);
    buttons->addStretch();
    buttons->addWidget(lb_COOK);
    buttons->addWidget(lb_COCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(lb_COCom, 1);
    top->addWidget(lb_WinsockOption);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lb_CODevice);
    layout->addLayout(buttons);
    // The fixed size follows the contents, for example when the port list widens with a longer
    // entry.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated fires only on a user's choice, not on render's setCurrentIndex, so render's own
    // selection is never fed back into the state.
    connect(CbComPort, &QComboBox::activated, this, [this](int index) { state_.CbComPortChange(index); });
    connect(lb_CODevice, &RadioGroup::itemClicked, this, [this](int index) { state_.lb_CODeviceClick(index); });
    // textEdited, unlike textChanged, ignores render's setText, so copying the state into the
    // field does not loop back.
    connect(edIPAddr, &QLineEdit::textEdited, this,
        [this](const QString& text) { state_.edIPAddrChange(fromQString(text)); });
    connect(
        edPort, &QLineEdit::textEdited, this, [this](const QString& text) { state_.edPortChange(fromQString(text)); });
    connect(lb_COSearch, &QPushButton::clicked, this, [this] { state_.lb_COSearchClick(); });
    // The state records OK before accept ends exec, so Execute can read Executed once exec
    // returns.
    connect(lb_COOK, &QPushButton::clicked, this, [this] {
        state_.lb_COOKClick();
        accept();
    });
    // Routed through the override below, so the state gets a say before the dialog closes.
    connect(lb_COCancel, &QPushButton::clicked, this, &ComPortOptionsDialog::reject);
    // From here on, each change the state reports is redrawn at once.
    state_.setOnChanged([this] { render(); });
    // The language file is asked on each use rather than stored, so the current one is always
    // used.
    new TextEditHook(
        *this, [this] { return languageFile_(); }, services.messages, TextEditKeys::PortDialogKeys);
}

ComPortOptionsDialog::~ComPortOptionsDialog()
{
    // Detaches render first, so a change the state reports while the dialog is torn down no longer
    // reaches the widgets.
    state_.setOnChanged({});
    // Override cursors stack application-wide, so a wait cursor still set by a running search must
    // be undone here.
    showBusyCursor(false);
}

bool ComPortOptionsDialog::Execute()
{
    // Prepare comes first, so both the translation and the first render see the prepared state.
    state_.Prepare();
    ChangeLanguage(*this, languageFile_(), LabelSection);
    render();
    exec();
    return state_.Executed;
}

void ComPortOptionsDialog::reject()
{
    // Cancel, Escape and the window's close button all end a running search first.
    if (state_.lb_COCancelClick())
        QDialog::reject();
}

void ComPortOptionsDialog::render()
{
    // Drops re-entrant calls, for example when the state reports a change while its values are
    // being copied onto the widgets.
    if (rendering_)
        return;
    rendering_ = true;
    {
        // Keeps clear, addItem and setCurrentIndex from emitting the combo box's signals while it
        // is refilled.
        const QSignalBlocker blockList(CbComPort);
        const std::vector<std::string> texts = state_.portListTexts();
        // The list is rebuilt only when its texts differ. An unchanged list of three entries is
        // left untouched, tooltips included.
        bool same = CbComPort->count() == static_cast<int>(texts.size());
        for (int i = 0; same && i < CbComPort->count(); ++i)
            same = CbComPort->itemText(i) == toQString(texts[static_cast<std::size_t>(i)]);
        if (!same) {
            CbComPort->clear();
            for (std::size_t i = 0; i < texts.size(); ++i) {
                CbComPort->addItem(toQString(texts[i]));
                // Entry 0 has no port behind it, and entry i describes ports[i - 1]. With two
                // ports, texts holds three entries and tooltips go on items 1 and 2. This relies
                // on ports holding at least texts.size() - 1 entries.
                if (i > 0)
                    CbComPort->setItemData(
                        static_cast<int>(i), toQString(state_.ports[i - 1].description()), Qt::ToolTipRole);
            }
        }
        // The selection is set on every render, even when the list was kept.
        CbComPort->setCurrentIndex(state_.CbComPortIndex);
    }
    lb_CODevice->setItemIndex(state_.lb_CODeviceIndex);
    // The text is compared before setText, because setText moves the cursor to the end and clears
    // undo, which would disturb typing.
    if (edIPAddr->text() != toQString(state_.edIPAddr))
        edIPAddr->setText(toQString(state_.edIPAddr));
    if (edPort->text() != toQString(state_.edPort))
        edPort->setText(toQString(state_.edPort));
    lb_COSearch->setEnabled(state_.SearchEnabled);
    lb_COOK->setEnabled(state_.OKEnabled);
    lb_CODevice->setEnabled(state_.BaudEnabled);
    CbComPort->setEnabled(state_.PortListEnabled);
    // The two fields and their labels share the one NetworkEnabled flag.
    for (QWidget* w : std::initializer_list<QWidget*> { edIPAddr, edPort, lb_IPAddr, lb_IPPort })
        w->setEnabled(state_.NetworkEnabled);
    showBusyCursor(state_.Busy);
    rendering_ = false;
}

void ComPortOptionsDialog::showBusyCursor(bool busy)
{
    // cursorShown_ keeps every setOverrideCursor paired with exactly one restoreOverrideCursor,
    // since repeated sets would need as many restores.
    if (busy == cursorShown_)
        return;
    cursorShown_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace talvix
