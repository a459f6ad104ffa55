#pragma once

// A window on a scripted engine whose dialogs are answered by the test, with
// the registry store in a temporary folder.

#include "../player/FakeEngine.h"

#include "MediaPlayer.h"
#include "NullAudioOutput.h"
#include "PlaylistModel.h"
#include "frmMain.h"
#include "ReadFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class Window : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "window_tests";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    void SetUp() override
    {
        reg::setStoreFilePath(dir.filePath("config/registry.reg"));
        install = dir.filePath("install");
        QDir().mkpath(install);
    }
    void TearDown() override { reg::setStoreFilePath({}); }

    // A window on a scripted engine whose dialogs are answered by the test.
    std::unique_ptr<frmMain> makeWindow(const QString &answer, std::unique_ptr<IMediaEngine> engine = nullptr)
    {
        if (!engine) {
            auto fake = std::make_unique<FakeEngine>();
            this->engine = fake.get();
            engine = std::move(fake);
        }
        frmMain::Dialogs d;
        d.inputBox = [this, answer](const QString &prompt, const QString &title) {
            asked << prompt + u'|' + title;
            return answer;
        };
        d.error = [this](const QString &text, const QString &caption) { errors << caption + u'|' + text; };
        d.openFileName = [this] { return nextOpen; };
        d.saveFileName = [this] { return nextSave; };
        d.inform = [this](const QString &text) { informed << text; };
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
        auto w = makeWindow(install, std::make_unique<MediaPlayer>(std::make_unique<velmora::playback::NullAudioOutput>()));
        w->Form_Load();
        for (const QString &path : files)
            w->playlist().addFile(path);
        return w;
    }

    QTemporaryDir dir;
    QString install;
    FakeEngine *engine = nullptr;
    QStringList asked, errors, informed, questions;
    QString nextOpen, nextSave;
    bool answerYes = true;
    int fontDialogs = 0;
    frmMain::CommonDialogState fontPrimed;
    std::optional<frmMain::CommonDialogState> fontChoice; // empty: the user cancels
    qint32 colorPrimed = 0;
    std::optional<qint32> colorChoice;
};

} // namespace
