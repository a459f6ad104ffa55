#pragma once

#include <QString>
#include <QStringList>

// The 148 ID3v1 genre names, index 0 ("Blues") to 147 ("Synth Pop"),
// spelled exactly as this player has always shown them.
const QStringList &genreNames();

// The name for a tag's genre byte; empty text above 147.
QString genreName(int index);
