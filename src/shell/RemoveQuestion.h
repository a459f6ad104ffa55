#pragma once

// The window's question before an entry leaves the playlist (asked only when
// "Confirm delete" is on), with the entry's path in its text.

#include <QString>

#include <functional>

QString removeQuestion(const QString &path);
QString removeQuestionTitle();

// The playlist's confirmRemove that asks removeQuestion through `question`
// (true = Yes, remove). Empty when `question` is: nobody to ask keeps the entry.
std::function<bool(const QString &path)>
askBeforeRemoving(std::function<bool(const QString &text, const QString &title)> question);
