/*
 * Builds and runs a file dialog from a FileRequest. setUpFileDialog sets the dialog's mode, title,
 * start folder, name filters and default suffix, runFileDialog runs it and passes back the first
 * chosen path, and chooseFileHere does both in turn on a dialog on its own stack. In save mode,
 * each filter the user picks changes the suffix added to a bare name, through filterSuffix.
 */
#include "FileChooser.h"

#include "NativeName.h"

#include <QFileDialog>

// For "M3U8 playlist (*.m3u8)", start is the index of "(*.", from is three past it, and the scan
// stops at ")", giving "m3u8". "All files (*.*)" yields "*", which is returned as empty, and a
// filter without "(*." is empty too.
QString filterSuffix(const QString &filter)
{
    // "M3U8 playlist (*.m3u8)": the text after "(*." up to a space or ")".
    const qsizetype start = filter.indexOf(QLatin1String("(*."));
    if (start < 0)
        return {};
    const qsizetype from = start + 3;
    qsizetype end = from;
    while (end < filter.size() && filter[end] != u' ' && filter[end] != u')')
        ++end;
    const QString suffix = filter.mid(from, end - from);
    return suffix == u"*" ? QString() : suffix;
}

void setUpFileDialog(QFileDialog &dialog, const FileRequest &request)
{
    dialog.setWindowTitle(request.title);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (request.mode == FileRequest::Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Clearing CaseSensitive lets name filters match regardless of case, so a pattern such as
        // "*.mp3" also matches "SONG.MP3".
        dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    } else if (request.mode == FileRequest::Mode::Folder) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // Folder mode returns here, so it never gets name filters or a default suffix.
        return;
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog is both the sender and the context, so the captured reference cannot outlive
        // it.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
            const QString suffix = filterSuffix(filter);
            // A filter without a usable suffix, such as "*.*", leaves the suffix from the previous
            // choice in place.
            if (!suffix.isEmpty())
                dialog.setDefaultSuffix(suffix);
        });
    }
    dialog.setNameFilters(request.filters);
    // This is the suffix until the user picks a filter.
    dialog.setDefaultSuffix(request.defaultSuffix);
}

QString runFileDialog(QFileDialog &dialog)
{
    // Cancel, or an accepted dialog with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Only the first selected file is used, since every mode here picks a single path.
    return resolveDialogPaths({dialog.selectedFiles().first()}).first();
}

QString chooseFileHere(const FileRequest &request, QWidget *parent)
{
    QFileDialog dialog(parent);
    setUpFileDialog(dialog, request);
    return runFileDialog(dialog);
}
