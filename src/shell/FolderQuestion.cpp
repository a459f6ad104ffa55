#include "FolderQuestion.h"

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
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, field, title] {
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, title, field->text());
        if (!chosen.isEmpty())
            field->setText(QDir::toNativeSeparators(chosen));
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(browse);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addWidget(buttons);
    field->setFocus();
    return dialog.exec() == QDialog::Accepted ? field->text() : QString();
}
