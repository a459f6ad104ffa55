#pragma once

// The Open and Save file dialogs: what is asked of them, and the one place
// that sets a dialog up for it, whether it runs in the player or in the
// picker process (see PickerProcess.h).

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

struct FileRequest
{
    enum class Mode { Open, Save, Folder }; // Folder: an existing folder, no filters
    Mode mode = Mode::Open;
    QString title;
    QString folder; // where the dialog starts; empty for the current folder
    QStringList filters; // "MP3 Audio (*.mp3)", ...; the first is selected
    QString defaultSuffix; // added to a typed name that has none; may be empty

    bool operator==(const FileRequest &) const = default;
};

// The suffix a filter's first pattern gives: "m3u8" for
// "M3U8 playlist (*.m3u8)"; empty for "*.*" or no pattern.
QString filterSuffix(const QString &filter);

// Gives `dialog` the request's mode, title, folder, filters and suffix. An
// Open dialog wants an existing file and matches its filters in any letter
// case ("*.mp3" also finds Song.MP3). In a Save dialog the suffix follows the
// chosen filter: its first pattern's ("*.m3u8" gives "m3u8").
void setUpFileDialog(QFileDialog &dialog, const FileRequest &request);

// Runs a set-up dialog to its end: the chosen path, with a name the dialog
// could only show lossily mended back to its bytes (resolveDialogPaths), or
// empty on Cancel.
QString runFileDialog(QFileDialog &dialog);

// Shows the dialog in this process, modal over `parent`; see runFileDialog.
QString chooseFileHere(const FileRequest &request, QWidget *parent);
