#pragma once

#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QrCodeShape;

// "QR Code Properties": edits one QR code shape in place while it is open (free text, a
// Wi-Fi network or a contact card) and puts the shape back as loaded when it closes; the
// caller applies the new values with undo.
class QrCodeWidget : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxPayload = 2000; // bytes of UTF-8

    explicit QrCodeWidget(QWidget *parent = nullptr);

    void SetShape(QrCodeShape *shape);
    bool HasChanges() const;
    void done(int result) override;

    // "WIFI:" and "MECARD:" payloads; values are written unescaped.
    static QByteArray WifiPayload(const QByteArray &ssid, const QByteArray &password, int type,
                                  bool hidden);
    static QByteArray MeCardPayload(const QByteArray &first, const QByteArray &last,
                                    const QByteArray &address, const QByteArray &phone,
                                    const QByteArray &email, const QByteArray &note,
                                    const QByteArray &url);
    // The first bytes of text's UTF-8 form, at most MaxPayload, never splitting a character.
    static QByteArray CutPayload(const QByteArray &utf8);

    QByteArray newPayload;
    bool newVariable = false;
    int newOffset = 0;
    int newLevel = 1;

    // The form.
    QTabWidget *twTabs = nullptr;
    QPlainTextEdit *teContent = nullptr;
    QLabel *lCharactersRemaining = nullptr;
    QCheckBox *cbVariableText = nullptr;
    QSpinBox *sbVariableOffset = nullptr;
    QComboBox *cbErrorCorrect = nullptr;
    QLineEdit *leSSID = nullptr, *lePassword = nullptr;
    QComboBox *cbAuthType = nullptr;
    QCheckBox *cbHidden = nullptr;
    QLineEdit *leFirstName = nullptr, *leLastName = nullptr, *leAddress = nullptr,
              *lePhone = nullptr, *leEmail = nullptr, *leNote = nullptr, *leURL = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_teContent_textChanged();
    void on_cbVariableText_clicked(bool checked);
    void on_sbVariableOffset_valueChanged(int value);
    void on_leSSID_editingFinished() { BuildWifi(); }
    void on_lePassword_editingFinished() { BuildWifi(); }
    void on_cbHidden_stateChanged(int) { BuildWifi(); }
    void on_cbAuthType_currentIndexChanged(int) { BuildWifi(); }
    void on_twTabs_tabBarClicked(int index);
    void on_leFirstName_editingFinished() { BuildMeCard(); }
    void on_leLastName_editingFinished() { BuildMeCard(); }
    void on_leAddress_editingFinished() { BuildMeCard(); }
    void on_lePhone_editingFinished() { BuildMeCard(); }
    void on_leEmail_editingFinished() { BuildMeCard(); }
    void on_leNote_editingFinished() { BuildMeCard(); }
    void on_leURL_editingFinished() { BuildMeCard(); }
    void on_cbErrorCorrect_currentIndexChanged(int index);

public:
    bool ParseWifi();
    bool ParseMeCard();
    void BuildWifi();
    void BuildMeCard();
    void UpdateLengthLabel(int remaining);

private:
    void SetupForm();
    void Retranslate();
    void ApplyPayload(const QByteArray &payload);
    QList<QLineEdit *> ContactFields() const;

    QrCodeShape *shape = nullptr;
    QByteArray loadedPayload;
    bool loadedVariable = false;
    int loadedOffset = 0;
    int loadedLevel = 1;
    bool updating = false;
};
