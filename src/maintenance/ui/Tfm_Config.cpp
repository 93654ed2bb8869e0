/*
 * Builds the first configuration editor as a tabbed dialog whose widgets are named after the
 * model's form keys, then ties it to the model through FormBinding. The constructor builds six
 * pages, adds the shared button row, wires the reactions that need the model between edits and
 * translates the captions. Only after all that does it run the model's Create, whose outcome
 * created() reports. Each show has the model prepare the form and copies it in. The Handshake list
 * and the Codabar double-symbol boxes round-trip through readForm, a model call and showForm, and
 * an event filter guards the separator edits.
 */
#include "maintenance/ui/Tfm_Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "maintenance/ConfigRecordPages.h"
#include "maintenance/ui/EditorButtons.h"
#include "maintenance/ui/EditorWidgets.h"
#include "maintenance/ui/FormBinding.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/QtText.h"
#include "shell/ui/TextEditHook.h"

namespace talvix {

namespace {

// The page has no parent until addTab reparents it to the tab widget; its object name identifies
// the tab.
QWidget* page(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    pages->addTab(widget, caption);
    return widget;
}

// A labelled spin edit as a row of form.
void spinRow(QFormLayout& form, QWidget* parent, const char* label, const QString& caption, const char* name)
{
    // Caption and spin box get separate names, and addRow makes the caption the spin box's buddy,
    // so it follows it when enabled, hidden or greyed.
    addRow(form, captionLabel(parent, label, caption), spinBox(parent, name));
}

void listRow(QFormLayout& form, QWidget* parent, const char* label, const QString& caption, const char* name,
    bool editable = false)
{
    addRow(form, captionLabel(parent, label, caption), comboBox(parent, name, editable));
}

// The boxes are stacked in the order given, each a child of the group and each with a name of its
// own.
QGroupBox* checkGroup(QWidget* parent, const char* name, const QString& title,
    std::initializer_list<std::pair<const char*, QString>> boxes)
{
    QGroupBox* group = groupBox(parent, name, title);
    auto* layout = new QVBoxLayout(group);
    for (const auto& [box, caption] : boxes)
        layout->addWidget(checkBox(group, box, caption));
    return group;
}

// Both radio buttons have the group as parent, so they exclude each other only within this group.
QGroupBox* radioGroup(QWidget* parent, const char* name, const QString& title, const char* first,
    const QString& firstCaption, const char* second, const QString& secondCaption)
{
    QGroupBox* group = groupBox(parent, name, title);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(radioButton(group, first, firstCaption));
    layout->addWidget(radioButton(group, second, secondCaption));
    return group;
}

} // namespace

Tfm_Config::Tfm_Config(ConfigEditorContext context, std::string LanguageFile, QWidget* parent)
    : QDialog(parent)
    , model_(std::move(context))
    , languageFile_(std::move(LanguageFile))
{
    setObjectName(QStringLiteral("Tfm_Config"));
    setWindowTitle(QStringLiteral("Konfiguration"));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(pages_);
    // Pages are added in this order, which fixes the tab order from ts_ConfigSet0 to
    // ts_ConfigSet5.
    hardwarePage();
    serialPage();
    barcodePage();
    lengthsPage();
    programPage();
    commonPage();
    // The button row goes below the tabs.
    layout->addWidget(buttons());
    // connectReactions looks widgets up by name, so it must run after every page is built.
    connectReactions();
    // Starting with no help disables bn_CfgHelp until runEditor sets one; the button must already
    // exist here.
    setHelp({});

    // Captions are translated only once every widget exists.
    ChangeLanguage(*this, languageFile_, "LABEL");
    // The hook reads languageFile_ through the lambda each time it needs the file.
    new TextEditHook(
        *this, [this] { return languageFile_; }, model_.context().messages);
    // Create runs last, on a complete window. If it fails, created_ stays false and runEditor
    // returns the error without showing the dialog.
    created_ = model_.Create();
}

void Tfm_Config::setHelp(std::function<void()> help)
{
    help_ = std::move(help);
    // An empty function disables the button, and any non-empty one enables it.
    findChild<QPushButton*>(QStringLiteral("bn_CfgHelp"))->setEnabled(static_cast<bool>(help_));
}

QWidget* Tfm_Config::hardwarePage()
{
    QWidget* p = page(pages_, "ts_ConfigSet0", QStringLiteral("Hardware"));
    auto* form = new QFormLayout(p);
    // Only the device name is an editable list and takes a text; the other lists take an entry
    // index.
    listRow(*form, p, "lb_DevName", QStringLiteral("Gerätename:"), "bx_DevName", true);
    listRow(*form, p, "lb_MemSize", QStringLiteral("Speicher:"), "L_MemSize");
    listRow(*form, p, "lb_ComType", QStringLiteral("Schnittstelle:"), "bx_ComType");
    listRow(*form, p, "lb_BCRType", QStringLiteral("Barcodeleser:"), "bx_BCRType");
    listRow(*form, p, "lb_DspType", QStringLiteral("Anzeige:"), "bx_DspType");
    listRow(*form, p, "lb_DspLight", QStringLiteral("Beleuchtung:"), "bx_DspLight");
    listRow(*form, p, "lb_DspSize", QStringLiteral("Anzeigegröße:"), "bx_DspSize");
    listRow(*form, p, "lb_KbdType", QStringLiteral("Tastatur:"), "bx_KbdType");
    listRow(*form, p, "lb_KbdSize", QStringLiteral("Tastenzahl:"), "bx_KbdSize");
    return p;
}

QWidget* Tfm_Config::serialPage()
{
    QWidget* p = page(pages_, "ts_ConfigSet1", QStringLiteral("Schnittstelle"));
    // The serial settings and the timeouts fill the left column, and the protocol group spans both
    // of their rows on the right.
    auto* grid = new QGridLayout(p);

    QGroupBox* serial = groupBox(p, "gb_Serial", QStringLiteral("Serielle Schnittstelle"));
    auto* serialForm = new QFormLayout(serial);
    listRow(*serialForm, serial, "lb_Baudrate", QStringLiteral("Baudrate:"), "L_Baudrate");
    listRow(*serialForm, serial, "lb_Parity", QStringLiteral("Parität:"), "L_Parity");
    listRow(*serialForm, serial, "lb_Handshake", QStringLiteral("Handshake:"), "L_Handshake");
    grid->addWidget(serial, 0, 0);

    QGroupBox* timeouts = groupBox(p, "gb_Timeouts", QStringLiteral("Zeitüberschreitung (s)"));
    auto* timeoutForm = new QFormLayout(timeouts);
    spinRow(*timeoutForm, timeouts, "lb_HndShkTimeout", QStringLiteral("Handshake:"), "V_HndShkTimeout");
    spinRow(*timeoutForm, timeouts, "lb_RcvTimeout", QStringLiteral("Empfang:"), "V_RcvTimeout");
    listRow(*timeoutForm, timeouts, "lb_ManuelProtocol", QStringLiteral("Manuelles Protokoll:"), "bx_ManuelProtocol");
    grid->addWidget(timeouts, 1, 0);

    // The inner groups are children of protocol, and their controls are children of each inner
    // group.
    QGroupBox* protocol = groupBox(p, "lb_Proteckt", QStringLiteral("Protokoll"));
    auto* blocks = new QGridLayout(protocol);
    QGroupBox* display = groupBox(protocol, "lb_PTDisplay", QStringLiteral("Anzeige"));
    auto* displayForm = new QFormLayout(display);
    listRow(*displayForm, display, "lb_DspMarker", QStringLiteral("Markierung:"), "bx_DspMarker");
    blocks->addWidget(display, 0, 0);
    blocks->addWidget(checkGroup(protocol, "lb_PTAutoLogin", QStringLiteral("Auto-Login"),
                          { { "lb_AutoLogCS", QStringLiteral("nach Kaltstart") },
                              { "lb_AutoLogMA", QStringLiteral("im Hauptmenü") } }),
        0, 1);
    // Cold-start login and logout are radio buttons, so exactly one can be checked within
    // lb_PTColdStart.
    blocks->addWidget(radioGroup(protocol, "lb_PTColdStart", QStringLiteral("Kaltstart"), "lb_CSLogin",
                          QStringLiteral("anmelden"), "lb_CSLogout", QStringLiteral("abmelden")),
        1, 0);
    blocks->addWidget(checkGroup(protocol, "lb_PTError", QStringLiteral("Fehler"),
                          { { "lb_ErrorDisplayed", QStringLiteral("anzeigen") } }),
        1, 1);
    blocks->addWidget(checkGroup(protocol, "lb_PTTransmission", QStringLiteral("Übertragung"),
                          { { "lb_TransByMemory", QStringLiteral("aus dem Speicher") } }),
        2, 0);
    blocks->addWidget(checkGroup(protocol, "lb_PTLeave", QStringLiteral("Beim Verlassen"),
                          { { "lb_ScanLeaveClrBuffer", QStringLiteral("Scanpuffer löschen") } }),
        2, 1);
    QGroupBox* lengths = groupBox(protocol, "lb_PTBlockLength", QStringLiteral("Blocklänge"));
    auto* lengthForm = new QFormLayout(lengths);
    spinRow(*lengthForm, lengths, "lb_RFBlockLng", QStringLiteral("Funk:"), "V_RFBlockLng");
    spinRow(*lengthForm, lengths, "lb_RSBlockLng", QStringLiteral("RS-485:"), "V_RSBlockLng");
    blocks->addWidget(lengths, 3, 0);
    QGroupBox* timeout = groupBox(protocol, "lb_PTTimeout", QStringLiteral("Zeitüberschreitung"));
    auto* timeoutBlock = new QFormLayout(timeout);
    spinRow(*timeoutBlock, timeout, "lb_TransTimeout", QStringLiteral("Sekunden:"), "V_TransTimeout");
    blocks->addWidget(timeout, 3, 1);
    // A lone check box has no caption row, because its own text captions it.
    blocks->addWidget(checkBox(protocol, "lb_ProtCR", QStringLiteral("CR im Protokoll")), 4, 0);
    // pollForm has no parent widget; addLayout places it into blocks, and its caption and spin box
    // are children of protocol.
    auto* pollForm = new QFormLayout;
    spinRow(*pollForm, protocol, "lb_PollAnswer", QStringLiteral("Poll-Antwort:"), "V_PollAnswer");
    blocks->addLayout(pollForm, 4, 1);
    grid->addWidget(protocol, 0, 1, 2, 1);
    return p;
}

QWidget* Tfm_Config::barcodePage()
{
    QWidget* p = page(pages_, "ts_ConfigSet2", QStringLiteral("Barcodes"));
    auto* grid = new QGridLayout(p);
    // Each barcode family is a group of check boxes with their own names; the page holds only
    // these groups, placed by grid cells.
    grid->addWidget(checkGroup(p, "gb_Code39", QStringLiteral("Code 39"),
                        { { "lb_Code39", QStringLiteral("Code 39") },
                            { "lb_C39CheckReq", QStringLiteral("Prüfziffer erforderlich") },
                            { "lb_C39CheckInc", QStringLiteral("Prüfziffer ausgeben") } }),
        0, 0);
    grid->addWidget(checkGroup(p, "gb_Codabar", QStringLiteral("Codabar"),
                        { { "lb_Codabar", QStringLiteral("Codabar") },
                            { "lb_CBStartStopInc", QStringLiteral("Start/Stop ausgeben") },
                            { "lb_CBConcat", QStringLiteral("Doppelsymbol verketten") },
                            { "lb_CBPhoto", QStringLiteral("Doppelsymbol (Foto)") } }),
        1, 0);
    grid->addWidget(checkGroup(p, "gb_OtherCodes", QStringLiteral("Weitere Codes"),
                        { { "lb_Code128", QStringLiteral("Code 128") }, { "lb_Code93", QStringLiteral("Code 93") },
                            { "lb_Code11", QStringLiteral("Code 11") } }),
        2, 0);
    // Code 2/5 spans two rows of column 1, and EAN/UPC below spans three rows of column 2.
    grid->addWidget(checkGroup(p, "gb_Code25", QStringLiteral("Code 2/5"),
                        { { "lb_C25Int", QStringLiteral("2/5 Interleaved") },
                            { "lb_C25ICheckReq", QStringLiteral("Prüfziffer erforderlich") },
                            { "lb_C25ICheckInc", QStringLiteral("Prüfziffer ausgeben") },
                            { "lb_C25std", QStringLiteral("2/5 Standard") },
                            { "lb_C25sCheckReq", QStringLiteral("Prüfziffer erforderlich") },
                            { "lb_C25sCheckInc", QStringLiteral("Prüfziffer ausgeben") },
                            { "lb_C25Iata", QStringLiteral("2/5 IATA") } }),
        0, 1, 2, 1);
    grid->addWidget(checkGroup(p, "gb_EanUpc", QStringLiteral("EAN / UPC"),
                        { { "lb_EAN13", QStringLiteral("EAN 13") }, { "lb_EAN8", QStringLiteral("EAN 8") },
                            { "lb_UPCA", QStringLiteral("UPC-A") }, { "lb_UPCE", QStringLiteral("UPC-E") },
                            { "lb_UPCEtoA", QStringLiteral("UPC-E als UPC-A") },
                            { "lb_2DigitAdd", QStringLiteral("2-stelliger Zusatz") },
                            { "lb_5DigitAdd", QStringLiteral("5-stelliger Zusatz") },
                            { "lb_AddCodesOnly", QStringLiteral("Nur Codes mit Zusatz") },
                            { "lb_EANCheckDigitInc", QStringLiteral("EAN-Prüfziffer ausgeben") } }),
        0, 2, 3, 1);
    return p;
}

QWidget* Tfm_Config::lengthsPage()
{
    QWidget* p = page(pages_, "ts_ConfigSet3", QStringLiteral("Barcode-Längen"));
    auto* grid = new QGridLayout(p);
    grid->addWidget(captionLabel(p, "lb_Length1", QStringLiteral("Länge 1")), 0, 1);
    grid->addWidget(captionLabel(p, "lb_Length2", QStringLiteral("Länge 2")), 0, 2);
    grid->addWidget(captionLabel(p, "lb_Length3", QStringLiteral("Länge 3")), 0, 3);
    // Row labels and spin-name stems pair with captions by position: rows[k] uses captions[k].
    const std::pair<const char*, const char*> rows[] = { { "lb_LngC25i", "V_C25iLng" }, { "lb_LngC25s", "V_C25sLng" },
        { "lb_LngC25m", "V_C25mLng" }, { "lb_LngC39", "V_C39Lng" }, { "lb_LngCB", "V_CBLng" },
        { "lb_LngC128", "V_C128Lng" }, { "lb_LngC93", "V_C93Lng" }, { "lb_LngC11", "V_C11Lng" } };
    const QString captions[] = { QStringLiteral("2/5 Interleaved"), QStringLiteral("2/5 Standard"),
        QStringLiteral("2/5 IATA"), QStringLiteral("Code 39"), QStringLiteral("Codabar"), QStringLiteral("Code 128"),
        QStringLiteral("Code 93"), QStringLiteral("Code 11") };
    // Row 0 holds the column headings, so rows start at 1 and captions[row - 1] is the caption of
    // the current pair.
    int row = 1;
    for (const auto& [label, lengths] : rows) {
        QLabel* caption = captionLabel(p, label, captions[row - 1]);
        grid->addWidget(caption, row, 0);
        for (int i = 1; i <= 3; ++i) {
            // Spin names are the stem plus 1 to 3, e.g. V_C39Lng gives V_C39Lng1, V_C39Lng2 and
            // V_C39Lng3.
            const std::string name = lengths + std::to_string(i);
            QSpinBox* spin = spinBox(p, name.c_str());
            // Only the first spin box is the caption's buddy. Enabling, hiding or greying by the
            // name V_C39Lng1 carries the caption along, while V_C39Lng2 and V_C39Lng3 change
            // alone.
            if (i == 1)
                caption->setBuddy(spin);
            grid->addWidget(spin, row, i);
        }
        ++row;
    }
    // The stretch below the last row keeps the rows at the top of the page.
    grid->setRowStretch(row, 1);
    return p;
}

QWidget* Tfm_Config::programPage()
{
    QWidget* p = page(pages_, "ts_ConfigSet4", QStringLiteral("Programm"));
    auto* grid = new QGridLayout(p);

    QGroupBox* scanner = groupBox(p, "gb_Scanner", QStringLiteral("Scanner"));
    auto* scannerForm = new QFormLayout(scanner);
    spinRow(*scannerForm, scanner, "lb_DecodeLedTime", QStringLiteral("LED-Zeit:"), "V_DecodeLedTime");
    // Check boxes added as whole rows carry their own caption and have no buddy label.
    scannerForm->addRow(checkBox(scanner, "lb_DecodeRepeat", QStringLiteral("Wiederholtes Lesen")));
    scannerForm->addRow(checkBox(scanner, "lb_DecodeChar", QStringLiteral("Decodierzeichen")));
    grid->addWidget(scanner, 0, 0);

    QGroupBox* program = radioGroup(p, "gb_Program", QStringLiteral("Programm"), "lb_ArtQuantity",
        QStringLiteral("Artikel und Menge"), "lb_ArtOnly", QStringLiteral("Nur Artikel"));
    // These check boxes join the radio group's layout but are not auto-exclusive, so checking them
    // does not clear a radio button.
    program->layout()->addWidget(checkBox(program, "lb_FuncCodes", QStringLiteral("Funktionscodes")));
    program->layout()->addWidget(checkBox(program, "lb_StandardCodes", QStringLiteral("Standard-Barcodemenü")));
    grid->addWidget(program, 1, 0);

    grid->addWidget(checkGroup(p, "gb_Records", QStringLiteral("Datensätze"),
                        { { "lb_QuantityInc", QStringLiteral("Menge hochzählen") },
                            { "lb_HideDelRec", QStringLiteral("Gelöschte Sätze ausblenden") },
                            { "lb_EditRec", QStringLiteral("Sätze bearbeiten") } }),
        2, 0);
    grid->addWidget(radioGroup(p, "gb_Transmission", QStringLiteral("Übertragung starten"), "lb_TransChargeCTS",
                        QStringLiteral("Beim Laden (CTS)"), "lb_TransUserCmd", QStringLiteral("Benutzerbefehl")),
        0, 1);
    grid->addWidget(radioGroup(p, "gb_Destination", QStringLiteral("Datenziel"), "lb_DestMem",
                        QStringLiteral("Speicher"), "lb_DestCom", QStringLiteral("Schnittstelle")),
        1, 1);
    grid->addWidget(checkGroup(p, "gb_TransLock", QStringLiteral("Übertragungssperre"),
                        { { "lb_TransLockXModem", QStringLiteral("nach XModem") },
                            { "lb_TransLockLSV2", QStringLiteral("nach LSV-2") } }),
        2, 1);

    QGroupBox* separators = groupBox(p, "gb_Separators", QStringLiteral("Trennzeichen"));
    auto* separatorForm = new QFormLayout(separators);
    // The decimal separator takes one character; the field separator takes two, limited to hex
    // digits by eventFilter.
    addRow(*separatorForm, captionLabel(separators, "lb_DecimalSeparator", QStringLiteral("Dezimal:")),
        lineEdit(separators, "V_DecimalSeparator", 1));
    addRow(*separatorForm, captionLabel(separators, "lb_FieldSeparator", QStringLiteral("Feld (hex):")),
        lineEdit(separators, "V_FieldSeparator", 2));
    grid->addWidget(separators, 3, 0, 1, 2);
    return p;
}

QWidget* Tfm_Config::commonPage()
{
    QWidget* p = page(pages_, "ts_ConfigSet5", QStringLiteral("Allgemein"));
    auto* layout = new QVBoxLayout(p);
    QGroupBox* beeper = groupBox(p, "gb_Beeper", QStringLiteral("Signalton"));
    auto* beeperForm = new QFormLayout(beeper);
    spinRow(*beeperForm, beeper, "lb_BeepVolume", QStringLiteral("Lautstärke:"), "V_BeepVolume");
    listRow(*beeperForm, beeper, "lb_GoodReadBeep", QStringLiteral("Gutlesung:"), "bx_GoodReadBeep");
    layout->addWidget(beeper);
    // This form has no parent until it is added to layout, and its rows are children of the page.
    auto* form = new QFormLayout;
    spinRow(*form, p, "lb_PwrOffTime", QStringLiteral("Abschaltzeit (s):"), "V_PwrOffTime");
    spinRow(*form, p, "lb_LCDLightTime", QStringLiteral("Beleuchtungszeit (s):"), "V_LCDLightTime");
    listRow(*form, p, "lb_Country", QStringLiteral("Land:"), "bx_Country");
    listRow(*form, p, "lb_Language", QStringLiteral("Sprache:"), "bx_Language");
    layout->addLayout(form);
    layout->addStretch();
    return p;
}

QWidget* Tfm_Config::buttons()
{
    // help_ is looked up at click time, so a later setHelp takes effect without rebuilding the
    // row.
    return editorButtons(*this, model_, [this] {
        if (help_)
            help_();
    });
}

void Tfm_Config::connectReactions()
{
    // activated fires only on the user's choice, not when showForm sets the index, so the model is
    // not asked again while the form is being filled.
    auto* handshake = findChild<QComboBox*>(QStringLiteral("L_Handshake"));
    // The edits are read first so the model reacts to all current values; its updated form is then
    // shown.
    connect(handshake, qOverload<int>(&QComboBox::activated), this, [this] {
        readForm(*this, model_.form());
        model_.L_HandshakeChanged();
        showForm(*this, model_.form());
    });
    for (const char* name : { "lb_CBConcat", "lb_CBPhoto" }) {
        // name points to a string literal, so the captured pointer stays valid. The model is told
        // which of the two boxes was clicked.
        connect(findChild<QCheckBox*>(QString::fromLatin1(name)), &QCheckBox::clicked, this, [this, name] {
            readForm(*this, model_.form());
            model_.CodabarDoubleSymbolClicked(name);
            showForm(*this, model_.form());
        });
    }
    for (const char* name : { "V_DecimalSeparator", "V_FieldSeparator" })
        findChild<QLineEdit*>(QString::fromLatin1(name))->installEventFilter(this);
}

// V_FieldSeparator takes hexadecimal digits (and editing keys) only; a lower-case digit is
// typed as its upper-case one. Entering a separator edit selects its text, so a key replaces it.
bool Tfm_Config::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two separator edits are watched, so the cast holds.
    auto* edit = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn) {
        // Queued, the selection is made after the focus event has been handled, so what focus
        // handling does to the cursor does not undo it.
        QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
        // Returning false lets the edit handle the focus change normally.
        return false;
    }
    // Only V_FieldSeparator filters keys; the decimal separator edit takes any key.
    if (event->type() != QEvent::KeyPress || watched->objectName() != QLatin1String("V_FieldSeparator"))
        return false;
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    // Keys without exactly one character of text, such as arrow keys, pass unfiltered.
    if (typed.size() != 1)
        return false;
    const char16_t c = typed.at(0).unicode();
    // A non-ASCII character is refused without asking FieldSeparatorKey.
    const auto passed = c < 0x80 ? FieldSeparatorKey(static_cast<char>(c)) : std::nullopt;
    if (!passed) {
        model_.context().messages.ShowMessage(FieldSeparatorRefusal);
        // Returning true swallows the key after the refusal message is shown.
        return true;
    }
    // An accepted key that is unchanged goes to the edit as typed.
    if (*passed == static_cast<char>(c))
        return false;
    // A changed key, e.g. 'a' turned into 'A', is inserted directly at the cursor, and the
    // original key press is swallowed.
    edit->insert(QString(QChar(*passed)));
    return true;
}

void Tfm_Config::showEvent(QShowEvent* event)
{
    // The form is filled before the base class shows the window, so it appears with the model's
    // values.
    FormShow();
    QDialog::showEvent(event);
}

void Tfm_Config::FormShow()
{
    // The model prepares its form first; showForm then copies it to the widgets.
    model_.FormShow();
    showForm(*this, model_.form());
}

} // namespace talvix
