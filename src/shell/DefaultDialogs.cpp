/*
 * Supplies the real dialogs behind frmMain's dialog hooks: message boxes, font, colour and options
 * dialogs, the folder question, and file and folder choosers. Each hook is filled only when it is
 * still empty, so a hook set earlier stays as it is. The lambdas capture the window by reference
 * and use it as the dialogs' parent. The chooser hooks build a FileRequest and call chooseFile;
 * the Open request takes its starting folder and its filters from the window when it is asked.
 */
#include "DefaultDialogs.h"

#include "FolderQuestion.h"
#include "OptionsDialog.h"
#include "PickerProcess.h"
#include "VbColor.h"
#include "VorbisComments.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QTimer>

namespace {

// Message texts use CR LF between lines, as they always did; a Qt message box
// wants plain line feeds.
QString forDisplay(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

} // namespace

// Every list has a fixed set of audio filters, then playlist filters, then All Files. With
// moreFormats, one filter is added after MIDI for all the Vorbis endings: endings "a" and "b" give
// "FLAC, Ogg and Opus (*.a *.b)".
QStringList openFilters(bool moreFormats)
{
    QStringList filters{QStringLiteral("MP3 Audio (*.mp3)"), QStringLiteral("Wave Files (*.wav)"),
                        QStringLiteral("MIDI Files (*.mid)")};
    if (moreFormats) {
        QStringList patterns;
        for (const QString &ending : vorbisEndings())
            patterns << QStringLiteral("*.") + ending;
        filters << QStringLiteral("FLAC, Ogg and Opus (%1)").arg(patterns.join(u' '));
    }
    return filters << QStringLiteral("PlayList (*.mpl)") << QStringLiteral("M3U Playlist (*.m3u *.m3u8)")
                   << QStringLiteral("PLS Playlist (*.pls)") << QStringLiteral("XSPF Playlist (*.xspf)")
                   << QStringLiteral("All Files (*.*)");
}

void fillDefaultDialogs(frmMain::Dialogs &dialogs, frmMain &window)
{
    if (!dialogs.inputBox) {
        dialogs.inputBox = [](const QString &prompt, const QString &title) { return askForFolder(prompt, title); };
    }
    if (!dialogs.error) {
        // The error box has the window as its parent only while the window is visible. Before the
        // window is shown, the box stands alone.
        dialogs.error = [&window](const QString &text, const QString &caption) {
            QMessageBox box(QMessageBox::Critical, caption, forDisplay(text), QMessageBox::Ok,
                            window.isVisible() ? &window : nullptr);
            box.exec();
        };
    }
    if (!dialogs.question) {
        dialogs.question = [&window](const QString &text, const QString &title) {
            QMessageBox box(QMessageBox::Question, title, forDisplay(text), QMessageBox::Yes | QMessageBox::No,
                            &window);
            return box.exec() == QMessageBox::Yes;
        };
    }
    if (!dialogs.inform) {
        dialogs.inform = [&window](const QString &text) {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Velmora Player"), forDisplay(text), QMessageBox::Ok,
                            &window);
            box.exec();
        };
    }
    if (!dialogs.chooseFont) {
        // A font size of zero or less leaves the point size at QFont's default for the family.
        dialogs.chooseFont = [&window](frmMain::CommonDialogState &state) {
            QFont initial(state.fontName);
            if (state.fontSize > 0)
                initial.setPointSizeF(state.fontSize);
            initial.setBold(state.fontBold);
            initial.setItalic(state.fontItalic);
            bool ok = false;
            const QFont chosen = QFontDialog::getFont(&ok, initial, &window, QStringLiteral("Font"));
            // On cancel the hook returns false and leaves state untouched; the fields are written
            // only when a font was chosen.
            if (!ok)
                return false;
            state.fontName = chosen.family();
            state.fontSize = chosen.pointSizeF();
            state.fontBold = chosen.bold();
            state.fontItalic = chosen.italic();
            return true;
        };
    }
    if (!dialogs.chooseColor) {
        dialogs.chooseColor = [&window](frmMain::CommonDialogState &state) {
            const QColor chosen =
                QColorDialog::getColor(vbcolor::toQColor(state.color), &window, QStringLiteral("Color"));
            // QColorDialog gives an invalid colour on cancel, so the stored colour stays as it
            // was.
            if (!chosen.isValid())
                return false;
            state.color = vbcolor::fromQColor(chosen);
            return true;
        };
    }
    if (!dialogs.options) {
        dialogs.options = [&window](Options &options) {
            OptionsDialog dialog(options, &window);
            // The caller's options are replaced only when the dialog was accepted.
            if (dialog.exec() != QDialog::Accepted)
                return false;
            options = dialog.options();
            return true;
        };
    }
    if (!dialogs.notice) {
        dialogs.notice = [&window](const QString &text) {
            // The notice is not modal and deletes itself when closed, so the hook returns at once
            // and does not wait for the user.
            auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Velmora Player"), text,
                                        QMessageBox::Ok, &window);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setModal(false);
            // Shown once the event loop runs, so it comes up beside the window, not before it.
            QTimer::singleShot(0, box, &QWidget::show);
        };
    }
    if (!dialogs.openFileName) {
        dialogs.openFileName = [&window] {
            // Opening starts in the window's current open folder, with the filters for its current
            // format setting, and "mpl" as the default ending.
            return chooseFile({FileRequest::Mode::Open, QStringLiteral("Open"), window.openFolder(),
                               openFilters(window.moreFormats()), QStringLiteral("mpl")},
                              &window);
        };
    }
    if (!dialogs.saveFileName) {
        dialogs.saveFileName = [&window] {
            // Saving starts with an empty folder and offers two formats, with "mpl" as the default
            // ending.
            return chooseFile({FileRequest::Mode::Save,
                               QStringLiteral("Save"),
                               QString(),
                               {QStringLiteral("Playlist (*.mpl)"), QStringLiteral("M3U8 playlist (*.m3u8)")},
                               QStringLiteral("mpl")},
                              &window);
        };
    }
    if (!dialogs.chooseFolder) {
        dialogs.chooseFolder = [&window](const QString &title, const QString &start) {
            // A folder request has no filters and no default ending; the title and the start
            // folder come from the caller.
            return chooseFile({FileRequest::Mode::Folder, title, start, {}, QString()}, &window);
        };
    }
}
