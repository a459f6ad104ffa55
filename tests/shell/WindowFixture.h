#pragma once

// A window on a scripted engine whose dialogs are answered by the test, with
// the registry store in a temporary folder.

#include "../player/FakeEngine.h"

#include "MediaPlayer.h"
#include "NullAudioOutput.h"
#include "PlaylistModel.h"
#include "frmMain.h"
#include "ReadFile.h"
#include "TestApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Every file these tests open is open when setFileName returns, however loaded the machine.
[[maybe_unused]] const bool kOpensOnReturn = (MediaPlayer::setDefaultOpenWait(std::chrono::seconds(30)), true);

class Window : public testing::Test
{
protected:
    static void SetUpTestSuite() { needApplication<QApplication>(); }

    void SetUp() override
    {
        // A scratch home: the player's own data folder and its state file land here.
        for (const char *name : kHomeVariables)
            savedEnvironment.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        home = dir.filePath("home");
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
        reg::setStoreFilePath(dir.filePath("config/registry.reg"));
        install = dir.filePath("install");
        QDir().mkpath(install);
    }
    void TearDown() override
    {
        reg::setStoreFilePath({});
        for (std::size_t i = 0; i < savedEnvironment.size(); ++i) {
            if (savedEnvironment[i])
                qputenv(kHomeVariables[i], *savedEnvironment[i]);
            else
                qunsetenv(kHomeVariables[i]);
        }
    }

    // A window on a scripted engine whose dialogs are answered by the test.
    std::unique_ptr<frmMain> makeWindow(const QString &answer, std::unique_ptr<IMediaEngine> engine = nullptr)
    {
        if (!engine) {
            auto fake = std::make_unique<FakeEngine>();
            this->engine = fake.get();
            engine = std::move(fake);
        }
        frmMain::Dialogs d;
        if (!realQuestion) {
            d.inputBox = [this, answer](const QString &prompt, const QString &title) {
                asked << prompt + u'|' + title;
                return answer;
            };
        }
        d.error = [this](const QString &text, const QString &caption) {
            errors << caption + u'|' + text;
            if (whileErrorShows)
                whileErrorShows(); // the time a modal box stays open
        };
        d.openFileName = [this] { return nextOpen; };
        d.saveFileName = [this] { return nextSave; };
        d.inform = [this](const QString &text) { informed << text; };
        d.notice = [this](const QString &text) { notices << text; };
        d.chooseFolder = [this](const QString &, const QString &start) {
            foldersAsked << start;
            return nextFolder;
        };
        if (!realOptionsDialog) {
            d.options = [this](Options &o) {
                optionsShown = o;
                if (!optionsChoice)
                    return false;
                o = *optionsChoice;
                return true;
            };
        }
        d.question = [this](const QString &text, const QString &title) {
            questions << title + u'|' + text;
            return answerYes;
        };
        d.chooseFont = [this](frmMain::CommonDialogState &state) {
            ++fontDialogs;
            fontPrimed = state;
            if (!fontChoice)
                return false;
            state.fontName = fontChoice->fontName;
            state.fontSize = fontChoice->fontSize;
            state.fontBold = fontChoice->fontBold;
            state.fontItalic = fontChoice->fontItalic;
            return true;
        };
        d.chooseColor = [this](frmMain::CommonDialogState &state) {
            colorPrimed = state.color;
            if (!colorChoice)
                return false;
            state.color = *colorChoice;
            return true;
        };
        return std::make_unique<frmMain>(std::move(engine), d);
    }

    // A started window on the real engine with a silent real-time output, holding `files`.
    std::unique_ptr<frmMain> realEngineWindow(const QStringList &files)
    {
        auto w =
            makeWindow(install, std::make_unique<MediaPlayer>(std::make_unique<velmora::playback::NullAudioOutput>()));
        w->Form_Load();
        for (const QString &path : files)
            w->playlist().addFile(path);
        return w;
    }

    static constexpr const char *kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    std::vector<std::optional<QByteArray>> savedEnvironment;
    QTemporaryDir dir;
    QString home;
    QString install;
    FakeEngine *engine = nullptr;
    QStringList asked, errors, informed, questions, notices;
    std::function<void()> whileErrorShows; // run inside the error box, before it returns
    Options optionsShown;
    std::optional<Options> optionsChoice; // empty: the user cancels
    bool realOptionsDialog = false; // the window shows its own Options dialog
    bool realQuestion = false; // and its own installation-folder question
    QString nextOpen, nextSave;
    QStringList foldersAsked; // where each folder dialog started
    QString nextFolder; // the folder dialogs' answer; empty: cancelled
    bool answerYes = true;
    int fontDialogs = 0;
    frmMain::CommonDialogState fontPrimed;
    std::optional<frmMain::CommonDialogState> fontChoice; // empty: the user cancels
    qint32 colorPrimed = 0;
    std::optional<qint32> colorChoice;
};

} // namespace
