// The skin: LoadImages' rules, each catalogue image where the skin table
// puts it (at rest, held down, lit by the player's state), the built-in look
// with lit buttons, the built-in look exported and loaded back, and the
// default window drawing nothing beyond its faceplate.
#include "BuiltInSkin.h"
#include "ClickArea.h"
#include "FaceplatePicture.h"
#include "HCSSlider.h"
#include "OptionsDialog.h"
#include "Player.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QTest>

namespace {

// A flat colour of its own for each catalogue entry; the thumb's after them.
QColor entryColor(int index) { return QColor(QColor::fromHsv(index * 17, 200, 120 + index * 6).rgb()); }
const QColor kThumbColor(250, 250, 10);

class Skin : public Window
{
protected:
    // Writes the catalogue's bitmaps, each 4 x 4 pixels of its entry's colour,
    // and the thumb into `folder`, leaving out `skip`.
    static void writeSkin(const QString &folder, const QStringList &skip = {})
    {
        QDir().mkpath(folder);
        auto write = [&](const char *file, const QColor &color) {
            if (skip.contains(QLatin1String(file)))
                return;
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(color);
            ASSERT_TRUE(image.save(folder + u'/' + QLatin1String(file), "BMP"));
        };
        for (std::size_t i = 0; i < kSkinCatalogue.size(); ++i)
            write(kSkinCatalogue[i].file, entryColor(int(i)));
        write(kSkinThumbFile, kThumbColor);
    }

    std::unique_ptr<frmMain> startedWindow()
    {
        auto w = makeWindow(install);
        w->Form_Load();
        return w;
    }

    // The window as it is drawn, and a place of the client area in it (the
    // client area lies below the frame's top line).
    static QImage shown(frmMain &w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QRect inWindow(const QRect &clientRect) { return clientRect.translated(0, 1); }
    static QRect place(SkinSpot spot, int n = 0) { return inWindow(skinSpotRects(spot).at(n)); }
    static QColor colorAt(frmMain &w, const QPoint &p) { return shown(w).pixelColor(p); }
    static int entry(const char *key)
    {
        for (std::size_t i = 0; i < kSkinCatalogue.size(); ++i)
            if (qstrcmp(kSkinCatalogue[i].key, key) == 0)
                return int(i);
        return -1;
    }

    // The left button held down on a click area, and let go.
    static void hold(QWidget *area) { QTest::mousePress(area, Qt::LeftButton, {}, QPoint(2, 2)); }
    static void letGo(QWidget *area) { QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(2, 2)); }

    // Plays, pauses and stops a listed file on the scripted engine.
    void listOneFile(frmMain &w) { w.playlist().addFile(QStringLiteral("/m/a.wav")); }
};

// ---- LoadImages ----

TEST_F(Skin, AllTwentyLoadInCatalogueOrderAndTwiceStaysTwenty)
{
    writeSkin(install);
    auto w = startedWindow();
    w->LoadImages();
    w->LoadImages();
    ASSERT_EQ(w->ImageList1.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(w->ImageList1[i].first, QLatin1String(kSkinCatalogue[std::size_t(i)].key));
        EXPECT_EQ(w->ImageList1[i].second.pixelColor(0, 0), entryColor(i));
    }
    EXPECT_TRUE(informed.isEmpty());
}

TEST_F(Skin, AMissingOrDamagedPictureStopsTheLoadingWithOneMessage)
{
    writeSkin(install, {QStringLiteral("Pause.bmp")});
    auto w = startedWindow();
    w->LoadImages();
    EXPECT_EQ(w->ImageList1.size(), 6);
    ASSERT_EQ(informed.size(), 1);
    EXPECT_TRUE(informed[0].endsWith(QStringLiteral("Pause.bmp: No such file or directory in LoadImages")))
        << informed[0].toStdString();

    QFile notAPicture(install + QStringLiteral("/Pause.bmp"));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("not a bitmap");
    notAPicture.close();
    w->LoadImages();
    EXPECT_EQ(w->ImageList1.size(), 6);
    ASSERT_EQ(informed.size(), 2);
    EXPECT_TRUE(informed[1].endsWith(QStringLiteral("not a bitmap (BMP) file in LoadImages")));
}

TEST_F(Skin, FileNamesAreExactAndTheThumbIsTheAllLowerCaseFile)
{
    writeSkin(install, {QStringLiteral("smallbutton.bmp"), QStringLiteral("bkgrnd2.bmp")});
    QFile::copy(install + QStringLiteral("/bkgrnd1.bmp"), install + QStringLiteral("/BKGRND2.bmp"));
    auto w = startedWindow();
    w->LoadImages();
    EXPECT_EQ(w->ImageList1.size(), 1); // "BKGRND2.bmp" is not "bkgrnd2.bmp"
    writeSkin(install, {QStringLiteral("smallbutton.bmp")});
    w->LoadImages();
    EXPECT_EQ(w->ImageList1.size(), 20);
    ASSERT_EQ(informed.size(), 2); // SmallButton.bmp is another file
    EXPECT_TRUE(informed[1].contains(QStringLiteral("smallbutton.bmp")));
}

// ---- choosing the skin ----

TEST_F(Skin, ChosenUnderOptionsWithItsFolderAndKept)
{
    const QString folder = dir.filePath(QStringLiteral("my skin"));
    writeSkin(folder);
    // The dialog: three choices; "From a folder..." asks which one, from the installation folder.
    Options start;
    start.installFolder = install;
    QStringList pickedFrom;
    OptionsDialog d(start, nullptr, [&](const QString &from) {
        pickedFrom << from;
        return folder;
    });
    QComboBox *skin = d.comboBox(Kept::Skin);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->count(), 3);
    EXPECT_EQ(skin->itemText(0), QStringLiteral("Built-in"));
    EXPECT_EQ(skin->itemText(1), QStringLiteral("Built-in with lit buttons"));
    EXPECT_EQ(skin->itemText(2), QStringLiteral("From a folder..."));
    EXPECT_EQ(skin->currentIndex(), 0);
    QTest::keyClick(skin, Qt::Key_End);
    EXPECT_EQ(pickedFrom, QStringList{install});
    const Options chosen = d.options();
    EXPECT_EQ(chosen.values.get<qint32>(Kept::Skin), qint32(SkinSource::Folder));
    EXPECT_EQ(chosen.values.get<QString>(Kept::SkinFolder), folder);

    // OK: the window loads the folder at once, and keeps the choice in "state.ini".
    auto w = startedWindow();
    optionsChoice = chosen;
    optionsChoice->values[Kept::SaveSettings] = true;
    w->mnuOptions_Click();
    EXPECT_EQ(w->skinSource(), SkinSource::Folder);
    EXPECT_EQ(w->ImageList1.size(), 20);
    EXPECT_EQ(colorAt(*w, QPoint(50, 20)), entryColor(entry("BKGRND1")));
    const KeptValues kept = w->currentUserState();
    EXPECT_EQ(kept.get<qint32>(Kept::Skin), qint32(SkinSource::Folder));
    EXPECT_EQ(kept.get<QString>(Kept::SkinFolder), folder);
    w->close(); // writes "skin.ini" and "state.ini"

    // The next start loads it again.
    auto next = startedWindow();
    EXPECT_EQ(next->skinSource(), SkinSource::Folder);
    EXPECT_EQ(next->ImageList1.size(), 20);
    EXPECT_TRUE(informed.isEmpty()) << informed.join(u'\n').toStdString();
}

// ---- where each image goes ----

TEST_F(Skin, EachImageFillsItsPlaceAtRest)
{
    writeSkin(install);
    auto w = startedWindow();
    w->setSkinSource(SkinSource::Folder);
    ASSERT_TRUE(informed.isEmpty());
    const QImage image = shown(*w);
    auto at = [&](const QPoint &p) { return image.pixelColor(p); };
    // Places no caption or text covers: corners and middles.
    EXPECT_EQ(at(QPoint(50, 20)), entryColor(entry("BKGRND1")));
    EXPECT_EQ(at(QPoint(250, 1 + 157)), entryColor(entry("BKGRND2"))); // between the faceplate and the slider
    EXPECT_EQ(at(QPoint(505, 1 + 330)), entryColor(entry("BKGRND2")));
    EXPECT_EQ(at(place(SkinSpot::Title).topRight() + QPoint(-1, 1)), entryColor(entry("TITLEBAR")));
    EXPECT_EQ(at(place(SkinSpot::ViewButton).center()), entryColor(entry("SMALLBUTTON")));
    for (const auto &[spot, key] :
         {std::pair{SkinSpot::Play, "PLAY"}, std::pair{SkinSpot::Pause, "PAUSE"}, std::pair{SkinSpot::Stop, "STOP"},
          std::pair{SkinSpot::Previous, "PREVTRACK"}, std::pair{SkinSpot::Next, "NEXTTRACK"}})
        EXPECT_EQ(at(place(spot).center()), entryColor(entry(key))) << key;
    for (int n = 0; n < 3; ++n) // Open, Clear, Save
        EXPECT_EQ(at(place(SkinSpot::TextButtons, n).topLeft() + QPoint(1, 1)), entryColor(entry("BUTTON")));
    // The thumb at its own size (4 x 4), at the slider's start, in the middle of its height.
    const QRect slider = w->controls().HCSSlider1->geometry().translated(0, 1);
    EXPECT_EQ(at(slider.topLeft() + QPoint(1, slider.height() / 2)), kThumbColor);
    EXPECT_NE(at(slider.topLeft() + QPoint(5, slider.height() / 2)), kThumbColor);

    w->Label10_Click(); // the compact view
    EXPECT_EQ(colorAt(*w, QPoint(50, 20)), entryColor(entry("BKGRND3")));
}

TEST_F(Skin, ADownFormWhileTheMouseIsHeldOnItsButton)
{
    writeSkin(install);
    auto w = startedWindow();
    w->setSkinSource(SkinSource::Folder);
    const frmMain::Controls &c = w->controls();
    for (const auto &[area, spot, key] :
         {std::tuple{static_cast<QWidget *>(c.Label12), SkinSpot::Play, "PLAYDOWN"},
          std::tuple{static_cast<QWidget *>(c.Label13), SkinSpot::Pause, "PAUSEDOWN"},
          std::tuple{static_cast<QWidget *>(c.Label14), SkinSpot::Stop, "STOPDOWN"},
          std::tuple{static_cast<QWidget *>(c.Label11), SkinSpot::Previous, "PREVTRACKDOWN"},
          std::tuple{static_cast<QWidget *>(c.imgNext), SkinSpot::Next, "NEXTTRACKDOWN"}}) {
        hold(area);
        EXPECT_EQ(colorAt(*w, place(spot).center()), entryColor(entry(key))) << key;
        letGo(area);
        EXPECT_NE(colorAt(*w, place(spot).center()), entryColor(entry(key))) << key;
    }

    // Only the text button held is down; moving off it while held lifts it.
    hold(c.Label6);
    const QImage held = shown(*w);
    EXPECT_EQ(held.pixelColor(place(SkinSpot::TextButtons, 1).topLeft() + QPoint(1, 1)),
              entryColor(entry("BUTTONDOWN")));
    EXPECT_EQ(held.pixelColor(place(SkinSpot::TextButtons, 0).topLeft() + QPoint(1, 1)), entryColor(entry("BUTTON")));
    QMouseEvent away(QEvent::MouseMove, QPointF(-20, -20), c.Label6->mapToGlobal(QPointF(-20, -20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c.Label6, &away);
    EXPECT_EQ(colorAt(*w, place(SkinSpot::TextButtons, 1).topLeft() + QPoint(1, 1)), entryColor(entry("BUTTON")));
    QTest::mouseRelease(c.Label6, Qt::LeftButton, {}, QPoint(-20, -20));
}

TEST_F(Skin, AnActiveFormWhileItsStateIsThePlayers)
{
    writeSkin(install);
    auto w = startedWindow();
    w->setSkinSource(SkinSource::Folder);
    listOneFile(*w);
    auto litKeys = [&] {
        QStringList lit;
        const QImage image = shown(*w);
        for (const auto &[spot, key] :
             {std::pair{SkinSpot::Play, "PLAYACTIVE"}, std::pair{SkinSpot::Pause, "PAUSEACTIVE"},
              std::pair{SkinSpot::Stop, "STOPACTIVE"}})
            if (image.pixelColor(place(spot).center()) == entryColor(entry(key)))
                lit << QLatin1String(key);
        return lit.join(u' ');
    };
    // Told by the player's state signal: no file yet, then each command's state.
    EXPECT_EQ(litKeys(), QString());
    w->Label12_Click();
    ASSERT_EQ(engine->state, IMediaEngine::StatePlaying);
    EXPECT_EQ(litKeys(), QStringLiteral("PLAYACTIVE"));
    w->Label13_Click();
    EXPECT_EQ(litKeys(), QStringLiteral("PAUSEACTIVE"));
    w->Label14_Click();
    EXPECT_EQ(litKeys(), QStringLiteral("STOPACTIVE"));
    // A state the engine reached by itself (a track heard to its end) shows after the tick that takes it in.
    w->Label12_Click();
    engine->state = IMediaEngine::StateStopped;
    EXPECT_EQ(litKeys(), QStringLiteral("PLAYACTIVE"));
    w->Timer1_Timer();
    EXPECT_NE(litKeys(), QStringLiteral("PLAYACTIVE"));
}

TEST_F(Skin, APartialSkinIsFilledInByTheBuiltInLook)
{
    writeSkin(install, {QStringLiteral("PauseDown.bmp")});
    auto w = startedWindow();
    w->setSkinSource(SkinSource::Folder);
    ASSERT_EQ(w->ImageList1.size(), 8);
    const QImage image = shown(*w);
    EXPECT_EQ(image.pixelColor(50, 20), entryColor(entry("BKGRND1")));
    EXPECT_EQ(image.pixelColor(place(SkinSpot::Pause).center()), entryColor(entry("PAUSE")));
    // From PAUSEDOWN on: the built-in art.
    const QRect play = place(SkinSpot::Play);
    EXPECT_TRUE(image.copy(play) == builtInSkinImage(entry("PLAY"), {faceplatePicture(), Qt::black}));
}

// ---- the built-in look ----

// The window with nothing chosen shows its faceplate picture under every
// button, held down or lit alike, and the back colour behind the text buttons.
TEST_F(Skin, TheDefaultLookDrawsNothingOverItsFaceplate)
{
    auto w = startedWindow();
    ASSERT_EQ(w->skinSource(), SkinSource::BuiltIn);
    listOneFile(*w);
    auto unchanged = [&](const char *when) {
        const QImage image = shown(*w);
        for (const SkinSpot spot : {SkinSpot::Play, SkinSpot::Pause, SkinSpot::Stop, SkinSpot::Previous, SkinSpot::Next,
                                    SkinSpot::ViewButton})
            EXPECT_TRUE(image.copy(place(spot)) == faceplatePicture().copy(skinSpotRects(spot).first()))
                << when << " " << int(spot);
        EXPECT_EQ(image.pixelColor(place(SkinSpot::TextButtons, 1).topLeft() + QPoint(1, 1)), QColor(Qt::black))
            << when;
    };
    unchanged("at rest");
    hold(w->controls().Label12);
    unchanged("held");
    letGo(w->controls().Label12);
    unchanged("playing");
    hold(w->controls().Label6);
    unchanged("Clear held");
    QTest::mouseRelease(w->controls().Label6, Qt::LeftButton, {}, QPoint(-20, -20));
}

TEST_F(Skin, LitButtonsAreTheBuiltInArtsDownAndActiveForms)
{
    auto w = startedWindow();
    w->setSkinSource(SkinSource::BuiltInLit);
    listOneFile(*w);
    const BuiltInLook look{faceplatePicture(), Qt::black};
    EXPECT_TRUE(shown(*w).copy(place(SkinSpot::Play))
                == faceplatePicture().copy(skinSpotRects(SkinSpot::Play).first()));
    hold(w->controls().Label12);
    EXPECT_TRUE(shown(*w).copy(place(SkinSpot::Play)) == builtInSkinImage(entry("PLAYDOWN"), look));
    letGo(w->controls().Label12); // plays
    EXPECT_TRUE(shown(*w).copy(place(SkinSpot::Play)) == builtInSkinImage(entry("PLAYACTIVE"), look));
    EXPECT_FALSE(builtInSkinImage(entry("PLAYACTIVE"), look) == builtInSkinImage(entry("PLAY"), look));
    EXPECT_FALSE(builtInSkinImage(entry("PLAYDOWN"), look) == builtInSkinImage(entry("PLAY"), look));
}

// Exported, then loaded from its folder: the window is the built-in one, at
// rest as a new player shows it, and with lit buttons in every state.
TEST_F(Skin, TheExportedBuiltInSkinLoadsBackPixelForPixel)
{
    const QString folder = dir.filePath(QStringLiteral("exported"));
    auto plain = startedWindow();
    auto lit = startedWindow();
    lit->setSkinSource(SkinSource::BuiltInLit);
    auto skinned = makeWindow(install);
    // The faceplate menu's command; the folder dialog starts at the installation folder.
    plain->mnuExportSkin_Click(); // cancelled
    EXPECT_FALSE(QFileInfo::exists(folder));
    nextFolder = folder;
    plain->mnuExportSkin_Click();
    EXPECT_EQ(foldersAsked, QStringList(2, plain->skinPath()));
    ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), 21);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("The built-in skin was written to"))) << notices[0].toStdString();
    skinned->Form_Load();
    skinned->setSkinFolder(folder);
    skinned->setSkinSource(SkinSource::Folder);
    ASSERT_EQ(skinned->ImageList1.size(), 20);
    ASSERT_TRUE(informed.isEmpty()) << informed.join(u'\n').toStdString();

    EXPECT_TRUE(shown(*skinned) == shown(*plain));
    for (frmMain *w : {lit.get(), skinned.get()})
        listOneFile(*w);
    auto same = [&](const char *when) { EXPECT_TRUE(shown(*skinned) == shown(*lit)) << when; };
    same("stopped");
    for (frmMain *w : {lit.get(), skinned.get()})
        hold(w->controls().Label12);
    same("play held");
    for (frmMain *w : {lit.get(), skinned.get()})
        letGo(w->controls().Label12);
    same("playing");
    for (frmMain *w : {lit.get(), skinned.get()})
        w->Label13_Click();
    same("paused");
    for (frmMain *w : {lit.get(), skinned.get()})
        hold(w->controls().Label7);
    same("Save held");
    for (frmMain *w : {lit.get(), skinned.get()}) {
        QTest::mouseRelease(w->controls().Label7, Qt::LeftButton, {}, QPoint(-20, -20));
        w->Label10_Click();
    }
    same("compact");
}

} // namespace
