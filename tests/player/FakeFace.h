#pragma once

#include "Player.h"
#include "PlayerFace.h"

#include <QString>

// The window side, as plain members.
struct FakeFace : PlayerFace
{
    QString nowPlaying, status, title;
    int selected = 0;
    double rangeEnd = -1, value = -1;
    int rangeStart = -1, percent = 0, height = Player::kFullHeight, redraws = 0;
    bool closed = false;

    void setNowPlaying(const QString &t) override { nowPlaying = t; }
    void setStatusLine(const QString &t) override { status = t; }
    int selectedRow() const override { return selected; }
    void selectRow(int k) override { selected = k; }
    void redrawPlaylist() override { ++redraws; }
    void setPositionRange(double end, int start) override { rangeEnd = end, rangeStart = start; }
    void setPositionValue(double s) override { value = s; }
    int positionPercent() const override { return percent; }
    int windowHeightTwips() const override { return height; }
    void setWindowHeightTwips(int t) override { height = t; }
    void setWindowTitle(const QString &t) override { title = t; }
    void closeWindow() override { closed = true; }
};
