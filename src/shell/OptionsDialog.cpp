/*
 * Builds the Options dialog from the keptSettings() table: a check box for each captioned flag
 * row, then a combo box for each row with choices or a line edit for each text row, then the
 * install-folder row with Browse, a hint and OK/Cancel. Each control made from the table is kept
 * in m_controls with its Kept name, so options() can read them all back into a fresh Options and
 * the lookups can find one by name. updateState reruns on every check box toggle and
 * install-folder edit, judging the folder to enable OK and pick the hint. acceptWithFolder creates
 * a missing folder before the dialog closes.
 */
#include "OptionsDialog.h"

#include "InstallFolder.h"

#include "SkinCatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Compares cleaned paths, so "/music/" and "/music" count as the same folder.
bool sameFolder(const QString &a, const QString &b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

} // namespace

OptionsDialog::OptionsDialog(const Options &start, QWidget *parent, FolderPicker pickFolder)
    : QDialog(parent),
      m_startFolder(start.installFolder),
      m_pickFolder(std::move(pickFolder))
{
    setWindowTitle(QStringLiteral("Options"));
    setAccessibleName(QStringLiteral("Options"));
    // A supplied picker serves both Browse and the skin folder; without one, each gets its own
    // standard dialog with its own title.
    m_pickSkinFolder = m_pickFolder;
    if (!m_pickFolder) {
        m_pickFolder = [this](const QString &from) {
            return QFileDialog::getExistingDirectory(this, QStringLiteral("Install folder"), from);
        };
        m_pickSkinFolder = [this](const QString &from) {
            return QFileDialog::getExistingDirectory(this, QStringLiteral("Skin folder"), from);
        };
    }

    // The check boxes first, in the table's order, then the fields: the
    // order they are made in is the order Tab takes.
    auto *boxes = new QVBoxLayout;
    for (const KeptSetting &row : keptSettings()) {
        if (!row.caption || row.type != KeptType::Flag)
            continue;
        auto *box = new QCheckBox(QString::fromUtf8(row.caption), this);
        box->setAccessibleName(QString::fromUtf8(row.accessibleName));
        // A value missing from the start values shows as unchecked.
        box->setChecked(start.values.get<bool>(row.name).value_or(false));
        boxes->addWidget(box);
        m_controls.append({row.name, box, nullptr});
        connect(box, &QCheckBox::toggled, this, &OptionsDialog::updateState);
    }

    // Each field's label carries its accelerator and names the field for screen readers.
    auto *form = new QFormLayout;
    for (const KeptSetting &row : keptSettings()) {
        if (!row.caption || (row.type != KeptType::Text && !row.choices))
            continue;
        QWidget *field = nullptr;
        if (row.choices) {
            auto *choice = new QComboBox(this);
            for (const char *const *c = row.choices; *c; ++c)
                choice->addItem(QString::fromUtf8(*c));
            // The stored value is offset by row.min: with min 1, a stored 3 selects index 2, and a
            // missing value falls back to row.min, index 0; options() adds min back.
            choice->setCurrentIndex(start.values.get<qint32>(row.name).value_or(row.min) - row.min);
            m_controls.append({row.name, nullptr, nullptr, choice});
            field = choice;
        } else {
            auto *line = new QLineEdit(start.values.get<QString>(row.name).value_or(QString()), this);
            m_controls.append({row.name, nullptr, line});
            field = line;
        }
        field->setAccessibleName(QString::fromUtf8(row.accessibleName));
        auto *label = new QLabel(QString::fromUtf8(row.caption), this);
        label->setBuddy(field);
        form->addRow(label, field);
    }
    // Choosing a skin from a folder asks which folder, starting at the one
    // it would use now (empty: the installation folder).
    if (QComboBox *skin = comboBox(Kept::Skin); skin && lineEdit(Kept::SkinFolder)) {
        lineEdit(Kept::SkinFolder)->setPlaceholderText(QStringLiteral("the install folder"));
        // activated fires only on a user's choice, so m_folder, made further down, exists by the
        // time the lambda reads it.
        connect(skin, &QComboBox::activated, this, [this](int index) {
            if (index != int(SkinSource::Folder))
                return;
            QLineEdit *folder = lineEdit(Kept::SkinFolder);
            // An empty skin folder means the install folder, so browsing starts there.
            const QString chosen = m_pickSkinFolder(folder->text().isEmpty() ? m_folder->text() : folder->text());
            if (!chosen.isEmpty())
                folder->setText(QDir::toNativeSeparators(chosen));
        });
    }

    m_folder = new QLineEdit(QDir::toNativeSeparators(start.installFolder), this);
    m_folder->setAccessibleName(QStringLiteral("Install folder"));
    m_folder->setMinimumWidth(m_folder->fontMetrics().averageCharWidth() * 40); // a whole path in view
    m_browse = new QPushButton(QStringLiteral("&Browse\u2026"), this);
    m_browse->setAccessibleName(QStringLiteral("Browse for the install folder"));
    auto *folderLabel = new QLabel(QStringLiteral("Install &folder:"), this);
    folderLabel->setBuddy(m_folder);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    form->addRow(folderLabel, folderRow);

    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    m_hint->setAccessibleName(QStringLiteral("Hint"));
    // Room for two lines from the start, so the dialog does not jump when a hint comes or goes.
    m_hint->setMinimumHeight(m_hint->fontMetrics().lineSpacing() * 2);
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::acceptWithFolder);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(form);
    layout->addWidget(m_hint);
    layout->addWidget(m_buttons);

    connect(m_folder, &QLineEdit::textChanged, this, &OptionsDialog::updateState);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString chosen = m_pickFolder(m_folder->text());
        if (!chosen.isEmpty()) {
            m_folder->setText(QDir::toNativeSeparators(chosen));
            okButton()->setFocus(); // Enter now takes the choice instead of browsing again
        }
    });
    // Runs last because it needs m_hint and the OK button; it sets the first OK state and hint
    // from the start values.
    updateState();
}

Options OptionsDialog::options() const
{
    Options o;
    // Each entry fills exactly one of box, choice or line, and that one decides the value's type.
    for (const Control &c : m_controls) {
        if (c.box)
            o.values[c.name] = c.box->isChecked();
        else if (c.choice)
            o.values[c.name] = qint32(keptSetting(c.name).min + c.choice->currentIndex());
        else
            o.values[c.name] = oneLine(c.line->text());
    }
    o.installFolder = expandHome(QDir::fromNativeSeparators(m_folder->text()));
    return o;
}

QCheckBox *OptionsDialog::checkBox(Kept name) const
{
    // The first control with the name answers; its other pointers are null, so asking checkBox for
    // a text row gives null.
    for (const Control &c : m_controls)
        if (c.name == name)
            return c.box;
    return nullptr;
}

QLineEdit *OptionsDialog::lineEdit(Kept name) const
{
    for (const Control &c : m_controls)
        if (c.name == name)
            return c.line;
    return nullptr;
}

QComboBox *OptionsDialog::comboBox(Kept name) const
{
    for (const Control &c : m_controls)
        if (c.name == name)
            return c.choice;
    return nullptr;
}

QPushButton *OptionsDialog::okButton() const { return m_buttons->button(QDialogButtonBox::Ok); }

QString OptionsDialog::hint() const { return m_hint->text(); }

void OptionsDialog::updateState()
{
    // Rebuilds the whole Options each time, so the check sees exactly what OK would return.
    const Options o = options();
    // The folder the player already uses is fine even when it is gone: it is
    // only kept, and the user may be here to fix just that.
    const bool kept = sameFolder(o.installFolder, m_startFolder);
    const FolderAnswer answer = kept ? FolderAnswer::Usable : judgeFolder(o.installFolder);
    // A missing folder still allows OK; only an unusable one blocks it.
    okButton()->setEnabled(answer != FolderAnswer::Unusable);
    QString hint;
    // Only one hint shows: an unusable folder first, then a missing one, then the playlist
    // warning.
    if (answer == FolderAnswer::Unusable) {
        hint = QStringLiteral("The install folder must be the full path of a folder.");
    } else if (answer == FolderAnswer::Missing) {
        hint = QStringLiteral("The folder \u201c%1\u201d does not exist yet; OK creates it.")
                   .arg(QDir::toNativeSeparators(o.installFolder));
    } else if (o.values.get<bool>(Kept::SavePlaylist).value_or(false)
               && !o.values.get<bool>(Kept::SaveSettings).value_or(false)) {
        hint = QStringLiteral("The playlist is saved at exit, but it is loaded again at the next start only "
                              "when the settings are saved too.");
    }
    m_hint->setText(hint);
}

void OptionsDialog::acceptWithFolder()
{
    const QString folder = options().installFolder;
    // The folder is judged again at OK, and the starting folder is never created even when it is
    // gone; createFolder's text is empty on success.
    if (!sameFolder(folder, m_startFolder) && judgeFolder(folder) == FolderAnswer::Missing) {
        if (const QString failed = createFolder(folder); !failed.isEmpty()) {
            m_hint->setText(
                QStringLiteral("Could not create \u201c%1\u201d: %2.").arg(QDir::toNativeSeparators(folder), failed));
            return;
        }
    }
    accept();
}
