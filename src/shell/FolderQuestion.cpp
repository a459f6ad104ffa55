/*
 * Builds and runs a modal dialog asking for a folder, with a text field, a Browse button and a
 * hint line. The field's text drives both the hint, updated on each change, and the OK handler,
 * which creates a missing folder before accepting. Every widget is a child of the stack dialog,
 * which exec() keeps alive while the lambdas use it.
 */
#include "FolderQuestion.h"

#include "InstallFolder.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString askForFolder(const QString &prompt, const QString &title, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto *label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    auto *field = new QLineEdit(&dialog);
    field->setAccessibleName(prompt);
    label->setBuddy(field);
    auto *browse = new QPushButton(QStringLiteral("&Browse\u2026"), &dialog);
    browse->setAccessibleName(QStringLiteral("Browse for the folder"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // Browsing starts at the folder already typed, with "~" expanded.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, field, title, buttons] {
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, title, expandHome(field->text()));
        if (!chosen.isEmpty()) {
            field->setText(QDir::toNativeSeparators(chosen));
            buttons->button(QDialogButtonBox::Ok)->setFocus(); // Enter now takes the choice
        }
    });
    // What OK will do with a folder that is not there yet, or why it could not.
    auto *hint = new QLabel(&dialog);
    hint->setWordWrap(true);
    hint->setAccessibleName(QStringLiteral("Hint"));
    // Only a Missing answer gives a hint; any other answer clears it.
    QObject::connect(field, &QLineEdit::textChanged, hint, [hint](const QString &text) {
        const QString folder = expandHome(QDir::fromNativeSeparators(text));
        hint->setText(judgeFolder(folder) == FolderAnswer::Missing
                          ? QStringLiteral("The folder \u201c%1\u201d does not exist yet; OK creates it.")
                                .arg(QDir::toNativeSeparators(folder))
                          : QString());
    });
    // OK creates a missing folder first; if that fails the reason replaces the hint and the dialog
    // stays open. Any other answer accepts at once.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, field, hint] {
        const QString folder = expandHome(QDir::fromNativeSeparators(field->text()));
        if (judgeFolder(folder) == FolderAnswer::Missing) {
            if (const QString failed = createFolder(folder); !failed.isEmpty()) {
                hint->setText(QStringLiteral("Could not create \u201c%1\u201d: %2.")
                                  .arg(QDir::toNativeSeparators(folder), failed));
                return;
            }
        }
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(browse);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    field->setFocus();
    // The result is the field's text with "~" expanded; a rejected dialog gives an empty string.
    return dialog.exec() == QDialog::Accepted ? expandHome(field->text()) : QString();
}
