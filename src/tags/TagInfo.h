#pragma once

#include <QString>

// The tag record shared by the tag readers and the file-name parser.
// An empty field stands for a missing one; fields are stored exactly as read
// (the readers' getters trim spaces, the record itself never does).
struct TagInfo
{
    QString Title;
    QString Artist;
    QString Album;
    QString Comment;
    QString Year;
    QString Genre;

    bool operator==(const TagInfo &) const = default;
};
