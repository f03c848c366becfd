// The QR code dialog: the Wi-Fi and contact payloads it writes and reads back, the byte
// limit, and the shape put back as loaded when it closes.
#include "core/shapes/QrCodeShape.h"
#include "ui/design/QrCodeWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Checks how the QR code dialog turns form fields into payload text and back, and what it does to
// the shape meanwhile. Edits go straight into the shape while the dialog is open. Closing restores
// the shape's loaded values, and the dialog keeps the new ones for its caller. The shape is
// declared before the dialog in each test, so it outlives it.
void Type(QLineEdit *edit, const QString &text)
{
    // setText does not send editingFinished, the signal a user's finished edit would give, so it
    // is emitted by hand.
    edit->setText(text);
    emit edit->editingFinished();
}

} // namespace

TEST(QrCodeWidget, WifiAndContactPayloads)
{
    // Types 0, 1 and 2 stand for WPA, WEP and no password. The password field is left out when it
    // is empty or the type is nopass, and H appears only for a hidden network.
    struct Wifi
    {
        const char *ssid, *password;
        int type;
        bool hidden;
        const char *payload;
    } wifi[] = {
        {"Home", "secret", 0, false, "WIFI:S:Home;P:secret;T:WPA;;"},
        {"Home", "secret", 2, false, "WIFI:S:Home;T:nopass;;"},
        {"Lab", "k3y", 1, true, "WIFI:S:Lab;P:k3y;T:WEP;H:true;;"},
        {"a;b", "", 0, false, "WIFI:S:a;b;T:WPA;;"},
    };
    for (const Wifi &w : wifi)
        EXPECT_EQ(QrCodeWidget::WifiPayload(w.ssid, w.password, w.type, w.hidden), QByteArray(w.payload));
    // The name is written last name first, so the comma stays in front of "Ann" when there is no
    // last name. Other empty fields are dropped.
    EXPECT_EQ(QrCodeWidget::MeCardPayload("Ann", "", "", "", "", "", ""), QByteArray("MECARD:N:,Ann;;"));
    EXPECT_EQ(QrCodeWidget::MeCardPayload("Ann", "Lee", "1 High St", "0123", "a@b.c", "Acme", "x.org"),
              QByteArray("MECARD:N:Lee,Ann;ADR:1 High St;TEL:0123;EMAIL:a@b.c;NOTE:Acme;URL:x.org;;"));

    // Typed in the form: the shape takes each edit at once.
    QrCodeShape code;
    QrCodeWidget dialog;
    dialog.SetShape(&code);
    dialog.cbAuthType->setCurrentIndex(1);
    Type(dialog.leSSID, QStringLiteral("Lab"));
    Type(dialog.lePassword, QStringLiteral("k3y"));
    dialog.cbHidden->setChecked(true);
    EXPECT_EQ(code.payload, QByteArray("WIFI:S:Lab;P:k3y;T:WEP;H:true;;"));
    // An edit in the contact form replaces the Wi-Fi payload as a whole, although the tab was not
    // switched.
    Type(dialog.leFirstName, QStringLiteral("Ann"));
    EXPECT_EQ(dialog.newPayload, QByteArray("MECARD:N:,Ann;;"));
    EXPECT_TRUE(dialog.HasChanges());
}

TEST(QrCodeWidget, LoadingPicksTheTabAndParses)
{
    QrCodeShape code;
    // The fields stand in another order than the dialog writes them, so parsing has to go by key
    // and not by position.
    code.payload = "WIFI:T:WEP;S:Cafe;P:pw;;";
    {
        QrCodeWidget dialog;
        dialog.SetShape(&code);
        EXPECT_EQ(dialog.twTabs->currentIndex(), 1);
        EXPECT_EQ(dialog.cbAuthType->currentIndex(), 1);
        EXPECT_EQ(dialog.leSSID->text(), QStringLiteral("Cafe"));
        EXPECT_EQ(dialog.lePassword->text(), QStringLiteral("pw"));
        // Filling the form from the shape must not count as an edit.
        EXPECT_FALSE(dialog.HasChanges());
    }
    code.payload = "MECARD:N:,Ann;NOTE:a;b;;";
    {
        QrCodeWidget dialog;
        dialog.SetShape(&code);
        EXPECT_EQ(dialog.twTabs->currentIndex(), 2);
        EXPECT_EQ(dialog.leFirstName->text(), QStringLiteral("Ann"));
        EXPECT_TRUE(dialog.leLastName->text().isEmpty());
        EXPECT_EQ(dialog.leNote->text(), QStringLiteral("a")); // cut at the ";"
    }
    code.payload = "plain text";
    QrCodeWidget dialog;
    dialog.SetShape(&code);
    EXPECT_EQ(dialog.twTabs->currentIndex(), 0);
    // Set without editingFinished, so the text stays in the field and does not reach the payload.
    // Clicking the tab fills the form again from the payload, which holds no Wi-Fi data, and so
    // empties the field without writing to the shape.
    dialog.leSSID->setText(QStringLiteral("stale"));
    dialog.on_twTabs_tabBarClicked(1);
    EXPECT_TRUE(dialog.leSSID->text().isEmpty());
    EXPECT_EQ(code.payload, QByteArray("plain text"));
}

TEST(QrCodeWidget, ByteLimitAndCloseRestoresTheShape)
{
    QrCodeShape code;
    code.payload = "start";
    code.errorCorrection = 2;
    QrCodeWidget dialog;
    dialog.SetShape(&code);
    dialog.teContent->setPlainText(QString(2001, QLatin1Char('a')));
    // 2000 - 2001 = -1: the label goes below zero and turns dark red, while the payload is cut to
    // 2000 bytes.
    EXPECT_EQ(dialog.lCharactersRemaining->text(), QStringLiteral("-1 / 2000"));
    EXPECT_EQ(dialog.lCharactersRemaining->palette().color(QPalette::WindowText), QColor(140, 0, 0));
    EXPECT_EQ(code.payload.size(), 2000);
    // The last character takes two bytes in UTF-8, 2001 in all. A cut at 2000 would split it, so
    // it is dropped whole and 1999 bytes remain.
    dialog.teContent->setPlainText(QString(1999, QLatin1Char('a')) + QChar(0xE9));
    EXPECT_EQ(dialog.newPayload.size(), 1999);
    dialog.cbVariableText->click();
    dialog.cbErrorCorrect->setCurrentIndex(3);
    EXPECT_TRUE(code.variable);
    EXPECT_EQ(code.errorCorrection, 3);

    // The shape goes back to its loaded text, flag and level, while newPayload and newLevel keep
    // the edits.
    dialog.reject();
    EXPECT_EQ(code.payload, QByteArray("start"));
    EXPECT_FALSE(code.variable);
    EXPECT_EQ(code.errorCorrection, 2);
    EXPECT_TRUE(dialog.HasChanges()); // the caller applies them with undo
    EXPECT_EQ(dialog.newLevel, 3);
}
