#include "OptionsDialog.h"

#include "InstallFolder.h"

#include <QCheckBox>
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

// The check boxes, in the order shown. A new option is one more row here
// and one more member of Options.
struct BoxRow
{
    const char *caption;
    const char *accessibleName;
    bool Options::*member;
};
constexpr BoxRow kBoxes[] = {
    {"&Confirm delete", "Confirm delete", &Options::confirmDelete},
    {"Save &playlist at exit", "Save playlist at exit", &Options::savePlaylist},
    {"Save &settings at exit", "Save settings at exit", &Options::saveSettings},
    {"Scroll &title", "Scroll title", &Options::scrollTitle},
    {"Prefer I&D3v2 tags", "Prefer ID3v2 tags", &Options::preferId3v2},
};

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

bool sameFolder(const QString &a, const QString &b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

} // namespace

OptionsDialog::OptionsDialog(const Options &start, QWidget *parent, FolderPicker pickFolder)
    : QDialog(parent), m_startFolder(start.installFolder), m_pickFolder(std::move(pickFolder))
{
    setWindowTitle(QStringLiteral("Options"));
    setAccessibleName(QStringLiteral("Options"));
    if (!m_pickFolder) {
        m_pickFolder = [this](const QString &from) {
            return QFileDialog::getExistingDirectory(this, QStringLiteral("Install folder"), from);
        };
    }

    auto *boxes = new QVBoxLayout;
    for (const BoxRow &row : kBoxes) {
        auto *box = new QCheckBox(QString::fromUtf8(row.caption), this);
        box->setAccessibleName(QString::fromUtf8(row.accessibleName));
        box->setChecked(start.*row.member);
        boxes->addWidget(box);
        m_boxes.append({row.member, box});
        connect(box, &QCheckBox::toggled, this, &OptionsDialog::updateState);
    }

    // Each field's label carries its accelerator and names the field for screen readers.
    auto *form = new QFormLayout;
    m_playerName = new QLineEdit(start.playerName, this);
    m_playerName->setAccessibleName(QStringLiteral("Player title"));
    auto *nameLabel = new QLabel(QStringLiteral("Player t&itle:"), this);
    nameLabel->setBuddy(m_playerName);
    form->addRow(nameLabel, m_playerName);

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
    updateState();
}

Options OptionsDialog::options() const
{
    Options o;
    for (const Box &b : m_boxes)
        o.*b.member = b.box->isChecked();
    o.playerName = oneLine(m_playerName->text());
    o.installFolder = expandHome(QDir::fromNativeSeparators(m_folder->text()));
    return o;
}

QCheckBox *OptionsDialog::checkBox(bool Options::*member) const
{
    for (const Box &b : m_boxes)
        if (b.member == member)
            return b.box;
    return nullptr;
}

QPushButton *OptionsDialog::okButton() const { return m_buttons->button(QDialogButtonBox::Ok); }

QString OptionsDialog::hint() const { return m_hint->text(); }

void OptionsDialog::updateState()
{
    const Options o = options();
    // The folder the player already uses is fine even when it is gone: it is
    // only kept, and the user may be here to fix just that.
    const bool kept = sameFolder(o.installFolder, m_startFolder);
    const FolderAnswer answer = kept ? FolderAnswer::Usable : judgeFolder(o.installFolder);
    okButton()->setEnabled(answer != FolderAnswer::Unusable);
    QString hint;
    if (answer == FolderAnswer::Unusable) {
        hint = QStringLiteral("The install folder must be the full path of a folder.");
    } else if (answer == FolderAnswer::Missing) {
        hint = QStringLiteral("The folder \u201c%1\u201d does not exist yet; OK creates it.")
                   .arg(QDir::toNativeSeparators(o.installFolder));
    } else if (o.savePlaylist && !o.saveSettings) {
        hint = QStringLiteral("The playlist is saved at exit, but it is loaded again at the next start only "
                              "when the settings are saved too.");
    }
    m_hint->setText(hint);
}

void OptionsDialog::acceptWithFolder()
{
    const QString folder = options().installFolder;
    if (!sameFolder(folder, m_startFolder) && judgeFolder(folder) == FolderAnswer::Missing) {
        if (const QString failed = createFolder(folder); !failed.isEmpty()) {
            m_hint->setText(QStringLiteral("Could not create \u201c%1\u201d: %2.")
                                .arg(QDir::toNativeSeparators(folder), failed));
            return;
        }
    }
    accept();
}
