/*
 * Builds the removal question's text and title, and turns a text-and-title yes/no asker into a
 * per-path confirmation callback.
 */
#include "RemoveQuestion.h"

QString removeQuestion(const QString &path)
{
    return QStringLiteral("Are you sure you want to remove this song from your playlist?\r\n"
                          "The song will still be on your computer at:\r\n")
        + path;
}

QString removeQuestionTitle() { return QStringLiteral("Are you sure?"); }

std::function<bool(const QString &path)>
askBeforeRemoving(std::function<bool(const QString &text, const QString &title)> question)
{
    if (!question)
        return {};
    // The asker is moved into the callback, which builds a fresh question from each path it is
    // given.
    return [question = std::move(question)](const QString &path) {
        return question(removeQuestion(path), removeQuestionTitle());
    };
}
