#pragma once

// Finding entries by what the user remembers of them: the words typed are
// looked for in each entry's title, artist and file name, ignoring letter
// case and accents ("beyonce" finds "Beyoncé"). An entry matches when it
// holds every word, in any order and any of its three texts.
//
// Nothing is copied from the model: each search reads the rows' texts as it
// goes. A query that only adds to the last one (one more letter or word)
// looks only at the rows the last one found, which keeps typing quick on
// the longest lists. UI thread only, like the model.

#include <QList>
#include <QString>
#include <QStringList>

class PlaylistModel;

// `text` lowered, its accents and other combining marks taken off.
QString foldForSearch(const QString &text);

class PlaylistSearch
{
public:
    explicit PlaylistSearch(const PlaylistModel &model) : m_model(model) { }

    // The positions (1-based, in list order) of the entries holding every
    // word of `query`; all of them for a query of no words.
    const QList<int> &find(const QString &query);

    // Forgets the last result: the next find reads every row. Needed after
    // the list changed.
    void reset();

    struct Word;

private:
    bool matches(int k, const QList<Word> &words) const;

    const PlaylistModel &m_model;
    QStringList m_lastWords;
    QList<int> m_found;
    bool m_valid = false;
};
