#include "frmMain.h"

#include "CaptionFont.h"
#include "ClickArea.h"
#include "DefaultDialogs.h"
#include "DialogAftermath.h"
#include "ElidedLabel.h"
#include "Faceplate.h"
#include "HCSSlider.h"
#include "IMediaEngine.h"
#include "KeyboardControl.h"
#include "Layout.h"
#include "MediaPlayer.h"
#include "NativeName.h"
#include "PathMessages.h"
#include "Player.h"
#include "PlaylistColumns.h"
#include "PlaylistModel.h"
#include "RemoveQuestion.h"
#include "ShownText.h"
#include "Twips.h"
#include "WindowSystem.h"
#include "VbColor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QTreeView>

#include <initializer_list>
#include <utility>

namespace {

// The one way a colour reaches a widget: roles of its palette set to colours.
void showColors(QWidget *w, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles)
{
    QPalette p = w->palette();
    for (const auto &[role, color] : roles)
        p.setColor(role, color);
    w->setPalette(p);
}

// Captions whose colour never changes.
void whiteText(QLabel *l) { showColors(l, {{QPalette::WindowText, Qt::white}}); }

} // namespace

frmMain::frmMain(std::unique_ptr<IMediaEngine> engine, Dialogs dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_playlist(std::make_unique<PlaylistModel>()),
      m_engine(engine ? std::move(engine) : std::make_unique<MediaPlayer>()),
      m_dialogs(std::move(dialogs))
{
    fillDefaultDialogs(m_dialogs, *this);

    setWindowTitle(QStringLiteral("Velmora Player"));
    setWindowIcon(velmoraIcon());
    setFixedWidth(Faceplate::kWidth);
    setFixedHeight(twipsToPixels(Player::kFullHeight));
    setFont(captionFont(8.25, false));
    m_playlist->confirmRemove = askBeforeRemoving(m_dialogs.question);
    QCoreApplication::instance()->installEventFilter(new DialogAftermath(this));

    buildControls();
    buildMenus();
    m_player = std::make_unique<Player>(*m_playlist, *m_engine, *this);
    m_player->setSelection(lstPlayList1->selectionModel());
    wireControls();
    applyKept(keptStartValues());
    new KeyboardControl(*this);
}

frmMain::~frmMain()
{
    if (m_entryCheck.joinable())
        m_entryCheck.join();
    if (m_missingSearch.joinable())
        m_missingSearch.join();
}

void frmMain::buildControls()
{
    m_client = new Faceplate(this);
    m_client->installEventFilter(this);
    m_client->setGeometry(0, 1, Faceplate::kWidth, height() - 2);
    auto place = [](QWidget *w, const TwipRect &r) { w->setGeometry(pixelRect(r)); };

    HCSSlider1 = new HCSSlider(m_client);
    place(HCSSlider1, layout::kPosition);

    Label3 = new CaptionLabel(QStringLiteral("Velmora Player"), m_client);
    place(Label3, layout::kTitle);
    showColors(Label3, {{QPalette::WindowText, QColor(255, 192, 255)}});

    Label4 = new ClickArea(QStringLiteral("Close"), m_client);
    place(Label4, layout::kClose);

    auto textButton = [&](const QString &caption, const QString &name, const TwipRect &r) {
        auto *l = new ClickArea(name, m_client);
        l->setText(caption);
        l->setFont(captionFont(8.25, true));
        whiteText(l);
        place(l, r);
        return l;
    };
    Label5 = textButton(QStringLiteral("Open"), QStringLiteral("Open"), layout::kOpen);
    Label6 = textButton(QStringLiteral("Clear"), QStringLiteral("Clear"), layout::kClear);
    Label7 = textButton(QStringLiteral("Save"), QStringLiteral("Save"), layout::kSave);

    // Volume and balance: steps of 1, pages of 5, starting at 0.
    auto levelSlider = [&](const QString &name, int min, int max, const TwipRect &r) {
        auto *slider = new QSlider(Qt::Horizontal, m_client);
        slider->setRange(min, max);
        slider->setSingleStep(1);
        slider->setPageStep(5);
        slider->setValue(0);
        slider->setAccessibleName(name);
        place(slider, r);
        return slider;
    };
    Slider3 = levelSlider(QStringLiteral("Volume"), Player::kQuietest, Player::kLoudest, layout::kVolume);
    Slider1 = levelSlider(QStringLiteral("Balance"), -Player::kBalanceLimit, Player::kBalanceLimit, layout::kBalance);

    Label8 = new CaptionLabel(QStringLiteral("Volume"), m_client);
    place(Label8, layout::kVolumeCaption);
    whiteText(Label8);
    Label9 = new CaptionLabel(QStringLiteral("Balance"), m_client);
    place(Label9, layout::kBalanceCaption);
    whiteText(Label9);

    Label10 = new ClickArea(QStringLiteral("Compact view"), m_client);
    Label10->setFont(captionFont(9.75, true)); // black, but it has no caption to show
    place(Label10, layout::kView);

    Label1 = new ElidedLabel(m_client);
    place(Label1, layout::kSongLine);
    Label2 = new ElidedLabel(m_client);
    Label2->setFitTail(true); // the times always show whole
    place(Label2, layout::kTimeLine);

    Label11 = new ClickArea(QStringLiteral("Previous"), m_client);
    place(Label11, layout::kPrevious);
    Label12 = new ClickArea(QStringLiteral("Play"), m_client);
    place(Label12, layout::kPlay);
    Label13 = new ClickArea(QStringLiteral("Pause"), m_client);
    place(Label13, layout::kPause);
    Label14 = new ClickArea(QStringLiteral("Stop"), m_client);
    place(Label14, layout::kStop);

    lstPlayList1 = makePlaylistView();
    m_columns = new PlaylistColumns(lstPlayList1, m_playlist.get());

    Label16 = new ElidedLabel(QStringLiteral("For compact Player push big button with on right hand side"), m_client);
    place(Label16, layout::kHint);
    Label16->setToolTip(Label16->text()); // where the line is shortened
    whiteText(Label16);

    imgNext = new ClickArea(QStringLiteral("Next"), m_client);
    place(imgNext, layout::kNext);

    // Tab order follows the layout's.
    QWidget *order[] = {HCSSlider1, Label3, Label4, Label5,  Label6,  Label7,  Slider3, Slider1,      Label8, Label9,
                        Label10,    Label1, Label2, Label11, Label12, Label13, Label14, lstPlayList1, Label16};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
}

void frmMain::wireControls()
{
    connect(Label4, &ClickArea::clicked, this, &frmMain::Label4_Click);
    connect(Label5, &ClickArea::clicked, this, &frmMain::Label5_Click);
    connect(Label6, &ClickArea::clicked, this, &frmMain::Label6_Click);
    connect(Label7, &ClickArea::clicked, this, &frmMain::Label7_Click);
    connect(Label10, &ClickArea::clicked, this, &frmMain::Label10_Click);
    connect(Label11, &ClickArea::clicked, this, &frmMain::Label11_Click);
    connect(Label12, &ClickArea::clicked, this, &frmMain::Label12_Click);
    connect(Label13, &ClickArea::clicked, this, &frmMain::Label13_Click);
    connect(Label14, &ClickArea::clicked, this, &frmMain::Label14_Click);
    connect(imgNext, &ClickArea::clicked, this, &frmMain::imgNext_Click);
    connect(Slider3, &QSlider::valueChanged, m_player.get(), &Player::setVolume);
    connect(Slider1, &QSlider::valueChanged, m_player.get(), &Player::setBalance);
    // A volume set elsewhere (the desktop's media controls) moves the slider;
    // the slider's own change comes back unchanged and stops there.
    connect(m_player.get(), &Player::volumeChanged, Slider3, &QSlider::setValue);
    connect(m_player.get(), &Player::playModesChanged, this, &frmMain::showPlayModes);
    showPlayModes();
    wireSkin();
    // A drag moves the thumb many times a second, and a seek on each would
    // make the sound stutter (a MIDI seek restarts the synthesizer). The first
    // move seeks at once; the moves that follow within kSeekIntervalMs end in
    // one seek to wherever the thumb is then.
    m_seekTimer = new QTimer(this);
    m_seekTimer->setSingleShot(true);
    m_seekTimer->setInterval(kSeekIntervalMs);
    connect(HCSSlider1, &HCSSlider::Moved, this, [this] {
        if (m_seekTimer->isActive()) {
            m_seekWaiting = true;
            return;
        }
        HCSSlider1_Moved();
        m_seekTimer->start();
    });
    connect(m_seekTimer, &QTimer::timeout, this, [this] {
        if (!m_seekWaiting)
            return;
        m_seekWaiting = false;
        HCSSlider1_Moved();
        m_seekTimer->start();
    });
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(m_playlist.get(), &PlaylistModel::playlistFileLoaded, this, &frmMain::selectLoadedEntry);
    // A batch of paths holds a PlaylistModel::Batch: one message for all of it.
    connect(m_playlist.get(), &PlaylistModel::listFull, this, &frmMain::showListFull);
    connect(m_playlist.get(), &PlaylistModel::folderScanIncomplete, this, &frmMain::showFolderScanIncomplete);
    watchPlaylistViewRows();
}

void frmMain::Form_Load()
{
    setWindowHeightTwips(Player::kFullHeight);
    // The engine's start-up options (see IMediaEngine::setOption).
    m_engine->setOption(1017, false);
    m_engine->setOption(1018, true);
    m_engine->setOption(1107, true);
    m_engine->setVolume(0);
    m_player->startFresh();
    lPlaylistFontColor = -1;
    lOtherFontColor = -1;
    useInstallFolder(RegistryQuery(QStringLiteral("Path"),
                                   QStringLiteral("Enter the FULL path where MP3 Player is installed"),
                                   m_dialogs.inputBox));
    restoreKeptState();
    // The status timer ticks from now on, never while start-up's question is open.
    Timer1->start();
}

void frmMain::Label4_Click() { m_player->close(); }
void frmMain::Label10_Click() { m_player->toggleCompact(); }
void frmMain::Label11_Click() { m_player->previous(); }
void frmMain::Label12_Click() { m_player->playSelected(); }
void frmMain::Label13_Click() { m_player->pauseResume(); }
void frmMain::Label14_Click() { m_player->stop(); }
void frmMain::imgNext_Click() { m_player->next(); }
void frmMain::lstPlayList1_DblClick() { m_player->playSelected(); }
void frmMain::HCSSlider1_Moved() { m_player->seekToPercent(HCSSlider1->Percent()); }
void frmMain::Timer1_Timer() { m_player->tick(); }

bool frmMain::bScrollTitle() const { return m_player->scrollTitle(); }
void frmMain::setBScrollTitle(bool on) { m_player->setScrollTitle(on); }
bool frmMain::bConfirmDelete() const { return m_playlist->bConfirmDelete; }
void frmMain::setBConfirmDelete(bool on) { m_playlist->bConfirmDelete = on; }
bool frmMain::preferId3v2() const { return m_playlist->preferId3v2(); }
void frmMain::setPreferId3v2(bool on) { m_playlist->setPreferId3v2(on); }
bool frmMain::moreFormats() const { return m_playlist->moreFormats(); }
void frmMain::setMoreFormats(bool on) { m_playlist->setMoreFormats(on); }
QString frmMain::sFormTitle() const { return m_player->titleText(); }
void frmMain::setSFormTitle(const QString &title) { m_player->setTitleText(title); }
qint16 frmMain::iCurrentSong() const { return qint16(m_player->currentEntry()); }
bool frmMain::bStopped() const { return m_player->stopped(); }

// ---- PlayerFace: the window as the player logic sees it ----

void frmMain::setNowPlaying(const QString &text, const QString &keptTail)
{
    const QString line = shown::text(text);
    Label1->setText(line);
    Label1->setToolTip(line); // the whole line, where the label shortens it
    // The artist stays in view; a long title is shortened first.
    Label1->setKeptTail(!keptTail.isEmpty() && line.endsWith(keptTail) ? keptTail : QString());
}
void frmMain::setStatusLine(const QString &text)
{
    Label2->setText(text);
    Label2->setKeptTail(text.section(u' ', -1)); // the times
}

int frmMain::selectedRow() const
{
    const QModelIndexList rows = lstPlayList1->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void frmMain::selectRow(int k)
{
    const QModelIndex index = m_playlist->index(k - 1, 0);
    lstPlayList1->selectionModel()->setCurrentIndex(index,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lstPlayList1->scrollTo(index);
}

void frmMain::redrawPlaylist() { lstPlayList1->viewport()->update(); }
void frmMain::setPositionRange(double end, int start)
{
    HCSSlider1->setMax(end);
    HCSSlider1->setMin(start);
}
void frmMain::setPositionValue(double seconds) { HCSSlider1->setValue(seconds); }
int frmMain::windowHeightTwips() const { return pixelsToTwips(height()); }
void frmMain::setWindowHeightTwips(int twips) { setFixedHeight(twipsToPixels(twips)); }
void frmMain::setWindowTitle(const QString &title) { QWidget::setWindowTitle(title); }
void frmMain::closeWindow() { close(); }

void frmMain::bringToFront(const QString &activationToken)
{
    // Qt's Wayland plugin hands this token to the compositor with the
    // activation below; X11 needs none. It is not left for a later
    // activation, nor for the programs the player starts.
    const bool withToken = !activationToken.isEmpty() && windowSystemPlacesWindows();
    if (withToken)
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    if (withToken)
        qunsetenv("XDG_ACTIVATION_TOKEN");
}

// ---- look ----

void frmMain::setPlaylistForeColor(qint32 c)
{
    m_playlistForeColor = c;
    applyColors();
}
void frmMain::setPlaylistBackColor(qint32 c)
{
    m_playlistBackColor = c;
    applyColors();
}
void frmMain::setFormBackColor(qint32 c)
{
    m_formBackColor = c;
    applyColors();
}

void frmMain::setLabelsForeColor(qint32 c)
{
    m_labelsForeColor = c;
    applyColors();
}

// The one place the kept colour numbers reach the widgets: every setter and
// every restore goes through here, and no colour is read back from a widget.
void frmMain::applyColors()
{
    showColors(lstPlayList1,
               {{QPalette::Text, vbcolor::toQColor(m_playlistForeColor)},
                {QPalette::Base, vbcolor::toQColor(m_playlistBackColor)}});
    for (QWidget *line : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2)})
        showColors(line, {{QPalette::WindowText, vbcolor::toQColor(m_labelsForeColor)}});
    m_client->setBackColor(vbcolor::toQColor(m_formBackColor));
}

void frmMain::selectLoadedEntry(int k)
{
    // Appending a list while a song plays or is paused leaves that song, its
    // sound and its place alone; only a player with nothing under way makes
    // the first entry current.
    const IMediaEngine::State state = m_engine->PlayState();
    if (state == IMediaEngine::StatePlaying || state == IMediaEngine::StatePaused)
        return;
    m_player->selectEntry(k);
}

void frmMain::showListFull()
{
    m_dialogs.error(QStringLiteral("The playlist is full: it holds at most 32,767 entries, "
                                   "so some files were not added."),
                    QStringLiteral("Velmora Player"));
}

// A notice, not a box to answer: a scan may run for a second start or a
// desktop's media controls while nobody watches the window.
void frmMain::showFolderScanIncomplete(const FolderScanReport &report) { m_dialogs.notice(folderScanMessage(report)); }

void frmMain::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The frame line at the bottom stays visible in either view.
    m_client->setGeometry(0, 1, Faceplate::kWidth, height() - 2);
}

void frmMain::paintEvent(QPaintEvent *)
{
    // The one-pixel frame at the top and the bottom; the client area covers the rest.
    QPainter p(this);
    p.setPen(QColor(0x6a, 0x6e, 0x78));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}
