#pragma once

// The Options dialog: a control for each kept value that has one in
// keptSettings() (the option flags and the player title), and the
// installation folder. It edits a copy of the values; the window applies
// them when the dialog is accepted. Made for one use, UI thread only.

#include "KeptSettings.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct Options
{
    // A value for each row with a control; texts on one line: line breaks are taken out.
    KeptValues values = optionStartValues();
    QString installFolder; // as typed or browsed, a leading "~" taken as the home folder

    bool operator==(const Options &) const = default;
};

class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    // Picks a folder for the Browse button, starting at `start`; empty when
    // cancelled. Without one, the standard folder dialog is used.
    using FolderPicker = std::function<QString(const QString &start)>;

    explicit OptionsDialog(const Options &start, QWidget *parent = nullptr, FolderPicker pickFolder = {});

    // What the dialog holds now.
    Options options() const;

    // The control that edits the value `name`; null for a value without one.
    QCheckBox *checkBox(Kept name) const;
    QLineEdit *lineEdit(Kept name) const;
    QComboBox *comboBox(Kept name) const;
    QLineEdit *installFolder() const { return m_folder; }
    QPushButton *browseButton() const { return m_browse; }
    QPushButton *okButton() const;
    // Says why OK is not offered, or what a choice will do; empty otherwise.
    QString hint() const;

private:
    void updateState();
    // OK: a missing install folder is made first; when it cannot be, the
    // dialog stays open and says why.
    void acceptWithFolder();

    struct Control
    {
        Kept name;
        QCheckBox *box = nullptr;
        QLineEdit *line = nullptr;
        QComboBox *choice = nullptr;
    };
    QList<Control> m_controls;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_browse = nullptr;
    QLabel *m_hint = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QString m_startFolder;
    FolderPicker m_pickFolder;
    FolderPicker m_pickSkinFolder;
};
