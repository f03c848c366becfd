/*
 * Edits a QR code shape live: a change in the form goes into the new* fields and into the shape,
 * followed by a redraw event. Text from the raw page and payloads built from the Wi-Fi and contact
 * pages meet in ApplyPayload; the Parse methods go the other way and fill those pages from the
 * current payload. SetShape comes first, because it records the loaded* values that HasChanges
 * compares with and that done() writes back on every close. The caller therefore takes the outcome
 * from the new* fields. The updating flag and signal blockers keep filling the form from counting
 * as an edit.
 */
#include "ui/design/QrCodeWidget.h"

#include "core/base/LaserEvent.h"
#include "core/shapes/QrCodeShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// The index is the position in cbAuthType, so this order must match the item texts in Retranslate.
// WifiPayload writes these words and ParseWifi looks them up; index 2 is the network without a
// password.
const char *const kAuthTypes[] = {"WPA", "WEP", "nopass"};

// The label has no text yet: Retranslate finds it by this object name and sets the text.
QLabel *FieldLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit *LineField(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The limit counts UTF-16 units, not bytes, so a field's UTF-8 form can be longer than 300.
    edit->setMaxLength(300);
    return edit;
}

} // namespace

QrCodeWidget::QrCodeWidget(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetupForm();
}

// Creates the widgets without visible text, then lets Retranslate fill the texts in, and connects
// the slots at the very end.
void QrCodeWidget::SetupForm()
{
    setObjectName(QStringLiteral("QrCodeWidget"));
    auto *outer = new QVBoxLayout(this);
    twTabs = new QTabWidget(this);
    twTabs->setObjectName(QStringLiteral("twTabs"));

    // Created without a parent; addTab hands the page over to the tab widget, which then owns it.
    auto *raw = new QWidget;
    raw->setObjectName(QStringLiteral("tab_Raw"));
    auto *rawGrid = new QGridLayout(raw);
    teContent = new QPlainTextEdit(raw);
    teContent->setObjectName(QStringLiteral("teContent"));
    rawGrid->addWidget(teContent, 0, 0, 1, 2);
    lCharactersRemaining = new QLabel(raw);
    lCharactersRemaining->setObjectName(QStringLiteral("lCharactersRemaining"));
    lCharactersRemaining->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rawGrid->addWidget(lCharactersRemaining, 1, 0, 1, 2);
    cbVariableText = new QCheckBox(raw);
    cbVariableText->setObjectName(QStringLiteral("cbVariableText"));
    rawGrid->addWidget(cbVariableText, 2, 0, 1, 2);
    rawGrid->addWidget(FieldLabel(raw, "label_2"), 3, 0);
    sbVariableOffset = new QSpinBox(raw);
    sbVariableOffset->setObjectName(QStringLiteral("sbVariableOffset"));
    sbVariableOffset->setRange(0, 10000);
    rawGrid->addWidget(sbVariableOffset, 3, 1);
    rawGrid->addWidget(FieldLabel(raw, "label_11"), 4, 0);
    cbErrorCorrect = new QComboBox(raw);
    cbErrorCorrect->setObjectName(QStringLiteral("cbErrorCorrect"));
    // Empty entries only reserve the four positions that Retranslate names. The position is the
    // error correction level itself, and 1 matches the initial newLevel.
    cbErrorCorrect->addItems({QString(), QString(), QString(), QString()});
    cbErrorCorrect->setCurrentIndex(1);
    rawGrid->addWidget(cbErrorCorrect, 4, 1);
    twTabs->addTab(raw, QString());

    auto *wifi = new QWidget;
    wifi->setObjectName(QStringLiteral("tab_WIFI"));
    auto *wifiGrid = new QGridLayout(wifi);
    leSSID = LineField(wifi, "leSSID");
    lePassword = LineField(wifi, "lePassword");
    cbAuthType = new QComboBox(wifi);
    cbAuthType->setObjectName(QStringLiteral("cbAuthType"));
    cbAuthType->addItems({QString(), QString(), QString()});
    cbHidden = new QCheckBox(wifi);
    cbHidden->setObjectName(QStringLiteral("cbHidden"));
    wifiGrid->addWidget(FieldLabel(wifi, "label"), 0, 0);
    wifiGrid->addWidget(leSSID, 0, 1);
    wifiGrid->addWidget(FieldLabel(wifi, "label_3"), 1, 0);
    wifiGrid->addWidget(lePassword, 1, 1);
    wifiGrid->addWidget(FieldLabel(wifi, "label_4"), 2, 0);
    wifiGrid->addWidget(cbAuthType, 2, 1);
    wifiGrid->addWidget(cbHidden, 3, 1);
    // The empty row below the last control takes the spare height, which keeps the fields together
    // at the top.
    wifiGrid->setRowStretch(4, 1);
    twTabs->addTab(wifi, QString());

    auto *contact = new QWidget;
    contact->setObjectName(QStringLiteral("tab_Contact"));
    auto *contactGrid = new QGridLayout(contact);
    // Each row holds the address of a member pointer, so the loop can both create the field and
    // store it in the dialog.
    const struct
    {
        const char *label;
        const char *edit;
        QLineEdit **field;
    } rows[] = {{"label_5", "leFirstName", &leFirstName}, {"label_6", "leLastName", &leLastName},
                {"label_7", "leAddress", &leAddress},     {"label_8", "lePhone", &lePhone},
                {"label_9", "leEmail", &leEmail},         {"label_10", "leNote", &leNote},
                {"label_19", "leURL", &leURL}};
    int row = 0;
    for (const auto &r : rows) {
        contactGrid->addWidget(FieldLabel(contact, r.label), row, 0);
        *r.field = LineField(contact, r.edit);
        // row goes up only here, after the label and the field have used the same value. After
        // seven entries it is 7, the empty row that gets the stretch.
        contactGrid->addWidget(*r.field, row++, 1);
    }
    contactGrid->setRowStretch(row, 1);
    twTabs->addTab(contact, QString());
    outer->addWidget(twTabs);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // One chain runs through the three pages. Qt passes over widgets that are not visible, so
    // fields on hidden tabs do not get in the way.
    setTabOrder(teContent, cbVariableText);
    setTabOrder(cbVariableText, sbVariableOffset);
    setTabOrder(sbVariableOffset, leSSID);
    setTabOrder(leSSID, lePassword);
    setTabOrder(lePassword, cbHidden);
    setTabOrder(cbHidden, cbAuthType);
    setTabOrder(cbAuthType, leFirstName);
    setTabOrder(leFirstName, leLastName);
    setTabOrder(leLastName, leAddress);
    setTabOrder(leAddress, lePhone);
    setTabOrder(lePhone, leNote);
    setTabOrder(leNote, leEmail);
    setTabOrder(leEmail, leURL);
    setTabOrder(leURL, twTabs);
    Retranslate();
    twTabs->setCurrentIndex(0);
    // Last on purpose: filling cbAuthType and cbErrorCorrect above changes their current index,
    // and with the slots connected that would already call the edit handlers.
    QMetaObject::connectSlotsByName(this);
}

// Depends on the object names given in SetupForm. The findChild results are used without a null
// test, so a label renamed there must be renamed here as well.
void QrCodeWidget::Retranslate()
{
    setWindowTitle(QCoreApplication::translate("QrCodeWidget", "QR Code Properties"));
    twTabs->setTabText(0, QCoreApplication::translate("QrCodeWidget", "Raw Content"));
    twTabs->setTabText(1, QCoreApplication::translate("QrCodeWidget", "WIFI"));
    twTabs->setTabText(2, QCoreApplication::translate("QrCodeWidget", "Contact"));
    // Shows the bare pattern until UpdateLengthLabel puts numbers in.
    lCharactersRemaining->setText(QCoreApplication::translate("QrCodeWidget", "%1 / %2"));
    cbVariableText->setText(QCoreApplication::translate("QrCodeWidget", "Use Variable Text Merge/CSV"));
    findChild<QLabel *>(QStringLiteral("label_2"))->setText(QCoreApplication::translate("QrCodeWidget", "Variable Offset:"));
    findChild<QLabel *>(QStringLiteral("label_11"))->setText(QCoreApplication::translate("QrCodeWidget", "Error Correction level:"));
    // Listed by level: entry 0 is the text for errorCorrection 0, and so on up to 3.
    const char *levels[] = {"Low", "Medium", "High", "Very High"};
    for (int i = 0; i < 4; ++i)
        cbErrorCorrect->setItemText(i, QCoreApplication::translate("QrCodeWidget", levels[i]));
    findChild<QLabel *>(QStringLiteral("label"))->setText(QCoreApplication::translate("QrCodeWidget", "Network name / SSID:"));
    findChild<QLabel *>(QStringLiteral("label_3"))->setText(QCoreApplication::translate("QrCodeWidget", "Password:"));
    findChild<QLabel *>(QStringLiteral("label_4"))->setText(QCoreApplication::translate("QrCodeWidget", "Authentication type:"));
    const char *auth[] = {"WPA / WPA2", "WEP", "None (no password)"};
    for (int i = 0; i < 3; ++i)
        cbAuthType->setItemText(i, QCoreApplication::translate("QrCodeWidget", auth[i]));
    cbHidden->setText(QCoreApplication::translate("QrCodeWidget", "Hidden network"));
    const char *contact[][2] = {{"label_5", "First name:"}, {"label_6", "Last name:"},
                                {"label_7", "Address:"},    {"label_8", "Phone:"},
                                {"label_9", "Email:"},      {"label_10", "Note:"},
                                {"label_19", "URL"}};
    for (const auto &c : contact)
        findChild<QLabel *>(QLatin1String(c[0]))->setText(QCoreApplication::translate("QrCodeWidget", c[1]));
    findChild<QLabel *>(QStringLiteral("label_10"))->setToolTip(QCoreApplication::translate("QrCodeWidget", "Often used for company name or nickname"));
}

// The order is a contract: BuildMeCard passes the texts to MeCardPayload by their position in this
// list.
QList<QLineEdit *> QrCodeWidget::ContactFields() const
{
    return {leFirstName, leLastName, leAddress, lePhone, leEmail, leNote, leURL};
}

// Starts an editing session: the shape's values become both the baseline and the current values,
// so HasChanges is false afterwards. A null shape leaves the stored values alone and the form
// shows those.
void QrCodeWidget::SetShape(QrCodeShape *s)
{
    // Set while the controls are filled, since setPlainText, setValue and setCurrentIndex emit the
    // same signals as typing does.
    updating = true;
    shape = s;
    if (shape) {
        loadedPayload = newPayload = shape->payload;
        loadedVariable = newVariable = shape->variable;
        loadedOffset = newOffset = shape->variableOffset;
        loadedLevel = newLevel = shape->errorCorrection;
    }
    teContent->setPlainText(QString::fromUtf8(newPayload));
    UpdateLengthLabel(MaxPayload - newPayload.size());
    cbVariableText->setChecked(newVariable);
    sbVariableOffset->setValue(newOffset);
    // Only the combo box index is clamped; newLevel keeps the value read from the shape.
    cbErrorCorrect->setCurrentIndex(qBound(0, newLevel, 3));
    // The prefix chooses the opening page. Whatever is neither a Wi-Fi nor a contact payload opens
    // as raw text.
    if (newPayload.startsWith("WIFI:") && ParseWifi()) {
        twTabs->setCurrentIndex(1);
        leSSID->setFocus();
    } else if (newPayload.startsWith("MECARD:") && ParseMeCard()) {
        twTabs->setCurrentIndex(2);
        leFirstName->setFocus();
    } else {
        twTabs->setCurrentIndex(0);
        teContent->setFocus();
    }
    updating = false;
}

// Compares values instead of remembering edits, so a change that was typed and then reverted does
// not count.
bool QrCodeWidget::HasChanges() const
{
    return newPayload != loadedPayload || newVariable != loadedVariable || newOffset != loadedOffset
        || newLevel != loadedLevel;
}

// accept and reject both end up here. The shape gets its loaded values back even after OK, so that
// the caller can apply the new* fields as one change with undo; those fields are not touched. The
// shape must still exist when the dialog closes.
void QrCodeWidget::done(int result)
{
    if (shape) {
        shape->SetPayload(loadedPayload);
        shape->SetVariable(loadedVariable);
        shape->SetVariableOffset(loadedOffset);
        shape->SetErrorCorrection(loadedLevel);
        SendLaserEvent(LE_Redraw);
    }
    QDialog::done(result);
}

// remaining is negative once the text is too long: 2050 bytes show as "-50 / 2000" in dark red.
void QrCodeWidget::UpdateLengthLabel(int remaining)
{
    lCharactersRemaining->setText(QCoreApplication::translate("QrCodeWidget", "%1 / %2").arg(remaining).arg(MaxPayload));
    // Starting from the dialog's own palette each time brings the normal colour back when the text
    // fits again.
    QPalette palette = this->palette();
    if (remaining < 0)
        palette.setColor(QPalette::WindowText, QColor(140, 0, 0));
    lCharactersRemaining->setPalette(palette);
}

QByteArray QrCodeWidget::CutPayload(const QByteArray &utf8)
{
    if (utf8.size() <= MaxPayload)
        return utf8;
    // cut is the index of the first byte to drop. UTF-8 continuation bytes have the form 10xxxxxx,
    // so while that byte is one, the cut would split a character and moves back. For a three-byte
    // character at 1998 to 2000, the bytes at 2000 and 1999 are continuations and 1998 is the lead
    // byte, so 1998 bytes are kept and the whole character goes.
    int cut = MaxPayload;
    while (cut > 0 && (uchar(utf8.at(cut)) & 0xC0) == 0x80)
        --cut;
    return utf8.left(cut);
}

// The common end of raw, Wi-Fi and contact edits. newPayload is updated even without a shape, so
// that the Parse methods and HasChanges see the latest text.
void QrCodeWidget::ApplyPayload(const QByteArray &payload)
{
    newPayload = payload;
    if (shape)
        shape->SetPayload(payload);
    SendLaserEvent(LE_Redraw);
}

void QrCodeWidget::on_teContent_textChanged()
{
    if (updating || !shape)
        return;
    const QByteArray bytes = teContent->toPlainText().toUtf8();
    // Counts the uncut text, so the label can go below zero while the shape receives only the part
    // that fits.
    UpdateLengthLabel(MaxPayload - bytes.size());
    ApplyPayload(CutPayload(bytes));
}

// For ssid "Home", password "abc", type 0 and a visible network the result is
// "WIFI:S:Home;P:abc;T:WPA;;". With type 2 the password is left out even if one was typed:
// "WIFI:S:Home;T:nopass;;".
QByteArray QrCodeWidget::WifiPayload(const QByteArray &ssid, const QByteArray &password, int type,
                                     bool hidden)
{
    // A combo box without a selection reports -1, which becomes 0 and so WPA; the clamp also keeps
    // the kAuthTypes index in range.
    type = qBound(0, type, 2);
    QByteArray out = "WIFI:S:" + ssid + ';';
    if (!password.isEmpty() && type != 2)
        out += "P:" + password + ';';
    out += QByteArray("T:") + kAuthTypes[type] + ';';
    if (hidden)
        out += "H:true;";
    // This second semicolon ends the whole payload; the one before it ends the last field.
    return out + ';';
}

// First "Ann", last "Lee" and phone "123" give "MECARD:N:Lee,Ann;TEL:123;;". Empty values leave
// their field out altogether.
QByteArray QrCodeWidget::MeCardPayload(const QByteArray &first, const QByteArray &last,
                                       const QByteArray &address, const QByteArray &phone,
                                       const QByteArray &email, const QByteArray &note,
                                       const QByteArray &url)
{
    QByteArray out = "MECARD:";
    // The last name comes first, and the comma is written even if one name is missing: "N:,Ann;"
    // lets ParseMeCard put Ann back into the first name field.
    if (!first.isEmpty() || !last.isEmpty())
        out += "N:" + last + ',' + first + ';';
    const std::pair<const char *, const QByteArray *> parts[] = {
        {"ADR:", &address}, {"TEL:", &phone}, {"EMAIL:", &email}, {"NOTE:", &note}, {"URL:", &url}};
    for (const auto &p : parts)
        if (!p.second->isEmpty())
            out += p.first + *p.second + ';';
    return out + ';';
}

void QrCodeWidget::BuildWifi()
{
    const QByteArray ssid = leSSID->text().toUtf8();
    const QByteArray password = lePassword->text().toUtf8();
    // Leaving an untouched Wi-Fi page also ends an edit; without this test it would replace the
    // existing payload with an empty network.
    if (ssid.isEmpty() && password.isEmpty())
        return;
    ApplyPayload(WifiPayload(ssid, password, cbAuthType->currentIndex(), cbHidden->isChecked()));
}

void QrCodeWidget::BuildMeCard()
{
    QList<QByteArray> v;
    bool any = false;
    for (QLineEdit *edit : ContactFields()) {
        v << edit->text().toUtf8();
        any = any || !v.last().isEmpty();
    }
    // As with the Wi-Fi page, a contact page with no text in it must not overwrite the payload.
    if (!any)
        return;
    ApplyPayload(MeCardPayload(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
}

bool QrCodeWidget::ParseWifi()
{
    // Setting cbAuthType or cbHidden would otherwise call BuildWifi in the middle of the loop and
    // rewrite newPayload from a half-filled form. The blockers last until the method returns.
    const QSignalBlocker b1(leSSID), b2(lePassword), b3(cbAuthType), b4(cbHidden);
    // For another kind of payload the page is emptied, so it does not show a network the code does
    // not contain.
    if (!newPayload.startsWith("WIFI:")) {
        cbAuthType->setCurrentIndex(0);
        leSSID->clear();
        lePassword->clear();
        cbHidden->setChecked(false);
        return false;
    }
    // mid(5) drops "WIFI:". "S:Home;T:WPA;;" then splits into "S:Home", "T:WPA" and two empty
    // parts, which match no branch. The fields may come in any order.
    for (const QByteArray &part : newPayload.mid(5).split(';')) {
        const QString value = QString::fromUtf8(part.mid(2));
        if (part.startsWith("T:")) {
            // A type that is not in kAuthTypes falls back to entry 0, WPA.
            int index = 0;
            for (int i = 0; i < 3; ++i)
                if (part.mid(2) == kAuthTypes[i])
                    index = i;
            cbAuthType->setCurrentIndex(index);
        } else if (part.startsWith("S:")) {
            leSSID->setText(value);
        } else if (part.startsWith("P:")) {
            lePassword->setText(value);
        } else if (part.startsWith("H:")) {
            cbHidden->setChecked(part.mid(2) == "true");
        }
    }
    return true;
}

bool QrCodeWidget::ParseMeCard()
{
    // The number of blockers follows ContactFields, and QSignalBlocker can be moved but not
    // copied, so they are built in place in a vector that lives until the return.
    std::vector<QSignalBlocker> blockers;
    for (QLineEdit *edit : ContactFields())
        blockers.emplace_back(edit);
    if (!newPayload.startsWith("MECARD:")) {
        for (QLineEdit *edit : ContactFields())
            edit->clear();
        return false;
    }
    const std::pair<const char *, QLineEdit *> fields[] = {{"ADR:", leAddress}, {"TEL:", lePhone},
                                                          {"EMAIL:", leEmail},  {"NOTE:", leNote},
                                                          {"URL:", leURL}};
    for (const QByteArray &part : newPayload.mid(7).split(';')) {
        if (part.startsWith("N:")) {
            const QList<QByteArray> names = part.mid(2).split(',');
            // value() gives an empty string when the index does not exist, so "N:Lee" without a
            // comma sets the last name to Lee and clears the first name.
            leLastName->setText(QString::fromUtf8(names.value(0)));
            leFirstName->setText(QString::fromUtf8(names.value(1)));
            continue;
        }
        // The length of the matched prefix is what gets cut off: "EMAIL:" has six characters, so
        // the address starts at index 6. Parts with an unknown prefix are ignored.
        for (const auto &f : fields)
            if (part.startsWith(f.first))
                f.second->setText(QString::fromUtf8(part.mid(int(qstrlen(f.first)))));
    }
    return true;
}

// Runs on a click on the tab bar, not on the setCurrentIndex calls in SetShape. The clicked page
// is refreshed from newPayload, so edits made on another page show up here.
void QrCodeWidget::on_twTabs_tabBarClicked(int index)
{
    if (index == 1) {
        ParseWifi();
    } else if (index == 2) {
        ParseMeCard();
    } else if (index == 0) {
        // Without the flag, showing the payload would come back through on_teContent_textChanged
        // as a new edit.
        updating = true;
        teContent->setPlainText(QString::fromUtf8(newPayload));
        updating = false;
    }
}

void QrCodeWidget::on_cbVariableText_clicked(bool checked)
{
    // Without a shape there is nothing to edit, and newVariable keeps its value.
    if (updating || !shape)
        return;
    newVariable = checked;
    shape->SetVariable(checked);
    SendLaserEvent(LE_Redraw);
}

void QrCodeWidget::on_sbVariableOffset_valueChanged(int value)
{
    // setValue in SetShape emits valueChanged too; the flag keeps that from being written back to
    // the shape.
    if (updating || !shape)
        return;
    newOffset = value;
    shape->SetVariableOffset(value);
    SendLaserEvent(LE_Redraw);
}

void QrCodeWidget::on_cbErrorCorrect_currentIndexChanged(int index)
{
    if (updating || !shape)
        return;
    shape->SetErrorCorrection(index);
    // Takes the level the shape holds after the call, not the index, so that newLevel and
    // loadedLevel are both values read from a shape.
    newLevel = shape->errorCorrection;
    SendLaserEvent(LE_Redraw);
}
