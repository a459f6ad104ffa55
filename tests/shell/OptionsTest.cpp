/*
 * Tests the Options dialog and how the main window takes its answers. Most tests open it from the
 * window's Options menu with realOptionsDialog set, and a ModalDriver clicks inside the dialog's
 * own modal loop. One test leaves that flag unset, so the fixture's optionsChoice is taken as the
 * answer and optionsShown records what the window offered. Others build an OptionsDialog directly
 * to check its hints, folder handling and keyboard use. kBoxCases pairs each check box's Kept key
 * with the window value it sets, and both the parameterised suite and the Cancel test use it.
 */
#include "ModalDriver.h"
#include "WindowFixture.h"

#include "InstallFolder.h"
#include "OptionsDialog.h"
#include "Player.h"
#include "Registry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

namespace {

// Adds nothing to Window; it only gives these tests their own suite name.
class OptionsWindow : public Window
{ };

// Each check box, the value it edits and how the window shows that value.
struct BoxCase
{
    // Used as the parameter's name in test names and in failure messages.
    const char *name;
    Kept value;
    // Some of these read getters and some read public members (bSavePlaylist, bSaveSettings), so a
    // lambda hides the difference.
    std::function<bool(frmMain &)> windowValue;
    // Makes gtest print a case by its name rather than as raw bytes.
    friend void PrintTo(const BoxCase &c, std::ostream *os) { *os << c.name; }
};

const BoxCase kBoxCases[] = {
    {"ConfirmDelete", Kept::ConfirmDelete, [](frmMain &w) { return w.bConfirmDelete(); }},
    {"SavePlaylist", Kept::SavePlaylist, [](frmMain &w) { return w.bSavePlaylist; }},
    {"SaveSettings", Kept::SaveSettings, [](frmMain &w) { return w.bSaveSettings; }},
    {"ScrollTitle", Kept::ScrollTitle, [](frmMain &w) { return w.bScrollTitle(); }},
    {"PreferId3v2", Kept::PreferId3v2, [](frmMain &w) { return w.preferId3v2(); }},
};

// Runs the same test once for each entry of kBoxCases.
class OptionsBox : public Window, public testing::WithParamInterface<BoxCase>
{ };

// Through the window's own dialog: ticking one box and pressing OK sets that
// value and no other; the same box again clears it.
TEST_P(OptionsBox, EachBoxSetsItsMemberAndOnlyIt)
{
    realOptionsDialog = true;
    auto w = makeWindow(install);
    w->Form_Load();
    const Kept value = GetParam().value;
    // Every value starts false, so the first click ticks the box and the second clears it.
    for (const bool expected : {true, false}) {
        // value is copied in because the callback runs later, inside the dialog's loop.
        ModalDriver<OptionsDialog> answer([value](OptionsDialog *d) {
            d->checkBox(value)->click();
            d->okButton()->click();
        });
        w->controls().mnuOptions->trigger();
        // After each OK, only the clicked box may be true. After the second pass, every value must
        // be false again.
        for (const BoxCase &other : kBoxCases)
            EXPECT_EQ(other.windowValue(*w), other.value == GetParam().value && expected) << other.name;
    }
}

// Names each instance by BoxCase::name, for example
// Boxes/OptionsBox.EachBoxSetsItsMemberAndOnlyIt/ConfirmDelete.
INSTANTIATE_TEST_SUITE_P(Boxes, OptionsBox, testing::ValuesIn(kBoxCases),
                         [](const testing::TestParamInfo<BoxCase> &info) { return std::string(info.param.name); });

TEST_F(OptionsWindow, OptionsCancelKeepsEverythingAndOkTakesTheTitleOnOneLine)
{
    realOptionsDialog = true;
    auto w = makeWindow(install);
    w->Form_Load();
    {
        ModalDriver<OptionsDialog> answer([this](OptionsDialog *d) {
            for (const BoxCase &c : kBoxCases)
                d->checkBox(c.value)->click();
            d->lineEdit(Kept::PlayerTitle)->setText(QStringLiteral("Changed"));
            d->installFolder()->setText(dir.path());
            // Rejecting is what Cancel does, so every change made above must be dropped.
            d->reject();
        });
        w->controls().mnuOptions->trigger();
    }
    for (const BoxCase &c : kBoxCases)
        EXPECT_FALSE(c.windowValue(*w)) << c.name;
    EXPECT_EQ(w->sPlayerName, QString());
    // The folder the fixture installed into is kept, with the '/' the player appends.
    EXPECT_EQ(w->installPath(), install + u'/');

    {
        ModalDriver<OptionsDialog> answer([](OptionsDialog *d) {
            d->lineEdit(Kept::PlayerTitle)->setText(QStringLiteral("Kitchen\nradio"));
            d->okButton()->click();
        });
        w->controls().mnuOptions->trigger();
    }
    EXPECT_EQ(w->sPlayerName, QStringLiteral("Kitchen radio")); // "skin.ini" keeps ten lines
}

TEST_F(OptionsWindow, OptionsShowTheCurrentValuesAndANewFolderIsStoredInTheRegistry)
{
    auto w = makeWindow(install);
    w->Form_Load();
    w->setBConfirmDelete(true);
    w->sPlayerName = QStringLiteral("Den");
    // optionsChoice is taken as the dialog's answer. Only SavePlaylist is true, so ConfirmDelete,
    // shown as true, must come back false.
    Options chosen;
    chosen.values[Kept::SavePlaylist] = true;
    chosen.values[Kept::PlayerTitle] = QStringLiteral("Den");
    chosen.installFolder = dir.filePath("other");
    ASSERT_TRUE(QDir().mkpath(chosen.installFolder));
    optionsChoice = chosen;
    w->controls().mnuOptions->trigger();
    EXPECT_EQ(optionsShown.values.get<bool>(Kept::ConfirmDelete), true);
    EXPECT_EQ(optionsShown.values.get<QString>(Kept::PlayerTitle), QStringLiteral("Den"));
    EXPECT_EQ(optionsShown.installFolder, install); // as typed: without the separator the player adds
    EXPECT_FALSE(w->bConfirmDelete());
    EXPECT_TRUE(w->bSavePlaylist);
    // The chosen folder becomes both the install and the skin path with '/' appended, and is
    // written to the registry value "Path" without it.
    EXPECT_EQ(w->installPath(), chosen.installFolder + u'/');
    EXPECT_EQ(w->skinPath(), chosen.installFolder + u'/');
    EXPECT_EQ(RegistryQuery(QStringLiteral("Path"), std::nullopt, {}), chosen.installFolder);

    // A folder that does not exist changes nothing and says so.
    chosen.installFolder = dir.filePath("nowhere");
    optionsChoice = chosen;
    // A folder that does not exist leaves the path at "other/", gives exactly one notice naming
    // the folder, and leaves the registry unchanged.
    w->controls().mnuOptions->trigger();
    EXPECT_EQ(w->installPath(), dir.filePath("other/"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("nowhere")));
    EXPECT_EQ(RegistryQuery(QStringLiteral("Path"), std::nullopt, {}), dir.filePath("other"));
}

TEST_F(OptionsWindow, OptionsDialogMakesAMissingFolderRefusesARelativeOneAndExplainsWhy)
{
    Options start;
    start.installFolder = install;
    // The third argument is what Browse calls; here it always returns dir/picked.
    OptionsDialog d(start, nullptr, [this](const QString &) { return dir.filePath("picked"); });
    d.show();
    EXPECT_TRUE(d.okButton()->isEnabled());
    // A relative path disables OK and fills the hint.
    d.installFolder()->setText(QStringLiteral("relative/folder"));
    EXPECT_FALSE(d.okButton()->isEnabled());
    EXPECT_FALSE(d.hint().isEmpty());
    // The picked folder must exist before Browse for OK to be enabled again.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("picked")));
    // Focus is put on Browse first, so the check below shows that the dialog moved it to OK.
    d.browseButton()->setFocus();
    d.browseButton()->click();
    EXPECT_EQ(d.options().installFolder, dir.filePath("picked"));
    EXPECT_TRUE(d.okButton()->isEnabled());
    EXPECT_EQ(d.focusWidget(), d.okButton()) << "after Browse, Enter takes the choice";

    // Save playlist without Save settings: the list would not come back; the dialog says so.
    d.checkBox(Kept::SavePlaylist)->setChecked(true);
    EXPECT_TRUE(d.hint().contains(QStringLiteral("next start")));
    d.checkBox(Kept::SaveSettings)->setChecked(true);
    EXPECT_TRUE(d.hint().isEmpty());

    // A folder below a file cannot be made: the dialog stays and says why.
    {
        QFile f(dir.filePath("a file"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A path below a regular file: the hint first says OK creates it, then OK fails, so the dialog
    // stays open and the hint changes to "Could not create".
    d.installFolder()->setText(dir.filePath("a file/music"));
    EXPECT_TRUE(d.hint().contains(QStringLiteral("creates"))) << d.hint().toStdString();
    d.okButton()->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.hint().contains(QStringLiteral("Could not create"))) << d.hint().toStdString();

    // A missing folder is made by OK.
    d.installFolder()->setText(dir.filePath("new/music"));
    EXPECT_TRUE(d.okButton()->isEnabled());
    // Both missing levels, new and new/music, are created and the dialog is accepted.
    d.okButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(dir.filePath("new/music")).isDir());
}

TEST(InstallFolderAnswer, ALeadingTildeIsTheHomeFolder)
{
    const QString home = QDir::homePath();
    // Only a bare "~" or a leading "~/" is expanded. "~user", a tilde inside a path and the empty
    // string come back as typed.
    const std::pair<QString, QString> rows[] = {
        {"~", home},
        {"~/Music/Velmora", home + "/Music/Velmora"},
        {"~user/Music", "~user/Music"},
        {"/srv/~/x", "/srv/~/x"},
        {"", ""},
    };
    for (const auto &[typed, meant] : rows)
        EXPECT_EQ(expandHome(typed), meant) << typed.toStdString();
}

// Walks every child widget of a dialog built directly. No two accelerators may share a letter,
// compared in lower case. A label with one needs a buddy, so that its key moves focus to a field.
// Every check box, line edit and push button must take Tab focus.
TEST_F(OptionsWindow, OptionsDialogIsUsableByKeyboardAndScreenReader)
{
    Options start;
    start.installFolder = install;
    OptionsDialog d(start);
    QSet<QChar> accelerators;
    // Captures the first word character after '&', which is the accelerator letter.
    const QRegularExpression accelerator(QStringLiteral("&(\\w)"));
    int focusable = 0;
    for (QWidget *child : d.findChildren<QWidget *>()) {
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(child))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(child))
            text = l->text();
        const auto match = accelerator.match(text);
        if (match.hasMatch()) {
            const QChar key = match.captured(1).at(0).toLower();
            EXPECT_FALSE(accelerators.contains(key)) << "accelerator used twice: " << text.toStdString();
            accelerators.insert(key);
            if (auto *l = qobject_cast<QLabel *>(child)) {
                EXPECT_NE(l->buddy(), nullptr) << text.toStdString();
            }
        }
        if (qobject_cast<QCheckBox *>(child) || qobject_cast<QLineEdit *>(child)
            || qobject_cast<QPushButton *>(child)) {
            EXPECT_TRUE(child->focusPolicy() & Qt::TabFocus) << child->metaObject()->className();
            // Fails only for a line edit with an empty accessible name; buttons and check boxes
            // always pass this check.
            EXPECT_FALSE(child->accessibleName().isEmpty() && qobject_cast<QLineEdit *>(child));
            ++focusable;
        }
    }
    EXPECT_GE(accelerators.size(), 7); // four boxes, two fields, Browse
    EXPECT_GE(focusable, 9); // and OK, Cancel
}

} // namespace
