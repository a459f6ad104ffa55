#pragma once

#include "FakeEngine.h"
#include "Player.h"
#include "PlayerFace.h"
#include "PlaylistModel.h"

#include <QItemSelectionModel>
#include <QString>
#include <QStringList>

// The window side, as plain members; its list selection is a selection model
// over the playlist, as the window's is.
struct FakeFace : PlayerFace
{
    explicit FakeFace(QItemSelectionModel &list) : selection(list) { }

    QItemSelectionModel &selection;
    QString nowPlaying, nowPlayingTail, status, title;
    int selected = 0; // the row the player last selected
    double rangeEnd = -1, value = -1;
    int rangeStart = -1, height = Player::kFullHeight, redraws = 0;
    bool closed = false;
    QStringList broughtToFront; // the activation token of each time

    void setNowPlaying(const QString &t, const QString &tail) override { nowPlaying = t, nowPlayingTail = tail; }
    void setStatusLine(const QString &t) override { status = t; }
    void selectRow(int k) override
    {
        selected = k;
        select(k);
    }
    // The user selects row k (0: none).
    void select(int k)
    {
        if (k < 1)
            selection.clearSelection();
        else
            selection.setCurrentIndex(selection.model()->index(k - 1, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void redrawPlaylist() override { ++redraws; }
    void setPositionRange(double end, int start) override { rangeEnd = end, rangeStart = start; }
    void setPositionValue(double s) override { value = s; }
    int windowHeightTwips() const override { return height; }
    void setWindowHeightTwips(int t) override { height = t; }
    void setWindowTitle(const QString &t) override { title = t; }
    void closeWindow() override { closed = true; }
    void bringToFront(const QString &token) override { broughtToFront << token; }
};

// A player on a playlist, a scripted engine and the face above.
struct PlayerRig
{
    PlayerRig() { player.setSelection(&selection); }

    PlaylistModel playlist;
    QItemSelectionModel selection{&playlist};
    FakeEngine engine;
    FakeFace face{selection};
    Player player{playlist, engine, face};
};
