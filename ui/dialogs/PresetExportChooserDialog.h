#pragma once

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QListWidget;
class QPushButton;

// Lets the user tick which of a list of preset names to export or import.
class PresetExportChooserDialog : public QDialog
{
    Q_OBJECT
public:
    enum Flavour { Export = 0, Import = 1 };

    PresetExportChooserDialog(const QString &title, const QStringList &names, Flavour flavour,
                              const QStringList &checked, QWidget *parent = nullptr);

    // The ticked names, in list order.
    QStringList CheckedNames() const;
    void SetAllChecked(bool on);
    void InvertChecked();

    QListWidget *lwNames = nullptr;
    QPushButton *pbAccept = nullptr; // enabled while a name is ticked
    QDialogButtonBox *buttonBox = nullptr;
};
