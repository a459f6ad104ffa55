#include "FileChooser.h"

#include "NativeName.h"

#include <QFileDialog>

void setUpFileDialog(QFileDialog &dialog, const FileRequest &request)
{
    dialog.setWindowTitle(request.title);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (request.mode == FileRequest::Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
}

QString runFileDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return resolveDialogPaths({dialog.selectedFiles().first()}).first();
}

QString chooseFileHere(const FileRequest &request, QWidget *parent)
{
    QFileDialog dialog(parent);
    setUpFileDialog(dialog, request);
    return runFileDialog(dialog);
}
