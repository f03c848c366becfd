#pragma once

#include <QDialog>

class QDialogButtonBox;
class QTabWidget;
class QTextBrowser;
class QWidget;

class Ui_HelpDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QTabWidget *tabWidget = nullptr;
    QWidget *tb_Hotkeys = nullptr, *tb_Notes = nullptr, *tb_About = nullptr;
    QTextBrowser *textBrowser_1 = nullptr, *textBrowser_2 = nullptr, *textBrowser_3 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

// Hot keys, usage notes and the about text, one tab each.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpDialog(QWidget *parent = nullptr);

    void ShowSecondTab();
    void ShowAboutTab();
    Ui_HelpDialog &Form() { return ui; }
    // The about tab's rich text for a version and a build-time text.
    static QString AboutText(const QString &displayName, const QString &version, const QString &built);

private:
    Ui_HelpDialog ui;
};
