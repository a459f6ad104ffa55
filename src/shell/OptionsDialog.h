#pragma once

// The Options dialog: the four option flags, the player title and the
// installation folder. It edits a copy of the values; the window applies
// them when the dialog is accepted. Made for one use, UI thread only.

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct Options
{
    bool confirmDelete = false;
    bool savePlaylist = false;
    bool saveSettings = false;
    bool scrollTitle = false;
    bool preferId3v2 = false; // row texts from ID3v2/APE tags first
    QString playerName;    // one line: line breaks are taken out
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

    // The check box that edits `member`; null for a member without one.
    QCheckBox *checkBox(bool Options::*member) const;
    QLineEdit *playerName() const { return m_playerName; }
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

    struct Box
    {
        bool Options::*member;
        QCheckBox *box;
    };
    QList<Box> m_boxes;
    QLineEdit *m_playerName = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_browse = nullptr;
    QLabel *m_hint = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QString m_startFolder;
    FolderPicker m_pickFolder;
};
