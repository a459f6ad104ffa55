#include "PlaylistSearch.h"

#include "PlaylistModel.h"
#include "NativeFile.h"

#include <array>
#include <memory>

namespace {

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// True when `words`' last query is a narrowing of `earlier`: the same words,
// each the same or longer, and perhaps more of them.
bool narrows(const QStringList &words, const QStringList &earlier)
{
    if (words.size() < earlier.size())
        return false;
    for (qsizetype i = 0; i < earlier.size(); ++i)
        if (!words[i].contains(earlier[i]))
            return false;
    return true;
}

bool isAsciiBytes(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// Whether ASCII `text` holds the lower-case ASCII `word`, ignoring case.
bool holdsAscii(QByteArrayView text, QByteArrayView word)
{
    const qsizetype last = text.size() - word.size();
    for (qsizetype i = 0; i <= last; ++i) {
        qsizetype j = 0;
        while (j < word.size() && lowerAscii(text[i + j]) == word[j])
            ++j;
        if (j == word.size())
            return true;
    }
    return false;
}

} // namespace

// One word of a query, folded, with its bytes for the quick path.
struct PlaylistSearch::Word
{
    QString folded;
    QByteArray ascii; // empty when the word is not plain ASCII
};

namespace {

// Whether a text holds `word`. Plain ASCII texts, most of a list, are
// searched in their stored bytes; any other text is decoded and folded.
template <class Decode>
bool holds(std::optional<QByteArrayView> stored, const PlaylistSearch::Word &word, Decode &&decode)
{
    if (stored && isAsciiBytes(*stored))
        return !word.ascii.isEmpty() && holdsAscii(*stored, word.ascii);
    return foldForSearch(decode()).contains(word.folded);
}

QByteArrayView nameBytes(QByteArrayView path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.sliced(slash + 1);
}

} // namespace

namespace {

// For every character of the Basic Multilingual Plane: the one character it
// folds to (lower case, accents and other marks taken off), 0 for one that
// folds to nothing (a combining mark), 0xFFFF for one that folds to several
// (a ligature) and needs the full decomposition. Made once, at the first search.
const std::array<char16_t, 0x10000> &foldTable()
{
    static const auto table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (char32_t u = 0; u < 0x10000; ++u) {
            const QChar c{char16_t(u)};
            if (u < 0x80) {
                (*t)[u] = char16_t(u >= 'A' && u <= 'Z' ? u + 32 : u);
                continue;
            }
            if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing) {
                (*t)[u] = 0;
                continue;
            }
            if (c.isSurrogate()) {
                (*t)[u] = 0xFFFF;
                continue;
            }
            QString base = QString(c).normalized(QString::NormalizationForm_KD);
            base.removeIf([](QChar m) {
                return m.category() == QChar::Mark_NonSpacing || m.category() == QChar::Mark_Enclosing;
            });
            base = base.toCaseFolded();
            (*t)[u] = base.size() == 1 ? base.at(0).unicode() : 0xFFFF;
        }
        return t;
    }();
    return *table;
}

} // namespace

QString foldForSearch(const QString &text)
{
    const auto &table = foldTable();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t f = table[c.unicode()];
        if (f == 0xFFFF) {
            // Ligatures, compatibility forms, characters beyond the BMP: the slow road.
            QString decomposed = text.normalized(QString::NormalizationForm_KD);
            decomposed.removeIf([](QChar m) {
                return m.category() == QChar::Mark_NonSpacing || m.category() == QChar::Mark_Enclosing;
            });
            return decomposed.toCaseFolded();
        }
        if (f != 0)
            out += QChar(f);
    }
    return out;
}

void PlaylistSearch::reset()
{
    m_valid = false;
    m_lastWords.clear();
    m_found.clear();
}

bool PlaylistSearch::matches(int k, const QList<Word> &words) const
{
    using Field = PlaylistRows::Field;
    const auto title = m_model.utf8Text(k, Field::Title), artist = m_model.utf8Text(k, Field::Artist);
    auto path = m_model.utf8Text(k, Field::Path);
    const std::optional<QByteArrayView> name = path ? std::optional(nameBytes(*path)) : std::nullopt;
    for (const Word &word : words) {
        if (holds(title, word, [&] { return m_model.title(k); })
            || holds(artist, word, [&] { return m_model.artist(k); })
            || holds(name, word, [&] { return nameOf(m_model.path(k)); }))
            continue;
        return false;
    }
    return true;
}

const QList<int> &PlaylistSearch::find(const QString &query)
{
    const QStringList folded = foldForSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Word> words;
    for (const QString &w : folded)
        words.append({w, isAscii(w) ? w.toLatin1() : QByteArray()});
    const bool narrowing = m_valid && narrows(folded, m_lastWords);
    QList<int> found;
    if (narrowing) {
        for (const int k : std::as_const(m_found))
            if (matches(k, words))
                found.append(k);
    } else {
        const int n = m_model.rowCount();
        found.reserve(words.isEmpty() ? n : 64);
        for (int k = 1; k <= n; ++k)
            if (words.isEmpty() || matches(k, words))
                found.append(k);
    }
    m_found = std::move(found);
    m_lastWords = folded;
    m_valid = true;
    return m_found;
}
